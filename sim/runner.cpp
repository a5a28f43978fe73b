/*
 * Plays a scenario from start to end: it loads the modules, checks the gauge names, places the
 * gauges and carries out the steps one after another. Names are checked against a simulated
 * placement before any gauge is placed, so later lookups can count on finding them. Steps that run
 * frames go through one shared function that also asks the caller's checkpoint, and a single flag
 * ends the run when the checkpoint says so. The remaining functions work out the module and sound
 * folders. Gauges are killed before their modules are released.
 */
#include "sim/runner.h"

#include <cstdlib>
#include <memory>
#include <set>
#include <type_traits>

#include "gaugesound_sink.h"
#include "sim/module.h"
#include "sim/os.h"
#include "sim/overloaded.h"
#include "sim/panel.h"

namespace tovrix::host {

namespace {

// Checks every gauge name against the modules and what is placed at each step.
void check_gauges(const Scenario& scenario,
                  const std::vector<std::string>& placement,
                  const std::vector<std::unique_ptr<Module>>& modules)
{
    auto known = [&](const std::string& name) {
        for (const auto& m : modules)
            if (m->find_gauge(name)) return true;
        return false;
    };
    for (const std::string& name : placement)
        if (!known(name)) throw ScenarioError(scenario.source + ": gauges: unknown gauge " + echoed(name));

    // Follows what would be on the panel at each step without calling any module. A multiset,
    // because one gauge may be placed several times: after two placements and one removal, a click
    // on it is still valid.
    std::multiset<std::string> placed(placement.begin(), placement.end());
    for (size_t i = 0; i < scenario.steps.size(); ++i) {
        // Steps are counted from 1 in messages, so index 0 is reported as step 1.
        auto fail = [&](const std::string& what) {
            throw ScenarioError(scenario.source + ": step " + std::to_string(i + 1) + ": " + what);
        };
        auto must_be_placed = [&](const std::string& name) {
            if (!known(name)) fail("unknown gauge " + echoed(name));
            if (!placed.count(name)) fail("gauge " + echoed(name) + " is not placed");
        };
        std::visit(Overloaded{
                       [&](const ClickStep& s) { must_be_placed(s.gauge); },
                       [&](const RemoveStep& s) {
                           must_be_placed(s.gauge);
                           // Erasing through the iterator takes out one copy; erasing by name
                           // would drop every placement of the gauge.
                           placed.erase(placed.find(s.gauge));
                       },
                       [&](const PlaceStep& s) {
                           if (!known(s.gauge)) fail("unknown gauge " + echoed(s.gauge));
                           placed.insert(s.gauge);
                       },
                       [](const auto&) {},
                   },
                   scenario.steps[i]);
    }
}

// Runs one frame and asks the checkpoint; true when the run ends there.
using FrameRunner = std::function<bool()>;

// Moves the inputs in a straight line to their targets, running one frame after each change. Start
// values are read once, so each frame is computed from them and rounding does not build up: from 0
// to 10 over 4 frames gives 2.5, 5, 7.5 and 10. Returns true if the checkpoint stopped it on the
// way, leaving the inputs where they were then.
bool run_ramp(Sim& sim, const RampStep& ramp, const FrameRunner& frame)
{
    Inputs start;
    for (const auto& [id, target] : ramp.targets.tokens) start.tokens[id] = sim.token(id);
    for (const auto& [name, target] : ramp.targets.named)
        start.named.emplace_back(name, sim.named_value(sim.check_named(name)));
    // The last frame lands on the target exactly, whatever the rounding (or a
    // non-finite start) made of the formula.
    auto at = [&](double from, double to, int64_t k) {
        if (k == ramp.frames) return to;
        return from + (to - from) * static_cast<double>(k) / static_cast<double>(ramp.frames);
    };
    for (int64_t k = 1; k <= ramp.frames; ++k) {
        for (const auto& [id, target] : ramp.targets.tokens) sim.set_token(id, at(start.tokens[id], target, k));
        // The start values were appended in target order, so index n names the same variable in
        // both lists.
        for (size_t n = 0; n < ramp.targets.named.size(); ++n)
            sim.set_named(ramp.targets.named[n].first, at(start.named[n].second, ramp.targets.named[n].second, k));
        if (frame()) return true;
    }
    return false;
}

}  // namespace

// The first module in load order wins when two offer the same name; null if none has it.
GAUGEHDR* find_gauge(const std::vector<std::unique_ptr<Module>>& modules, const std::string& name)
{
    for (const auto& m : modules)
        if (GAUGEHDR* g = m->find_gauge(name)) return g;
    return nullptr;
}

// Inputs that are not listed keep their present values.
void apply(Sim& sim, const Inputs& inputs)
{
    for (const auto& [id, value] : inputs.tokens) sim.set_token(id, value);
    for (const auto& [name, value] : inputs.named) sim.set_named(name, value);
}

void point_sound_library(const std::filesystem::path& module_dir,
                         bool sound_library,
                         const std::filesystem::path& sound_root)
{
    // Left empty when the scenario runs without the sound library, which takes the module folder
    // out of the search. The sound root is set either way.
    std::optional<std::filesystem::path> folder;
    if (sound_library) folder = module_dir;
    os::set_library_search(folder);
    std::filesystem::path root = sound_root.empty() ? default_sound_root() : sound_root;
    os::set_environment(GAUGESOUND_ROOT_VARIABLE, root.string());
}

std::filesystem::path default_module_dir()
{
    if (const char* dir = std::getenv("TOVRIX_MODULE_DIR")) return dir;
    // Beside the program's own folder: a program in /opt/sim/bin looks in /opt/sim/lib.
    return os::program_folder().parent_path() / "lib";
}

std::filesystem::path module_file(const std::filesystem::path& module_dir, const char* name)
{
    return module_dir / (std::string(name) + os::module_extension);
}

std::filesystem::path default_sound_root()
{
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv(GAUGESOUND_ROOT_VARIABLE); dir && *dir) return dir;
    return os::program_folder().parent_path() / "share" / "tovrix";
}

void require_sound_root(const std::filesystem::path& root)
{
    const std::string shown = one_line(root.string(), 200);
    auto fail = [&](const std::string& what) {
        throw InputError(shown + ": " + what + " (the sound root, from --sounds or " GAUGESOUND_ROOT_VARIABLE ")");
    };
    // The length is tested before the file system is asked about the path.
    if (root.string().size() > longest_sound_root)
        fail("longer than the " + std::to_string(longest_sound_root) + " bytes a sound root may have");
    // With an error code, status reports failure in its result instead of throwing, so a missing
    // folder reaches the caller as an InputError.
    std::error_code ec;
    const auto status = std::filesystem::status(root, ec);
    if (!std::filesystem::exists(status)) fail("no such folder");
    if (!std::filesystem::is_directory(status)) fail("not a folder");
}

// The order of the locals matters: the host is declared before the modules, which hold its
// function table, and the panel after them, so destruction runs in the reverse order even when an
// exception ends the run.
void run_scenario(const Scenario& scenario, const RunOptions& options)
{
    EventLog log(options.events);
    log.set_listener(options.listener);
    Host host(log);
    Sim& sim = host.sim();

    std::vector<std::unique_ptr<Module>> modules;
    for (const char* name : module_names)
        modules.push_back(std::make_unique<Module>(module_file(options.module_dir, name), host.function_table()));
    for (const std::filesystem::path& file : options.extra_modules)
        modules.push_back(std::make_unique<Module>(file, host.function_table()));

    std::vector<std::string> placement;
    // A scenario that lists its gauges fixes the placement order; otherwise each gauge of each
    // module is placed once, in load order.
    if (scenario.gauges) {
        placement = *scenario.gauges;
    } else {
        for (const auto& m : modules)
            for (GAUGEHDR* g : m->gauges()) placement.emplace_back(g->gauge_name);
    }
    // A wrong name in the last step is thrown here, before any gauge routine has run, and it keeps
    // the find_gauge results passed to place from being null.
    check_gauges(scenario, placement, modules);

    point_sound_library(options.module_dir, scenario.sound_library, options.sound_root);
    // Initial values are in place before the gauges' install and initialize routines can read
    // them.
    apply(sim, scenario.initial);
    Panel panel(host);
    for (const std::string& name : placement) panel.place(find_gauge(modules, name));
    bool stopped = false;
    // The mark is null after a frame and points to the label at a mark step. Without a checkpoint
    // function the run never stops early.
    auto checkpoint = [&](const std::string* mark) {
        stopped = options.checkpoint && options.checkpoint(Checkpoint{log.frame(), mark, panel, sim});
        return stopped;
    };
    FrameRunner frame = [&] {
        panel.run_frame(options.trace);
        return checkpoint(nullptr);
    };
    for (const Step& step : scenario.steps) {
        // A step's handler cannot leave this loop itself, so the flag is tested here; that is also
        // why the result of run_ramp may be ignored.
        if (stopped) break;
        std::visit(Overloaded{
                       [&](const FramesStep& s) {
                           for (int64_t n = 0; n < s.frames; ++n)
                               if (frame()) break;
                       },
                       [&](const SetStep& s) { apply(sim, s.inputs); },
                       [&](const RampStep& s) { run_ramp(sim, s, frame); },
                       [&](const ClickStep& s) {
                           // Repeated clicks follow each other with no frame between them.
                           for (int64_t n = 0; n < s.repeat; ++n)
                               panel.click(s.gauge, s.x, s.y, s.right ? MouseButton::right : MouseButton::left);
                       },
                       [&](const RemoveStep& s) { panel.remove(s.gauge); },
                       [&](const PlaceStep& s) { panel.place(find_gauge(modules, s.gauge)); },
                       [&](const MarkStep& s) {
                           log.mark(s.label);
                           checkpoint(&s.label);
                       },
                   },
                   step);
    }
    // The kill routines are module code, so they must run while the modules are still held.
    panel.remove_all();
    modules.clear();
}

}  // namespace tovrix::host
