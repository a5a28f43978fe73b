// Once every sound of a run has been heard, mixing more of the run allocates
// nothing: its own program, since it counts every allocation of the process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "audio/cockpit_track.h"

namespace {

size_t allocations = 0;

}  // namespace

void* operator new(size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

using tovrix::host::SoundCall;

TEST(CockpitTrack, MixingInSteadyStateAllocatesNothing)
{
    const std::string root = TOVRIX_TEST_SOUND_ROOT;
    const std::string glide = root + "/sound/TOVRIX/ZV4GLIDE.wav", beep = root + "/sound/TOVRIX/ZV4beep.wav";
    auto file = std::filesystem::path(testing::TempDir()) / "steady_state.wav";
    tovrix::audio::CockpitTrack track(file, 18);

    // A pass of the warning computer: a loop requested or stopped every
    // frame, five more stops, and now and then a one-shot.
    auto pass = [&](int64_t frame, bool glide_on) {
        SoundCall loop{SoundCall::Kind::play, frame, "sound\\TOVRIX\\ZV4GLIDE.wav", glide.c_str(), "actglide", 1};
        SoundCall stop{SoundCall::Kind::stop, frame, "", nullptr, "actglide"};
        track.apply(glide_on ? loop : stop);
        for (const char* id : {"actsink", "actpull1", "actter1", "actpull2", "stalltest"})
            track.apply({SoundCall::Kind::stop, frame, "", nullptr, id});
        if (frame % 90 == 0)
            track.apply({SoundCall::Kind::play, frame, "sound\\TOVRIX\\ZV4beep.wav", beep.c_str(), "", 0});
        if (frame % 500 == 0) track.apply({SoundCall::Kind::terminate, frame});
    };
    for (int64_t frame = 1; frame <= 1000; ++frame) pass(frame, frame % 200 < 100);  // every sound heard once
    size_t before = allocations;
    for (int64_t frame = 1001; frame <= 19000; ++frame) pass(frame, frame % 200 < 100);
    size_t during = allocations - before;
    track.finish(19000);
    EXPECT_EQ(during, 0u);
    std::filesystem::remove(file);
}

}  // namespace
