// The main job: fly a scenario and write what it did for people to hear,
// read and see.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "sim/runner.h"
#include "sim/scenario.h"

namespace tovrix::app {

// The bundled default flight: ../share/tovrix/scenarios/default_flight.json
// beside the running program (the build puts it there).
std::filesystem::path default_flight_file();

// The bundled panel file laying out every gauge:
// ../share/tovrix/panels/panel.cfg beside the running program.
std::filesystem::path default_panel_file();

struct FlightJob {
    std::filesystem::path out_dir;  // created if missing; empty: no folder, only the outputs named below
    std::filesystem::path module_dir;
    std::filesystem::path sound_root;    // empty: the host's default
    bool trace = false;                  // trace lines in the event log
    bool progress = true;                // a progress bar, when standard error is a terminal
    std::filesystem::path panel_file{};  // pictures at the marks: this file's first window; empty: none
    std::filesystem::path art_dir{};     // the generated bitmaps; empty: the host's default
    // In the folder's stead: the event log into this file, or onto the
    // output stream with "-"; the audio track into this file. Empty: into
    // the folder as events.jsonl and cockpit.wav, or none without a folder.
    std::string events_file{};
    std::filesystem::path audio_file{};
    bool table = true;  // the table of aural events onto the output stream, unless the event log goes there
    std::vector<std::filesystem::path> extra_modules{};  // further gauge modules, after ours
};

// Flies the scenario and writes, each file under a temporary name that
// takes its place once the whole run has succeeded (a refused or failed run
// leaves the outputs as they were):
// - the event log and the audio track where the job says;
// - with a folder (locked against other runs meanwhile: InputError when
//   another holds it) also timeline.svg, radio altitude, vertical speed,
//   airspeed and N1 over time with every aural event marked and named, and
//   pictures/NN-LABEL.png, the instruments at each mark's picture moment
//   (see host::PictureClock), laid out by the first window of the job's
//   panel file (when it names one); marks in a row that look the same share
//   one picture (NN-MM-LABEL.png), and pictures/index.md lists every mark
//   with its picture;
// and the table of aural events onto `out`. ScenarioError, ModuleError or
// audio::AudioError as the run meets them; InputError for a sound root that
// cannot hold a track; PanelConfigError or ResourceError for the pictures;
// std::runtime_error for a file that cannot be written.
struct FlightSummary {
    double seconds;  // flown
    size_t aural_events;
    size_t unreadable;  // sound files that could not be read: silent in the track, the table says why
    size_t pictures;    // files written into pictures/ (index.md aside)
    size_t refused;     // sound paths GaugeSound refused: silent, the table says why
    std::vector<std::filesystem::path> written;  // the files, in the order event log, track, timeline
    host::RunReport inputs;                      // the scenario's inputs no gauge read
};
FlightSummary fly(const host::Scenario& scenario, const FlightJob& job, std::ostream& out);

}  // namespace tovrix::app
