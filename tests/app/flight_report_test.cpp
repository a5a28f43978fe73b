// The main job's reports: what the record keeps of a run's sound calls, the
// table of aural events and the timeline picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "report/aural_table.h"
#include "report/flight_record.h"
#include "report/timeline.h"
#include "audio/cockpit_track.h"
#include "sim/scenario.h"
#include "sim/sim.h"

namespace {

using tovrix::app::AuralEvent;
using tovrix::app::FlightRecord;
using tovrix::audio::Heard;
using tovrix::host::SoundCall;

// Folder given by the build as a macro. The fixture appends "/sound/TOVRIX/..." to it to reach
// real wave files on disk.
const std::string root = TOVRIX_TEST_SOUND_ROOT;

// Builds a play call in the form a gauge would make it: the file text has the backslash form that
// the reports show, while the path is the host file behind it. The path pointer is taken from the
// caller's string, so that string has to stay in place while the call is used; the fixture's
// members do.
SoundCall play(int64_t frame, const char* name, const char* id, int32_t loop, const std::string& path)
{
    // Each call goes straight into record.sound() before the next one is built, so growth of this
    // vector does not disturb a call still in use.
    static std::vector<std::string> texts;  // keeps the texts alive for the call
    texts.push_back(std::string("sound\\TOVRIX\\") + name + ".wav");
    return {SoundCall::Kind::play, frame, texts.back().c_str(), path.c_str(), id, loop};
}

// Holds one track and one record at 18 frames a second and flies the same short descent for each
// test. The members are built in the order they stand: the track needs the wave path, and the
// record needs the track.
class FlightReport : public testing::Test {
protected:
    std::filesystem::path wav = tovrix::test::scratch_dir() / "flight_report.wav";
    std::string min_path = root + "/sound/TOVRIX/ZV4MIN.wav";
    std::string sink_path = root + "/sound/TOVRIX/ZV4SINKRT.wav";
    std::string missing_path = root + "/sound/TOVRIX/ZV4Missing.wav";
    // The rate is the same 18 as the record's, so that a frame means the same moment in both:
    // frame 27 is 1.5 s.
    tovrix::audio::CockpitTrack track{wav, 18};
    FlightRecord record{track, 18};

    // A short descent with a sink-rate warning, a callout, a refused path,
    // a file that is not there and the kill at the end.
    void fly()
    {
        // Within a frame the tokens are set first, then the marks and sound calls come, then the
        // sample is taken. A sound is therefore recorded before its own frame's sample exists.
        tovrix::host::Sim sim;
        // Marked before the first frame, so the loop starting at frame 18 falls in a named phase.
        record.mark(0, "descent");
        for (int64_t frame = 1; frame <= 40; ++frame) {
            // The height falls one metre a frame, so a sample tells which frame it came from:
            // frame 30 gives 270 m, or 886 ft.
            sim.set_token(614, static_cast<double>(300 - frame));  // metres
            // -5000 / 256 is -19.53 m/s, which is the -3845 ft/min looked for in the table.
            sim.set_token(65, -5000);                              // metres per second times 256
            sim.set_token(61, 200);
            if (frame == 18) record.sound(play(18, "ZV4SINKRT", "actsink", 1, sink_path));
            if (frame == 19)
                record.sound(play(19, "ZV4SINKRT", "actsink", 1, sink_path));  // still looping: nothing new
            // Comes between the loop's start at 18 and its stop at 27, so the two events of one
            // loop carry different phases.
            if (frame == 20) record.mark(20, "final");
            // A stop carries no file, just the identifier. The record has to remember which file
            // "actsink" was started with to name it.
            if (frame == 27) record.sound({SoundCall::Kind::stop, 27, "", nullptr, "actsink"});
            if (frame == 28) record.sound({SoundCall::Kind::stop, 28, "", nullptr, "actsink"});  // not playing: nothing
            if (frame == 30) record.sound(play(30, "ZV4MIN", "", 0, min_path));
            // A refused call has no host path; its last field carries the reason, which the event
            // keeps as its problem.
            if (frame == 31)
                record.sound({SoundCall::Kind::play, 31, "..\\evil.wav", nullptr, "", 0, "path with a \"..\" part"});
            if (frame == 32) record.sound(play(32, "ZV4Missing", "", 0, missing_path));
            record.frame(frame, sim);
        }
        // Starts the loop again in the last frame, after its sample, so that the terminate finds a
        // loop and a callout to end.
        record.sound(play(40, "ZV4SINKRT", "actsink", 1, sink_path));
        record.sound({SoundCall::Kind::terminate, 40});
        record.sound({SoundCall::Kind::terminate, 40});  // nothing left to end
        track.finish(40);
    }

    // Runs before the members are destroyed, while the track still exists. Each test of this
    // fixture calls fly() first, so the track has been finished by then.
    void TearDown() override { std::filesystem::remove(wav); }
};

TEST_F(FlightReport, KeepsEveryCallThatChangesWhatSoundsWithItsPhase)
{
    fly();
    const auto& events = record.events();
    // Ten calls were made. The repeated play at 19, the second stop at 28 and the second terminate
    // change nothing, which leaves seven. The assertion also guards the indexing below.
    ASSERT_EQ(events.size(), 7u);
    struct Expected {
        int64_t frame;
        Heard heard;
        const char* file;
        const char* phase;
    } const expected[] = {
        {18, Heard::loop_start, "sound\\TOVRIX\\ZV4SINKRT.wav", "descent"},
        {27, Heard::loop_stop, "sound\\TOVRIX\\ZV4SINKRT.wav", "final"},  // the stop names the loop's file
        {30, Heard::once, "sound\\TOVRIX\\ZV4MIN.wav", "final"},
        {31, Heard::refused, "..\\evil.wav", "final"},
        {32, Heard::once, "sound\\TOVRIX\\ZV4Missing.wav", "final"},
        {40, Heard::loop_start, "sound\\TOVRIX\\ZV4SINKRT.wav", "final"},
        {40, Heard::silenced, "", "final"},
    };
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].frame, expected[i].frame) << i;
        EXPECT_EQ(events[i].heard, expected[i].heard) << i;
        EXPECT_EQ(events[i].file, expected[i].file) << i;
        EXPECT_EQ(events[i].phase, expected[i].phase) << i;
    }
    EXPECT_EQ(events[3].problem, "path with a \"..\" part");
    // Just the file name is looked for, since the folder before it depends on the machine.
    EXPECT_NE(events[4].problem.find("ZV4Missing.wav"), std::string::npos) << events[4].problem;
    EXPECT_EQ(events[2].problem, "");
    // The missing file of frame 32 is an event too, but it never sounded and is not counted here.
    EXPECT_EQ(events[6].silenced, 2u);  // the loop and the minimums callout still ringing
    EXPECT_EQ(record.samples().size(), 40u);
    // The height at frame 30 was 300 - 30 = 270 m, converted to feet.
    EXPECT_FLOAT_EQ(record.sample_at(30).radio_altitude_ft, static_cast<float>(270 * 3.28084));
    // No sample was taken at frame 0, so the lookup falls to the first one there is, frame 1 at
    // 299 m.
    EXPECT_FLOAT_EQ(record.sample_at(0).radio_altitude_ft, static_cast<float>(299 * 3.28084));
}

TEST_F(FlightReport, TableListsEachAuralEventInOrderWithItsTimeAndCause)
{
    fly();
    std::ostringstream out;
    tovrix::app::write_aural_table(out, record);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // One heading line and seven events, so event i stands in lines[i + 1].
    ASSERT_EQ(lines.size(), 8u) << out.str();
    EXPECT_NE(lines[0].find("time"), std::string::npos);
    // The parts must be found in this order within the row. The times are frame / 18: 27 gives
    // 1.50, 31 gives 1.72 and 40 gives 2.22.
    struct Row {
        const char* parts[4];
    } const rows[] = {
        {{"0:01.00", "loop", "ZV4SINKRT", "\"sink rate\""}},
        {{"0:01.50", "stop", "ZV4SINKRT", "no longer: sinking faster"}},
        {{"0:01.67", "once", "ZV4MIN", "radio height within 10 ft of the decision height"}},
        {{"0:01.72", "refused", "nothing plays", "GaugeSound refused \"..\\evil.wav\": path with a \"..\" part"}},
        {{"0:01.78", "once", "ZV4Missing", "silent: "}},
        {{"0:02.22", "loop", "ZV4SINKRT", "final"}},
        {{"0:02.22", "silence", "(all)", "2 sounds ended"}},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        size_t at = 0;
        for (const char* part : rows[i].parts) {
            size_t found = lines[i + 1].find(part, at);
            ASSERT_NE(found, std::string::npos) << "row " << i << " lacks '" << part << "' in order: " << lines[i + 1];
            // The next part has to begin after the start of this one, so the right words in the
            // wrong columns do not pass.
            at = found + 1;
        }
    }
    // The row of frame 30: 270 m is 886 ft, and the other two figures are constant through the
    // flight.
    EXPECT_NE(lines[3].find("  886 ft  -3845 ft/min  200 kt"), std::string::npos) << lines[3];
}

TEST_F(FlightReport, TimelineNamesEverySoundAndDrawsEveryCurve)
{
    fly();
    std::ostringstream out;
    // The title holds the characters that XML reserves, to show that text from outside is escaped.
    tovrix::app::write_timeline_svg(out, record, "a <test> & flight");
    std::string svg = out.str();
    // Searching backwards from position 0 can match at the very start alone, so nothing may come
    // before the XML declaration.
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_NE(svg.find("a &lt;test&gt; &amp; flight"), std::string::npos);
    // Quotes are expected escaped as well. The labels within angle brackets must be the whole text
    // of an element, not part of a longer one.
    for (const char* label : {"ZV4SINKRT &quot;sink rate&quot; (loop)",
                              "ZV4MIN &quot;minimums&quot;",
                              "evil (refused)",
                              "ZV4Missing",
                              "all sounds end",
                              "radio altitude (ft)",
                              "vertical speed (ft/min)",
                              "indicated airspeed (kt)",
                              "N1 (%)",
                              ">descent<",
                              ">final<",
                              ">actsink<"})
        EXPECT_NE(svg.find(label), std::string::npos) << label;
    size_t curves = 0, bands = 0;
    for (size_t at = 0; (at = svg.find("<polyline", at)) != std::string::npos; ++at) ++curves;
    // Stepping on by one after a match keeps the search from finding the same band again. The
    // second loop starts and ends at frame 40 and must still get a band.
    for (size_t at = 0; (at = svg.find("class=\"loop\"", at)) != std::string::npos; ++at) ++bands;
    EXPECT_EQ(curves, 5u);  // radio altitude, vertical speed, airspeed, N1 of each engine
    EXPECT_EQ(bands, 2u);   // one band per loop, each to its stop or the terminate, in the lane of "actsink"
}

}  // namespace

namespace {

// The choice is made from the scenario before anything runs: token 65 wins wherever it is set, in
// the starting tokens or in a later ramp. Token 556 is taken when it alone is set, and with
// neither the source stays 65.
TEST(FlightRecordVerticalSpeed, ComesFromTheVsiTokenUnlessTheFlightSetsOnly556)
{
    using tovrix::app::VerticalSpeedSource;
    struct Case {
        const char* name;
        const char* scenario;
        VerticalSpeedSource source;
    } cases[] = {
        {"65 at the start", R"({"tokens": {"65": -900}, "steps": [{"frames": 1}]})", VerticalSpeedSource::token_65},
        {"556 only", R"({"tokens": {"556": -12}, "steps": [{"frames": 1}]})", VerticalSpeedSource::token_556},
        {"556, then 65 in a ramp",
         R"({"tokens": {"556": -12}, "steps": [{"ramp": {"tokens": {"65": 0}}, "frames": 2}]})",
         VerticalSpeedSource::token_65},
        {"556 in a step only",
         R"({"steps": [{"set": {"tokens": {"556": 3}}}, {"frames": 1}]})",
         VerticalSpeedSource::token_556},
        {"neither", R"({"tokens": {"614": 100}, "steps": [{"frames": 1}]})", VerticalSpeedSource::token_65},
    };
    // The case's name doubles as the scenario's name.
    for (const Case& c : cases)
        EXPECT_EQ(tovrix::app::vertical_speed_source(tovrix::host::parse_scenario(c.scenario, c.name)), c.source)
            << c.name;
}

TEST(FlightRecordVerticalSpeed, FromToken556InFeetPerMinuteAndTheTableSaysSo)
{
    tovrix::audio::CockpitTrack track{tovrix::test::scratch_dir() / "vertical_556.wav", 18};
    // The source is given here; the fixture above leaves it out and reads token 65.
    FlightRecord record{track, 18, tovrix::app::VerticalSpeedSource::token_556};
    tovrix::host::Sim sim;
    sim.set_token(556, -12);  // feet per second
    // Set to a different speed, so that reading the wrong token would give 0 and not -720.
    sim.set_token(65, 0);
    record.frame(1, sim);
    // -12 ft/s times 60 is -720 ft/min.
    EXPECT_FLOAT_EQ(record.sample_at(1).vertical_speed_fpm, -720.0f);
    std::ostringstream out;
    tovrix::app::write_aural_table(out, record);
    // No sound was recorded, so these words have to come from the table's heading and not from an
    // event's row.
    EXPECT_NE(out.str().find("radio alt, v/s (token 556), IAS  phase"), std::string::npos) << out.str();
}

}  // namespace
