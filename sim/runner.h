#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/event_log.h"
#include "sim/gauge_needs.h"
#include "sim/module.h"
#include "sim/scenario.h"
#include "sim/sim.h"

namespace tovrix::host {

class Panel;

// A point of a run where a caller may look at the panel: after a frame
// (mark null), or at a mark step (after `frame` frames).
struct Checkpoint {
    int64_t frame;
    const std::string* mark;
    const Panel& panel;
    const Sim& sim;  // the aircraft as the panel flew it
};

struct RunOptions {
    std::filesystem::path module_dir;  // TOVRIX, TOVRIX_PNLFLD and GaugeSound (.so; .gau and .dll on Windows)
    std::ostream* events = nullptr;    // event log; null: none
    bool trace = false;
    // Called at every checkpoint; returning true ends the run there (the
    // gauges are then removed and the modules unloaded as after the last step).
    std::function<bool(const Checkpoint&)> checkpoint = nullptr;
    std::filesystem::path sound_root{};  // holds sound/TOVRIX/; empty: default_sound_root()
    EventListener* listener = nullptr;   // told of sound calls and marks
    // Further gauge modules to load after ours (any module of the panel
    // system's interface); their gauges are placed and found like ours.
    std::vector<std::filesystem::path> extra_modules{};
};

// The two modules in the order their gauges are placed by default.
inline constexpr const char* module_names[] = {"TOVRIX", "TOVRIX_PNLFLD"};

// Where the modules are when nothing says otherwise: TOVRIX_MODULE_DIR, else
// ../lib beside the running program.
std::filesystem::path default_module_dir();

// The file of the named module in that folder: NAME.so (NAME.gau on Windows).
std::filesystem::path module_file(const std::filesystem::path& module_dir, const char* name);

// Where GaugeSound resolves the gauges' sound paths when nothing says
// otherwise: TOVRIX_SOUND_ROOT, else ../share/tovrix beside the running
// program (where the build generates the sounds).
std::filesystem::path default_sound_root();

// The longest sound root, in bytes: GaugeSound resolves a gauge's path under
// it into 4096 bytes, and the gauges' own paths need the rest.
inline constexpr size_t longest_sound_root = 1024;

// A run that mixes its sounds into a track needs a sound root that can hold
// them: an existing folder whose path is at most longest_sound_root bytes.
// InputError naming it otherwise.
void require_sound_root(const std::filesystem::path& root);

// What a run found of the scenario's inputs: the tokens it sets that no
// gauge looked up, and the named variables it sets that no gauge registered
// or checked, in the order the scenario first sets them, beside the names
// the gauges did check.
struct RunReport {
    std::vector<int32_t> unread_tokens;
    std::vector<std::string> unread_named;
    std::vector<std::string> named_read;
    std::vector<std::string> header_warnings{};  // Panel::header_warnings, as the run left them
    std::vector<std::string> placed{};           // every gauge the run placed, in the order it placed them
};

// One line for each need of a placed gauge that the placement leaves out,
// in the order the gauges were first placed, saying what the gauge then
// shows: "TOVRIXRADALT is placed without TOVRIXGPWS, the warning computer it
// reads the radio altitude through: it shows no radio altitude". The needs
// are the gauges' own (gauge_needs.h); a gauge they do not name needs
// nothing.
std::vector<std::string> partner_warnings(std::span<const std::string> placed, std::span<const GaugeNeed> needs);

// Runs the scenario from fresh copies of both modules. Gauge names are
// checked before any frame runs (ScenarioError); ModuleError when a module
// cannot be loaded.
RunReport run_scenario(const Scenario& scenario, const RunOptions& options);

// Runs the scenario as run_scenario does (options.events aside), its event
// log onto `out` for "-", else into `events_file` under a temporary name that
// takes its place once the run has succeeded. std::runtime_error when the
// log cannot be written.
RunReport run_into_event_log(const Scenario& scenario,
                             RunOptions options,
                             const std::string& events_file,
                             std::ostream& out);

// The one line that warns of the inputs no gauge read ("" when there are
// none), after "FILE: ": "token 6140 is set but no gauge looked it up; ...".
std::string unread_inputs_warning(const RunReport& report);

// The pieces of a run the live session shares.

// The first gauge of that name in the modules, in their order, or null.
GAUGEHDR* find_gauge(const std::vector<std::unique_ptr<Module>>& modules, const std::string& name);

// What an error line adds to "unknown gauge NAME": the gauge the name most
// likely meant ("; did you mean \"TOVRIXVSI\"?"), or "". A name written
// MODULE!GAUGE, as `list` and panel files write gauges, is told that a gauge
// goes by its name alone, and which module it may have meant.
std::string gauge_hint(std::string_view name,
                       std::span<const std::string_view> gauges,
                       std::span<const std::string_view> modules);
// The same, from the loaded modules' names and gauges.
std::string gauge_hint(const std::vector<std::unique_ptr<Module>>& modules, std::string_view name);

// Sets the tokens and named variables of `inputs`.
void apply(Sim& sim, const Inputs& inputs);

// Points the main module's library search at GaugeSound's folder (the
// module folder), or at nothing without the library, and GaugeSound at the
// sound root (empty: default_sound_root()).
void point_sound_library(const std::filesystem::path& module_dir,
                         bool sound_library,
                         const std::filesystem::path& sound_root);

}  // namespace tovrix::host
