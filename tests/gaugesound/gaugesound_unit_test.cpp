// GaugeSound loaded through the platform layer, as the main module loads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gaugesound_sink.h"
#include "platform/dynamic_library.h"
#include "sound/sound_library.h"

namespace {

// The defaulted comparison lets a test match the whole event list at once, order included.
struct Reported {
    int kind;
    std::string id;
    int effect;
    bool operator==(const Reported&) const = default;
};
// At namespace scope because the sink is a plain function with no context argument to carry a
// test's state.
std::vector<Reported> reports;

// What each play resolved its path to, or why it was refused.
struct Resolved {
    std::string path;
    std::string refused;
};
// SetUp does not empty this one; the path test clears it before each play, so that entry 0 belongs
// to the current case.
std::vector<Resolved> resolved;

}  // namespace

// C linkage keeps the name unmangled and default visibility keeps it exportable, so a library
// loaded at run time can find it by name. The strings are copied into std::string, with null
// stored as empty, so the records do not depend on how long the event's pointers last.
extern "C" __attribute__((visibility("default"))) void tovrix_gaugesound_sink(const GaugeSoundEvent* e)
{
    reports.push_back({e->kind, e->id ? e->id : "", e->effect});
    // Plays are recorded twice, here and in reports; the other kinds go to reports alone.
    if (e->kind == GAUGESOUND_PLAY) resolved.push_back({e->path ? e->path : "", e->refused ? e->refused : ""});
}

namespace {

class GaugeSoundLibrary : public testing::Test {
protected:
    void SetUp() override
    {
        // The first directory is missing on purpose, so the search has to go on to the second. The
        // last argument overwrites whatever path an earlier test left.
        setenv("TOVRIX_LIBRARY_PATH", "/nonexistent:" TOVRIX_TEST_MODULE_DIR, 1);
        // Has to follow the setenv, since it announces the new path.
        library_search_changed();
        reports.clear();
    }
};

// Fn cannot be deduced, so the caller names it, and it must match the exported function's real
// signature because the cast checks nothing. A name that is not found comes back as a null
// pointer, which the tests assert on before calling.
template <typename Fn>
Fn entry(HMODULE library, const char* name)
{
    FARPROC proc = GetProcAddress(library, name);
    return reinterpret_cast<Fn>(proc);
}

TEST_F(GaugeSoundLibrary, LoadsByNameAndLeavesTheProcessOnTheLastRelease)
{
    // Holds only if every earlier test gave back its references, which is why each test that loads
    // the library also frees it.
    EXPECT_EQ(GetModuleHandleA(sound_library_name), nullptr);
    HMODULE first = LoadLibraryA(sound_library_name);
    ASSERT_NE(first, nullptr);
    HMODULE second = LoadLibraryA(sound_library_name);
    EXPECT_EQ(second, first);
    // Looking the library up takes no reference.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(GetModuleHandleA(sound_library_name), first);
    // Two loads need two releases: the count goes from 2 to 1 and the handle is still found, then
    // to 0 and the lookup gives null.
    EXPECT_TRUE(FreeLibrary(second));
    EXPECT_EQ(GetModuleHandleA(sound_library_name), first);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetModuleHandleA(sound_library_name), nullptr);
    // One loaded and one unloaded event for two loads: the second load only added a reference.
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
    // Drops the loaded event, so that the list below starts at the first play.
    reports.clear();

    // The last argument chooses a loop (1) or a one-shot (0). Loops are tracked by identifier,
    // which is what stop takes.
    play("sound\\TOVRIX\\ZV4GLIDE.wav", "actglide", 1);
    play("sound\\TOVRIX\\ZV4GLIDE.wav", "actglide", 1);  // already looping: no restart, no second copy
    play("sound\\TOVRIX\\ZV4MIN.wav", "", 0);
    play("sound\\TOVRIX\\ZV4MIN.wav", "", 0);  // one-shots overlap
    stop("actsink");                           // not playing: nothing
    stop("actglide");
    stop("actglide");
    play("sound\\TOVRIX\\ZV4GLIDE.wav", "actglide", 1);
    terminate();
    play("sound\\TOVRIX\\ZV4GLIDE.wav", "actglide", 1);  // terminate forgot it
    // Every call reports exactly one event, even when it changes nothing, so the ten calls above
    // give ten entries. Terminate reports once with an empty identifier, not once for each sound.
    EXPECT_EQ(reports,
              (std::vector<Reported>{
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

// An accepted path has its backslashes turned into slashes and is joined to the root, or to "."
// when the root is unset or empty. Refusal goes by whole path components: "..wav" and "..." are
// ordinary names, while a ".." anywhere is refused, even where the path would end up back inside
// the root.
TEST_F(GaugeSoundLibrary, ResolvesPathsUnderTheSoundRootAndRefusesAnyThatCouldLeaveIt)
{
    HMODULE library = LoadLibraryA(sound_library_name);
    ASSERT_NE(library, nullptr);
    auto play = entry<GaugePlaySoundFn>(library, "GaugePlaySound");
    ASSERT_TRUE(play);
    const std::string long_name(5000, 'a');
    struct Case {
        const char* root;  // null: unset
        std::string file;
        const char* path;     // empty when refused
        // Also selects the branch below: empty means the play must be accepted.
        const char* refused;  // part of the reason
    } const cases[] = {
        {"/sim", "sound\\TOVRIX\\ZV4MIN.wav", "/sim/sound/TOVRIX/ZV4MIN.wav", ""},
        {"/sim/", "sound\\TOVRIX\\ZV4MIN.wav", "/sim/sound/TOVRIX/ZV4MIN.wav", ""},
        {nullptr, "sound\\TOVRIX\\ZV4MIN.wav", "./sound/TOVRIX/ZV4MIN.wav", ""},
        {"", "sound/TOVRIX/ZV4MIN.wav", "./sound/TOVRIX/ZV4MIN.wav", ""},
        {"/sim", "sound\\TOVRIX\\..wav", "/sim/sound/TOVRIX/..wav", ""},  // a name, not a climb
        {"/sim", "sound\\...\\x.wav", "/sim/sound/.../x.wav", ""},
        {"/sim", "\\Windows\\win.ini", "", "absolute"},
        {"/sim", "/etc/passwd", "", "absolute"},
        {"/sim", "C:\\sounds\\x.wav", "", "absolute"},
        {"/sim", "c:x.wav", "", "absolute"},
        {"/sim", "..\\x.wav", "", "\"..\""},
        {"/sim", "sound\\..\\..\\x.wav", "", "\"..\""},
        {"/sim", "sound/TOVRIX/../TOVRIX/ZV4MIN.wav", "", "\"..\""},  // a linked folder could lead out
        {"/sim", "sound\\TOVRIX\\..", "", "\"..\""},
        {"/sim", long_name, "", "too long"},
    };
    for (const Case& c : cases) {
        // The root changes while the library stays loaded, so it has to be read at each play; a
        // value kept from load time would fail the cases that follow.
        if (c.root)
            setenv(GAUGESOUND_ROOT_VARIABLE, c.root, 1);
        else
            unsetenv(GAUGESOUND_ROOT_VARIABLE);
        reports.clear();
        resolved.clear();
        play(c.file.c_str(), "", 0);
        // Fatal on mismatch, because entry 0 is read just below.
        ASSERT_EQ(resolved.size(), 1u) << c.file;
        EXPECT_EQ(resolved[0].path, c.path) << c.file;
        if (*c.refused) {
            EXPECT_EQ(reports[0].effect, GAUGESOUND_REFUSED) << c.file;
            EXPECT_NE(resolved[0].refused.find(c.refused), std::string::npos) << c.file << ": " << resolved[0].refused;
        } else {
            EXPECT_EQ(reports[0].effect, GAUGESOUND_STARTED_ONCE) << c.file;
            EXPECT_EQ(resolved[0].refused, "") << c.file;
        }
    }

    // A refused loop starts nothing: the next play of its identifier starts it.
    setenv(GAUGESOUND_ROOT_VARIABLE, "/sim", 1);
    reports.clear();
    play("..\\ZV4GLIDE.wav", "actglide", 1);
    play("sound\\TOVRIX\\ZV4GLIDE.wav", "actglide", 1);
    EXPECT_EQ(reports,
              (std::vector<Reported>{{GAUGESOUND_PLAY, "actglide", GAUGESOUND_REFUSED},
                                     {GAUGESOUND_PLAY, "actglide", GAUGESOUND_STARTED_LOOP}}));
    // The environment belongs to the whole process, so the root is removed before other tests run.
    unsetenv(GAUGESOUND_ROOT_VARIABLE);
    entry<TerminateSoundsFn>(library, "TerminateSounds")();
    FreeLibrary(library);
}

TEST_F(GaugeSoundLibrary, MissingLibraryGivesNullEverywhere)
{
    // SetUp has already pointed the search at the module directory, so the path is replaced and
    // announced again before the load.
    setenv("TOVRIX_LIBRARY_PATH", "", 1);
    library_search_changed();
    EXPECT_EQ(LoadLibraryA(sound_library_name), nullptr);
    EXPECT_EQ(GetModuleHandleA(sound_library_name), nullptr);
    // A null handle, such as a failed load returns, can be passed on: the lookup gives null and
    // the release gives false.
    EXPECT_EQ(GetProcAddress(nullptr, "GaugePlaySound"), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
    // No loaded event arrived either, so the library never started.
    EXPECT_TRUE(reports.empty());
}

}  // namespace
