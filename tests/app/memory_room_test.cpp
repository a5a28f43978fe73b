// The picture workers the memory holds: as many as the cores, fewer where
// an address-space limit or the memory available leaves less room.
#include <gtest/gtest.h>

#include "report/memory_room.h"

namespace {

using namespace tovrix::app;

constexpr uint64_t mib = uint64_t{1} << 20;

TEST(MemoryRoom, BoundsTheWorkersByMemoryAsWellAsCores)
{
    const WorkerNeed need{90 * mib, 20 * mib};
    struct Case {
        const char* why;
        unsigned cores;
        MemoryRoom room;
        unsigned workers;
    } const cases[] = {
        {"nothing limits: one per core", 15, {}, 15},
        {"room for more than the cores", 4, {8192 * mib, 8192 * mib}, 4},
        {"a 1 GiB limit with 100 MiB held", 15, {924 * mib, {}}, 8},
        {"the room kept back exactly and one worker", 15, {memory_kept_back + 90 * mib, {}}, 1},
        {"less than the room kept back: still one", 15, {10 * mib, {}}, 1},
        {"no room at all: still one", 15, {0, 0}, 1},
        {"memory short, address space ample", 15, {{}, memory_kept_back + 100 * mib}, 5},
        {"the tighter of the two", 15, {memory_kept_back + 900 * mib, memory_kept_back + 60 * mib}, 3},
        {"no cores reported: one", 0, {}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(workers_for(c.cores, c.room, need), c.workers) << c.why;
}

TEST(MemoryRoom, AWorkerNeedsItsPicturesAndMore)
{
    const WorkerNeed panel = picture_worker_need(1624, 512), bigger = picture_worker_need(3248, 1024);
    EXPECT_GE(panel.memory, uint64_t{3} * 1624 * 512 * 4);  // two under way and one kept, 4 bytes a pixel
    EXPECT_GT(panel.address_space, panel.memory);           // and a stack of its own
    EXPECT_GT(bigger.memory, 3 * panel.memory);
    EXPECT_GE(picture_worker_need(0, 0).memory, 1u);
}

}  // namespace
