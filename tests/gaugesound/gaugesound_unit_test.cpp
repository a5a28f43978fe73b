// GaugeSound loaded through the platform layer, as the main module loads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gaugesound_sink.h"
#include "platform/dynamic_library.h"
#include "sound/sound_library.h"

namespace {

struct Reported {
    int kind;
    std::string id;
    int effect;
    bool operator==(const Reported&) const = default;
};
std::vector<Reported> reports;

}  // namespace

extern "C" __attribute__((visibility("default"))) void tovrix_gaugesound_sink(const GaugeSoundEvent* e)
{
    reports.push_back({e->kind, e->id ? e->id : "", e->effect});
}

namespace {

class GaugeSoundLibrary : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("TOVRIX_LIBRARY_PATH", "/nonexistent:" TOVRIX_TEST_MODULE_DIR, 1);
        reports.clear();
    }
};

template <typename Fn>
Fn entry(HMODULE library, const char* name)
{
    FARPROC proc = GetProcAddress(library, name);
    return reinterpret_cast<Fn>(proc);
}

TEST_F(GaugeSoundLibrary, LoadsByNameAndLeavesTheProcessOnTheLastRelease)
{
    EXPECT_EQ(GetModuleHandleA(sound_library_name), nullptr);
    HMODULE first = LoadLibraryA(sound_library_name);
    ASSERT_NE(first, nullptr);
    HMODULE second = LoadLibraryA(sound_library_name);
    EXPECT_EQ(second, first);
    // Looking the library up takes no reference.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(GetModuleHandleA(sound_library_name), first);
    EXPECT_TRUE(FreeLibrary(second));
    EXPECT_EQ(GetModuleHandleA(sound_library_name), first);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetModuleHandleA(sound_library_name), nullptr);
    EXPECT_EQ(reports, (std::vector<Reported>{{GAUGESOUND_LOADED, "", 0}, {GAUGESOUND_UNLOADED, "", 0}}));
}

TEST_F(GaugeSoundLibrary, BearsTheGaugesCallingPatterns)
{
    HMODULE library = LoadLibraryA(sound_library_name);
    ASSERT_NE(library, nullptr);
    auto play = entry<GaugePlaySoundFn>(library, "GaugePlaySound");
    auto stop = entry<GaugeStopSoundFn>(library, "GaugeStopSound");
    auto terminate = entry<TerminateSoundsFn>(library, "TerminateSounds");
    ASSERT_TRUE(play && stop && terminate);
    reports.clear();

    play("sound\\TOVRIX\\ZV4GLIDE.wav", "actglide", 1);
    play("sound\\TOVRIX\\ZV4GLIDE.wav", "actglide", 1);  // already looping: no restart, no second copy
    play("sound\\TOVRIX\\ZV4MIN.wav", "", 0);
    play("sound\\TOVRIX\\ZV4MIN.wav", "", 0);            // one-shots overlap
    stop("actsink");                                     // not playing: nothing
    stop("actglide");
    stop("actglide");
    play("sound\\TOVRIX\\ZV4GLIDE.wav", "actglide", 1);
    terminate();
    play("sound\\TOVRIX\\ZV4GLIDE.wav", "actglide", 1);  // terminate forgot it
    EXPECT_EQ(reports, (std::vector<Reported>{
                           {GAUGESOUND_PLAY, "actglide", GAUGESOUND_STARTED_LOOP},
                           {GAUGESOUND_PLAY, "actglide", GAUGESOUND_NO_EFFECT},
                           {GAUGESOUND_PLAY, "", GAUGESOUND_STARTED_ONCE},
                           {GAUGESOUND_PLAY, "", GAUGESOUND_STARTED_ONCE},
                           {GAUGESOUND_STOP, "actsink", GAUGESOUND_NO_EFFECT},
                           {GAUGESOUND_STOP, "actglide", GAUGESOUND_STOPPED},
                           {GAUGESOUND_STOP, "actglide", GAUGESOUND_NO_EFFECT},
                           {GAUGESOUND_PLAY, "actglide", GAUGESOUND_STARTED_LOOP},
                           {GAUGESOUND_TERMINATE, "", GAUGESOUND_STOPPED},
                           {GAUGESOUND_PLAY, "actglide", GAUGESOUND_STARTED_LOOP},
                       }));
    terminate();
    FreeLibrary(library);
}

TEST_F(GaugeSoundLibrary, MissingLibraryGivesNullEverywhere)
{
    setenv("TOVRIX_LIBRARY_PATH", "", 1);
    EXPECT_EQ(LoadLibraryA(sound_library_name), nullptr);
    EXPECT_EQ(GetModuleHandleA(sound_library_name), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "GaugePlaySound"), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
    EXPECT_TRUE(reports.empty());
}

}  // namespace
