// The main job: fly a scenario and write what it did for people to hear,
// read and see.
#pragma once

#include <filesystem>
#include <ostream>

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
    std::filesystem::path out_dir;  // created if missing
    std::filesystem::path module_dir;
    std::filesystem::path sound_root;    // empty: the host's default
    bool trace = false;                  // trace lines in events.jsonl
    bool progress = true;                // a progress bar, when standard error is a terminal
    std::filesystem::path panel_file{};  // pictures at the marks: this file's first window; empty: none
    std::filesystem::path art_dir{};     // the generated bitmaps; empty: the host's default
};

// Flies the scenario and writes into the job's folder, each file under a
// temporary name that takes its place once the whole run has succeeded (a
// refused or failed run leaves the folder as it was), the folder locked
// against other runs meanwhile (InputError when another holds it):
// - events.jsonl: the event log;
// - cockpit.wav: the cockpit's audio track;
// - timeline.svg: radio altitude and vertical speed over time, every aural
//   event marked and named;
// - pictures/NN-LABEL.png: the instruments at each mark once its phase has
//   settled (see picture_moments), laid out by the first window of the job's
//   panel file (when it names one); marks in a row that look the same share
//   one picture (NN-MM-LABEL.png), and pictures/index.md lists every mark
//   with its picture;
// and the table of aural events to `table`. ScenarioError, ModuleError or
// audio::AudioError as the run meets them; PanelConfigError or ResourceError
// for the pictures; std::runtime_error for a file that cannot be written.
struct FlightSummary {
    double seconds;  // flown
    size_t aural_events;
    size_t unreadable;  // sound files that could not be read: silent in the track, the table says why
    size_t pictures;    // files written into pictures/ (index.md aside)
    size_t refused;     // sound paths GaugeSound refused: silent, the table says why
};
FlightSummary fly(const host::Scenario& scenario, const FlightJob& job, std::ostream& table);

// What a track could not sound.
struct SoundProblems {
    size_t refused;  // sound paths GaugeSound refused
};

// Flies the scenario with its event log to `events` and its audio track
// mixed into `audio_file` (errors name it `shown_as`: the file it is to
// become); the same errors. InputError when the sound root is no folder.
SoundProblems fly_with_audio(const host::Scenario& scenario,
                             host::RunOptions options,
                             const std::filesystem::path& audio_file,
                             const std::filesystem::path& shown_as);

}  // namespace tovrix::app
