// What the main job says once a flight is flown: the warnings of silent
// sounds and the line naming what it wrote.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/flight_messages.h"

namespace {

using tovrix::app::FlightJob;
using tovrix::app::FlightSummary;

// A made-up summary in which only the two counts of silent sounds vary. The braces zero whatever
// is not set here. The 694 seconds are 11 times 60 plus 34, which the written line shows as
// 11:34.00.
FlightSummary flown(size_t refused, size_t unreadable)
{
    FlightSummary s{};
    s.seconds = 694.0;
    s.aural_events = 50;
    s.refused = refused;
    s.unreadable = unreadable;
    s.pictures = 49;
    s.written = {"out/events.jsonl", "out/cockpit.wav", "out/timeline.svg"};
    return s;
}

TEST(FlightMessages, SilentSoundsAreWarnedOfWhereTheReasonCanBeRead)
{
    struct Case {
        const char* name;
        size_t refused, unreadable;
        bool table;
        const char* track;
        std::vector<std::string> lines;
    };
    // The wording follows the count: 1 gives "path was refused", 3 gives "paths were refused". An
    // empty track name drops the "in ..." part, and no silent sounds means no lines at all.
    const Case cases[] = {
        {"nothing silent", 0, 0, true, "cockpit.wav", {}},
        {"one refused path, into the track",
         1,
         0,
         true,
         "cockpit.wav",
         {"warning: 1 sound path was refused and silent in cockpit.wav (the table says why)"}},
        {"refused paths without a track, the event log on standard output",
         3,
         0,
         false,
         "",
         {"warning: 3 sound paths were refused and silent (the event log says why)"}},
        {"unreadable files are told of only where the table says why",
         0,
         2,
         true,
         "t.wav",
         {"warning: 2 sound files could not be read and are silent in t.wav (the table says why)"}},
        {"unreadable files without the table", 0, 1, false, "t.wav", {}},
    };
    for (const Case& c : cases) {
        FlightJob job{"out", "modules", "", false};
        job.table = c.table;
        // Without the table, the event log goes to standard output, "-", so a refused path can
        // still point the reader to a reason.
        job.events_file = c.table ? "" : "-";
        EXPECT_EQ(tovrix::app::silent_sound_warnings(flown(c.refused, c.unreadable), job, c.track), c.lines) << c.name;
    }
}

TEST(FlightMessages, TheWrittenLineNamesEveryOutputAndThePictures)
{
    const FlightJob job{"out", "modules", "", false};
    // The scenario is named without its directory, while the pictures' directory comes from the
    // job's "out".
    EXPECT_EQ(tovrix::app::written_line("scenarios/default_flight.json", flown(0, 0), job),
              "default_flight.json: 11:34.00 flown, 50 aural events; wrote out/events.jsonl, out/cockpit.wav, "
              "out/timeline.svg and 49 panel pictures in out/pictures");
}

}  // namespace
