// What the bench's playback shows of a scenario before flying it: where its
// marks fall (where a seek goes) and the timeline's course of the tokens,
// as the runner would fly the steps.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/scratch_dir.h"
#include "bench/playback.h"

namespace {

using tovrix::app::playback_json;
using tovrix::app::playback_marks;

// Checks what playback works out from a scenario's steps alone, without flying them: the frame
// each mark falls on, the values drawn on the timeline and how long flights are thinned out, and
// also the order in which bundled scenarios are listed. The scenarios are written inline and
// parsed here, so each expected number can be worked out from the text beside it.
tovrix::host::Scenario scenario(const std::string& text) { return tovrix::host::parse_scenario(text, "test"); }

// Only frames and ramps advance the count, 3 + 4 = 7 for "down", while step is the zero-based
// place among all steps, marks and sets included.
TEST(BenchPlayback, MarksFallAfterTheFramesBeforeThem)
{
    auto s = scenario(R"({"steps": [{"mark": "start"}, {"frames": 3}, {"set": {"tokens": {"614": 5}}},
        {"ramp": {"tokens": {"614": 0}}, "frames": 4}, {"mark": "down"}, {"mark": "again"}, {"frames": 1}]})");
    auto marks = playback_marks(s);
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].frame, 0);
    EXPECT_EQ(marks[0].step, 0u);
    EXPECT_EQ(marks[1].frame, 7) << "after the frames and the ramp's frames";
    EXPECT_EQ(marks[1].step, 4u);
    EXPECT_EQ(marks[2].frame, 7) << "two marks between the same frames";
    EXPECT_EQ(marks[2].label, "again");
}

// The series has one value more than the 7 frames, for the start. The ramp moves 614 by 10 / 4 =
// 2.5 a frame, and the set of 61 shows from the frame after it.
TEST(BenchPlayback, SeriesFollowSetsAndRampsFrameByFrame)
{
    auto s = scenario(R"({"tokens": {"614": 10, "61": 150}, "steps": [{"frames": 2},
        {"ramp": {"tokens": {"614": 0, "999": 3}}, "frames": 4}, {"set": {"tokens": {"61": 120}}}, {"frames": 1}]})");
    auto j = playback_json(s, "t.json");
    EXPECT_EQ(j["frames"], 7);
    EXPECT_EQ(j["every"], 1);
    // Frame 0 is before the first; a ramp reaches its target on its last frame.
    EXPECT_EQ(j["series"]["614"], nlohmann::json({10, 10, 10, 7.5, 5, 2.5, 0, 0}));
    EXPECT_EQ(j["series"]["61"], nlohmann::json({150, 150, 150, 150, 150, 150, 150, 120}));
    EXPECT_EQ(j["series"]["556"], nlohmann::json({0, 0, 0, 0, 0, 0, 0, 0})) << "a token not given is 0";
    EXPECT_FALSE(j["series"].contains("999")) << "only the timeline's tokens";
}

TEST(BenchPlayback, LongFlightsAreSampled)
{
    auto j = playback_json(scenario(R"({"steps": [{"frames": 12492}]})"), "long.json");
    int64_t every = j["every"];
    EXPECT_EQ(every, 9);
    // Every ninth frame from 0 to 12492 makes 12492 / 9 + 1 = 1389 values, the last frame among
    // them.
    EXPECT_EQ(j["series"]["614"].size(), size_t(12492 / every + 1));
}

TEST(BenchPlayback, BundledScenariosDefaultFlightFirst)
{
    auto dir = tovrix::test::scratch_dir() / "bench_playback";
    // Clears what an interrupted earlier run may have left, which would otherwise appear in the
    // list.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "profiles");
    for (const char* name : {"b.json", "default_flight.json", "a.json", "notes.txt"}) std::ofstream(dir / name) << "{}";
    EXPECT_EQ(tovrix::app::bundled_scenarios(dir),
              (std::vector<std::string>{"default_flight.json", "a.json", "b.json"}));
    // A missing directory gives an empty list, not an exception.
    EXPECT_TRUE(tovrix::app::bundled_scenarios(dir / "missing").empty());
    std::filesystem::remove_all(dir);
}

}  // namespace
