/*
 * Keeps the address ranges registered for each module in one list under one lock, and answers
 * whether a text lies wholly inside one of them. The answer is a generation number, which a later
 * removal makes stale; adding ranges leaves it alone.
 */
#include "sim/constant_text.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace tovrix::host::constant_text {

std::atomic<uint64_t> detail::generation{1};

namespace {

struct Registered {
    uint64_t registration;
    uintptr_t begin;
    uintptr_t end;
};

// A few ranges a module, a few modules: a list searched in order.
struct Registry {
    std::mutex lock;
    std::vector<Registered> ranges;
    uint64_t next_registration = 1;
};

Registry& registry()
{
    static Registry r;
    return r;
}

// Compared as numbers: the text and a range are in general not one object.
bool inside(const std::vector<Registered>& ranges, const char* at, size_t bytes)
{
    const auto begin = reinterpret_cast<uintptr_t>(at);
    // The length is compared with what is left of the range, so no sum can overflow: in a range
    // from 100 to 110, a text at 106 fits with 4 bytes and not with 5.
    return std::ranges::any_of(
        ranges, [&](const Registered& r) { return begin >= r.begin && begin < r.end && bytes <= r.end - begin; });
}

}  // namespace

uint64_t add(std::span<const Range> ranges)
{
    Registry& r = registry();
    std::lock_guard held(r.lock);
    const uint64_t registration = r.next_registration++;
    for (const Range& range : ranges) {
        const auto begin = reinterpret_cast<uintptr_t>(range.begin);
        // An empty range, or one whose end would wrap round, is dropped.
        if (range.bytes != 0 && range.bytes <= UINTPTR_MAX - begin)
            r.ranges.push_back({registration, begin, begin + range.bytes});
    }
    return registration;
}

void remove(uint64_t registration)
{
    Registry& r = registry();
    std::lock_guard held(r.lock);
    std::erase_if(r.ranges, [&](const Registered& range) { return range.registration == registration; });
    // Bumped with the lock held, so constant_as_of cannot pair the old ranges with the new
    // generation.
    detail::generation.fetch_add(1, std::memory_order_acq_rel);
}

uint64_t constant_as_of(const char* at, size_t bytes)
{
    Registry& r = registry();
    std::lock_guard held(r.lock);
    return inside(r.ranges, at, bytes) ? detail::generation.load(std::memory_order_relaxed) : 0;
}

}  // namespace tovrix::host::constant_text
