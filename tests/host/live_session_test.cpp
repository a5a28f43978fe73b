// The live session against the runner: whatever a session is told, its
// recording flies through run_scenario to the same event log, byte for byte.
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "bench/live_session.h"
#include "bench/recording.h"
#include "sim/runner.h"

namespace tovrix::host {
namespace {

// Both are given to gauge variable 65 in the third case. Neither is an ordinary decimal number, so
// the text form of a recording needs a spelling for them that its parser takes back.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double ft = 0.3048;  // metres

// One session to record and replay. The gauges and initial inputs go into the options that build
// the session, and drive then acts on it. The replay gets nothing but the recording, so whatever
// drive does has to be in there.
struct Case {
    const char* name;
    std::vector<std::string> gauges;
    Inputs initial;
    std::function<void(LiveSession&)> drive;
};

// Each frame is a call of its own; joining them into one step is left to the recording.
void frames(LiveSession& s, int n)
{
    for (int k = 0; k < n; ++k) s.run_frame();
}

const Case cases[] = {
    {"a signs switch on, then off: one chime, clicks between frames",
     {"TOVRIXSGN", "TOVRIXComLnk"},
     {},
     [](LiveSession& s) {
         frames(s, 2);
         s.click("TOVRIXSGN", 10, 10, MouseButton::left);
         frames(s, 3);
         s.click("TOVRIXSGN", 10, 10, MouseButton::left);
         s.click("TOVRIXSGN", 70, 10, MouseButton::right);  // the area takes only the left button
         frames(s, 1);
     }},
    {"radio altitude dragged down through the 500 ft band in odd steps, with a mark",
     {"TOVRIXGPWS", "TOVRIXRADALT"},
     {{{614, 700 * ft}, {61, 140}}, {{"XMLAltclk", 1}}},
     [](LiveSession& s) {
         frames(s, 3);
         // 501.0 to 499.9 is the step that passes 500 ft, and 430.0 to 480.0 climbs again while
         // still below it. Each height is held for two frames.
         for (double feet : {620.0, 540.1, 501.0, 499.9, 430.0, 480.0}) {
             // The feet are turned into metres, so 540.1 goes in as about 164.62.
             s.set({{{614, feet * ft}}, {}});
             frames(s, 2);
         }
         s.mark("below 500");
         frames(s, 1);
     }},
    {"repeated knob clicks with no frame between join into one step, values any double can be",
     {"TOVRIXALTALRT", "TOVRIXALTALRTKNB", "TOVRIXVSI", "TOVRIXComLnk"},
     {{{65, nan}}, {}},
     [](LiveSession& s) {
         frames(s, 1);
         // Four equal right clicks come first, then a left one that differs in its button.
         for (int k = 0; k < 4; ++k) s.click("TOVRIXALTALRTKNB", 5, 5, MouseButton::right);
         s.click("TOVRIXALTALRTKNB", 5, 5, MouseButton::left);
         s.set({{{65, inf}}, {{"XMLBus", 1}}});
         frames(s, 2);
         // One third has no exact decimal form, so a recording written with too few digits would
         // hand the replay a different double.
         s.set({{{65, -inf}, {556, 1.0 / 3.0}}, {}});
         frames(s, 2);
     }},
};

// The recording goes through its text form and back before it runs, so the writer and the parser
// are tested along with the runner.
std::string replay(const Scenario& recorded)
{
    Scenario again = parse_scenario(write_scenario(recorded), "recording");
    std::ostringstream log;
    RunOptions options{TOVRIX_TEST_MODULE_DIR, &log};
    options.sound_root = TOVRIX_TEST_SOUND_ROOT;
    run_scenario(again, options);
    return log.str();
}

TEST(LiveSession, RecordingReplaysToTheSameEventLog)
{
    for (const Case& c : cases) {
        // Declared outside the block because the session holds a pointer to it and must be gone
        // before the log is read.
        std::ostringstream live;
        Scenario recorded;
        {
            LiveOptions options{TOVRIX_TEST_MODULE_DIR, TOVRIX_TEST_SOUND_ROOT, c.gauges, c.initial};
            options.events = &live;
            LiveSession session(options);
            c.drive(session);
            // Taken out while the session still lives; the replay needs it after the block has
            // ended.
            recorded = session.recording();
        }  // the gauges removed and the modules unloaded, as after a run
        // Two empty logs would also be equal, so the comparison below proves something only if a
        // sound was played.
        EXPECT_NE(live.str().find("\"play\""), std::string::npos) << c.name << ": the session should be heard";
        EXPECT_EQ(replay(recorded), live.str()) << c.name;
    }
}

TEST(LiveSession, JoinsRunsOfFramesAndOfTheSameClick)
{
    LiveSession s(LiveOptions{TOVRIX_TEST_MODULE_DIR, TOVRIX_TEST_SOUND_ROOT, {"TOVRIXSGN"}, {}});
    frames(s, 3);
    s.click("TOVRIXSGN", 1, 1, MouseButton::left);
    s.click("TOVRIXSGN", 1, 1, MouseButton::left);
    // The same button one pixel lower is a different click. The steps are therefore 3 frames, the
    // click at (1, 1) twice, the click at (1, 2) and 2 frames: four in all.
    s.click("TOVRIXSGN", 1, 2, MouseButton::left);
    frames(s, 2);
    const auto& steps = s.recording().steps;
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(std::get<FramesStep>(steps[0]).frames, 3);
    EXPECT_EQ(std::get<ClickStep>(steps[1]).repeat, 2);
    EXPECT_EQ(std::get<ClickStep>(steps[2]).y, 2);
    EXPECT_EQ(std::get<FramesStep>(steps[3]).frames, 2);
}

TEST(LiveSession, RefusesAGaugeNoModuleHasAndAClickOnOneNotPlaced)
{
    EXPECT_THROW(LiveSession(LiveOptions{TOVRIX_TEST_MODULE_DIR, TOVRIX_TEST_SOUND_ROOT, {"TOVRIXNOPE"}, {}}),
                 ScenarioError);
    LiveSession s(LiveOptions{TOVRIX_TEST_MODULE_DIR, TOVRIX_TEST_SOUND_ROOT, {"TOVRIXVSI"}, {}});
    // A refused click returns false and leaves no step, so the recording does not name a gauge
    // that was never placed.
    EXPECT_FALSE(s.click("TOVRIXSGN", 1, 1, MouseButton::left));
    EXPECT_TRUE(s.recording().steps.empty());
}

}  // namespace
}  // namespace tovrix::host
