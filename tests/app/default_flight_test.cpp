// The default flight, heard by proxy: every aural event it gives, in order,
// each in the phase it belongs to. Disabled until the warning computer, the
// cockpit sound link and the signs panel replace their placeholders; run it
// with --gtest_also_run_disabled_tests, then drop the prefix.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "report/aural_catalog.h"
#include "report/flight_record.h"
#include "audio/cockpit_track.h"
#include "sim/runner.h"
#include "sim/scenario.h"

namespace {

using tovrix::audio::Heard;

// One aural event cut down to what the test compares: how it was heard, which sound, and in which
// phase. The defaulted equality checks the three members in turn. No time is kept, so a sound may
// shift within its phase and still match, as long as the order of the events holds.
struct Aural {
    Heard heard;
    std::string sound;
    std::string phase;
    bool operator==(const Aural&) const = default;
};

// Lets gtest print an event as text such as "0 ZV4Park (flare)" when the lists differ. It must
// stay in the namespace of Aural, where argument-dependent lookup finds it. The kind is cast to an
// integer to be printed as its number.
std::ostream& operator<<(std::ostream& out, const Aural& a)
{
    return out << static_cast<int>(a.heard) << ' ' << a.sound << " (" << a.phase << ')';
}

TEST(DefaultFlight, SoundsEveryCalloutWarningAndConfigurationSoundWhereItBelongs)
{
    auto scenario = tovrix::host::load_scenario(std::filesystem::path(TOVRIX_TEST_SOURCE_DIR) / ".." / "scenarios" /
                                                "default_flight.json");
    auto wav = tovrix::test::scratch_dir() / "default_flight.wav";
    // The record is built on the track, and the run holds the record's address as its listener, so
    // both must outlive run_scenario. Track and record take the scenario's own rate, which keeps
    // their frames in step with the run.
    tovrix::audio::CockpitTrack track(wav, scenario.rate_hz);
    tovrix::app::FlightRecord record(track, scenario.rate_hz);
    tovrix::host::RunOptions options{TOVRIX_TEST_MODULE_DIR, nullptr, false};
    options.sound_root = TOVRIX_TEST_SOUND_ROOT;
    options.listener = &record;
    tovrix::host::run_scenario(scenario, options);
    // The track is closed at the scenario's full frame count, and only after the run. The sound
    // file is then deleted, since the comparison below needs nothing but the events in the record.
    track.finish(tovrix::host::frame_count(scenario));
    std::filesystem::remove(wav);

    std::vector<Aural> heard;
    for (const auto& e : record.events()) {
        // A sound with a problem fails here under its file name, but the loop goes on, so one run
        // reports each of them and still compares the whole list.
        EXPECT_EQ(e.problem, "") << e.file;
        heard.push_back({e.heard, std::string(tovrix::app::aural_sound(e.file).name), e.phase});
    }
    // Fifty events in the order they must be heard. Each loop_start has its loop_stop further
    // down, and loops may overlap: ZV4WPULLUP and ZV4GLIDE start in the same phase, yet stop in
    // two different ones. The phase text must match the event's phase letter for letter, so
    // rewording a phase of the flight means changing it here too.
    const std::vector<Aural> expected = {
        {Heard::once, "ZV4FlapsUp", "gate: panel on; flaps, gear and parking brake reported as they stand"},
        {Heard::once, "ZV4GeardnLck", "gate: panel on; flaps, gear and parking brake reported as they stand"},
        {Heard::once, "ZV4Park", "gate: panel on; flaps, gear and parking brake reported as they stand"},
        {Heard::once, "ZV4Bus", "gate: battery on, buses powered"},
        {Heard::once, "ZV4Rtr", "gate: gyros spin up"},
        {Heard::once, "ZV4Signs", "gate: no smoking sign on"},
        {Heard::once, "ZV4Signs", "gate: seat belt sign on"},
        {Heard::once, "ZV4Click1", "gate: fire warning test"},
        {Heard::loop_start, "ZV4FIRETST", "gate: fire warning test"},
        {Heard::loop_stop, "ZV4FIRETST", "gate: fire test released"},
        {Heard::once, "ZV4Click2", "gate: stall warning test"},
        {Heard::loop_start, "ZV4STLL", "gate: stall warning test"},
        {Heard::loop_stop, "ZV4STLL", "gate: stall test released"},
        {Heard::once, "ZV4Click3", "gate: overspeed warning test"},
        {Heard::loop_start, "ZV4OVSPD", "gate: overspeed warning test"},
        {Heard::loop_stop, "ZV4OVSPD", "gate: overspeed test released"},
        {Heard::once, "ZV4ClickR", "gate: altitude alerter set to 3000 ft"},
        {Heard::once, "ZV4SlatsE", "take-off flaps: slats"},
        {Heard::once, "ZV4Flaps5", "take-off flaps: 5"},
        {Heard::once, "ZV4Flaps15", "take-off flaps: 15"},
        {Heard::once, "ZV4Parkrel", "parking brake released"},
        {Heard::once, "ZV4GearUpLck", "gear up"},
        {Heard::once, "ZV4Flaps5", "flaps 5"},
        {Heard::once, "ZV4SlatsE", "slats only"},
        {Heard::once, "ZV4FlapsUp", "flaps up"},
        {Heard::once, "ZV4beep", "climb to 3000 ft"},
        {Heard::once, "ZV4ClickR", "downwind: alerter set to 1600 ft"},
        {Heard::once, "ZV4beep", "descend to 1600 ft"},
        {Heard::once, "ZV4SlatsE", "approach flaps: slats"},
        {Heard::once, "ZV4Flaps5", "approach flaps: 5"},
        {Heard::once, "ZV4Flaps15", "approach flaps: 15"},
        {Heard::once, "ZV4GeardnLck", "base turn, gear down"},
        {Heard::once, "ZV4Flaps28", "flaps 25"},
        {Heard::once, "ZV4ClickR", "turning final: alerter set to the missed-approach altitude, 3000 ft"},
        {Heard::once, "ZV4Flaps35", "flaps 40, final approach speed"},
        {Heard::loop_start, "ZV4SINKRT", "final: sinking fast"},
        {Heard::loop_stop, "ZV4SINKRT", "final: still sinking below 1000 ft, below the glide path"},
        {Heard::loop_start, "ZV4WPULLUP", "final: still sinking below 1000 ft, below the glide path"},
        {Heard::loop_start, "ZV4GLIDE", "final: still sinking below 1000 ft, below the glide path"},
        {Heard::loop_stop, "ZV4WPULLUP", "final: recovering"},
        {Heard::loop_stop, "ZV4GLIDE", "final: back on the glide path"},
        {Heard::once, "ZV4500", "final: stabilised"},
        {Heard::once, "ZV4MIN", "final: approaching minimums"},
        {Heard::once, "ZV4100", "final: continuing to land"},
        {Heard::once, "ZV450", "final: continuing to land"},
        {Heard::once, "ZV430", "flare"},
        {Heard::once, "ZV410", "flare"},
        {Heard::once, "Zv4SplExt", "spoilers extend"},
        {Heard::once, "ZV4SpoilExt", "spoilers extend"},
        {Heard::once, "ZV4Park", "parking brake set"},
    };
    // Whole lists are compared, so a missing, extra or swapped event fails as surely as a wrong
    // name.
    EXPECT_EQ(heard, expected);
}

}  // namespace
