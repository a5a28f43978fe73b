// The timeline of the default flight, laid out: no two labels share room,
// everything stays inside the picture, each looping identifier keeps a lane
// of its own, and the time axis ticks on round minutes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "report/flight_record.h"
#include "report/timeline_layout.h"
#include "audio/cockpit_track.h"
#include "sim/runner.h"
#include "sim/scenario.h"

namespace {

using tovrix::app::Box;
using tovrix::app::TimelineLayout;

// Flies the default flight in suite setup and checks the timeline laid out from it against the
// record it came from. The run feeds a FlightRecord, built over a CockpitTrack, both as listener
// and through the checkpoint callback; the record is laid out only after the run has ended and the
// track is finished. Record and layout are static and the tests only read them, so the tests can
// run in any order.
class DefaultFlightTimeline : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        auto scenario = tovrix::host::load_scenario(std::filesystem::path(TOVRIX_TEST_SOURCE_DIR) / ".." / "scenarios" /
                                                    "default_flight.json");
        auto wav = tovrix::test::scratch_dir() / "timeline_layout.wav";
        tovrix::audio::CockpitTrack track(wav, scenario.rate_hz);
        record = std::make_unique<tovrix::app::FlightRecord>(track, scenario.rate_hz);
        tovrix::host::RunOptions options{TOVRIX_TEST_MODULE_DIR, nullptr, false};
        options.sound_root = TOVRIX_TEST_SOUND_ROOT;
        options.listener = record.get();
        // The record is a static member, so the callback needs no capture. Checkpoints that carry
        // a mark are skipped here, which leaves the record with the plain frames as its samples.
        options.checkpoint = [](const tovrix::host::Checkpoint& at) {
            if (!at.mark) record->frame(at.frame, at.sim);
            return false;
        };
        tovrix::host::run_scenario(scenario, options);
        track.finish(tovrix::host::frame_count(scenario));
        std::filesystem::remove(wav);
        layout = std::make_unique<TimelineLayout>(tovrix::app::lay_out_timeline(*record));
    }
    static void TearDownTestSuite()
    {
        layout.reset();
        record.reset();
    }

    // The flight is flown once for all the tests.
    static inline std::unique_ptr<tovrix::app::FlightRecord> record;
    static inline std::unique_ptr<TimelineLayout> layout;
};

struct Named {
    std::string text;
    Box box;
};

// Every pair that shares room, named, for the failure message.
std::string overlaps(const std::vector<Named>& labels)
{
    // Starting j at i + 1 meets each pair once and never sets a box against itself: three labels
    // give 0-1, 0-2 and 1-2. An empty string means that nothing overlaps.
    std::string found;
    for (size_t i = 0; i < labels.size(); ++i)
        for (size_t j = i + 1; j < labels.size(); ++j)
            if (labels[i].box.overlaps(labels[j].box))
                found += "'" + labels[i].text + "' and '" + labels[j].text + "'\n";
    return found;
}

TEST_F(DefaultFlightTimeline, NoTwoLabelsShareRoomAndNoneLeavesThePicture)
{
    // The counts come first because a label missing from the layout could not overlap anything and
    // would go unnoticed below.
    ASSERT_EQ(layout->phases.size(), record->marks().size());
    // The end of a loop gets no label of its own: ten events with three loop stops must give seven
    // labels.
    ASSERT_EQ(layout->events.size(),
              record->events().size() - static_cast<size_t>(std::count_if(
                                            record->events().begin(), record->events().end(), [](const auto& e) {
                                                return e.heard == tovrix::audio::Heard::loop_stop;
                                            })));
    // All kinds go into one list so that a phase is also held against an event, a lane name or a
    // plot frame, not just against its own kind.
    std::vector<Named> all;
    for (const auto& p : layout->phases) all.push_back({"phase " + p.text, p.box});
    for (const auto& e : layout->events) all.push_back({"event " + e.label.text, e.label.box});
    for (const auto& l : layout->lanes) all.push_back({"lane " + l.id, l.name.box});
    for (const auto& l : layout->legend) all.push_back({"legend " + l.label.text, l.label.box});
    for (const auto& p : layout->plots) all.push_back({"plot " + p.title, p.frame});
    EXPECT_EQ(overlaps(all), "");
    for (const Named& n : all) {
        EXPECT_GE(n.box.x, 0) << n.text;
        EXPECT_LE(n.box.right(), layout->width) << n.text;
        EXPECT_GE(n.box.y, 30) << n.text;  // below the title
        EXPECT_LE(n.box.bottom(), layout->height) << n.text;
    }
    for (const auto& p : layout->phases)
        EXPECT_GT(p.box.y, layout->axis_y + 28) << p.text;  // below the tick times and caption
}

TEST_F(DefaultFlightTimeline, EachLoopingIdentifierHasALaneWhoseLoopsFollowOneAnother)
{
    std::set<std::string> looping;
    size_t loops = 0;
    // The set keeps an identifier once while the counter takes each start, so a sound looped three
    // times adds one lane and three spans to what is expected.
    for (const auto& e : record->events())
        if (e.heard == tovrix::audio::Heard::loop_start) looping.insert(e.id), ++loops;
    ASSERT_GE(looping.size(), 2u);
    std::set<std::string> laned;
    size_t spans = 0;
    for (const auto& lane : layout->lanes) {
        EXPECT_TRUE(laned.insert(lane.id).second) << lane.id << " has two lanes";
        for (size_t i = 0; i < lane.spans.size(); ++i) {
            EXPECT_LT(lane.spans[i].x1, lane.spans[i].x2) << lane.id;
            // Comparing neighbours is enough, as each span also has to run forwards. Touching ends
            // are allowed: one loop may start where the last stopped.
            if (i > 0) {
                EXPECT_LE(lane.spans[i - 1].x2, lane.spans[i].x1) << lane.id << " loop " << i;
            }
        }
        spans += lane.spans.size();
    }
    // Equal sets rule out both a looping identifier without a lane and a lane for one that never
    // looped.
    EXPECT_EQ(laned, looping);
    EXPECT_EQ(spans, loops);
}

TEST_F(DefaultFlightTimeline, TicksFallOnRoundMinutesAcrossTheWholeRun)
{
    ASSERT_GE(layout->ticks.size(), 3u);
    for (const auto& t : layout->ticks) {
        EXPECT_EQ(std::fmod(t.seconds, 60), 0) << t.text;
        EXPECT_EQ(t.text.substr(t.text.size() - 3), ":00") << t.text;
    }
    EXPECT_EQ(layout->ticks.front().seconds, 0);
    // With ticks a minute apart and a run of 150 s, a last tick at 120 passes, as 180 lies beyond
    // the end; one at 60 fails, as 120 does not.
    const double step = layout->ticks[1].seconds - layout->ticks[0].seconds;
    EXPECT_GT(layout->ticks.back().seconds + step, layout->duration);  // the last tick is the last round minute
}

TEST_F(DefaultFlightTimeline, PlotsRadioAltitudeVerticalSpeedAirspeedAndN1OverEveryValueFlown)
{
    ASSERT_EQ(layout->plots.size(), 4u);
    size_t traces = 0;
    for (const auto& plot : layout->plots)
        for (const auto& trace : plot.traces) {
            ++traces;
            // Both extremes start at zero, so the plot's range has to take in zero even when the
            // values flown stay above it.
            float least = 0, most = 0;
            for (const auto& s : record->samples())
                least = std::min(least, s.*trace.value), most = std::max(most, s.*trace.value);
            EXPECT_LE(plot.min, least) << trace.name;
            EXPECT_GE(plot.max, most) << trace.name;
            EXPECT_GT(most, 0) << trace.name << " never moves";
        }
    EXPECT_EQ(traces, 5u);
}

}  // namespace
