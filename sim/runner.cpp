/*
 * Runs a scenario from start to end: it loads the modules, checks the gauge names, sets the
 * inputs, places the gauges and carries out the steps against one panel and one simulation. Steps
 * that advance time share a frame function, which runs a panel frame and then asks the caller's
 * checkpoint whether to stop. Afterwards the gauges are removed, the modules unloaded and a report
 * made of what was placed and which inputs went unread. The remaining functions find modules and
 * sound folders, write the event log to a file, and word the hints and warnings.
 */
#include "sim/runner.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <type_traits>

#include "formats/output_file.h"
#include "formats/suggestion.h"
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
    // Names are checked before the first gauge is placed, so a mistake in a late step ends the run
    // before any frame has passed.
    auto known = [&](const std::string& name) { return find_gauge(modules, name) != nullptr; };
    auto unknown = [&](const std::string& name) { return "unknown gauge " + echoed(name) + gauge_hint(modules, name); };
    for (const std::string& name : placement)
        if (!known(name)) throw ScenarioError(scenario.source + ": gauges: " + unknown(name));

    // A multiset, because a gauge can be placed more than once. With A placed twice, one removal
    // leaves a count of 1 and a later click on A is still accepted; after a second removal it is
    // refused.
    std::multiset<std::string> placed(placement.begin(), placement.end());
    for (size_t i = 0; i < scenario.steps.size(); ++i) {
        auto fail = [&](const std::string& what) {
            // Without a recorded place the step is named by its position counted from 1, so index
            // 2 reads as step 3.
            const std::string place =
                i < scenario.step_places.size() ? scenario.step_places[i] : "step " + std::to_string(i + 1);
            throw ScenarioError(scenario.source + ": " + place + ": " + what);
        };
        auto must_be_placed = [&](const std::string& name) {
            if (!known(name)) fail(unknown(name));
            if (!placed.count(name)) fail("gauge " + echoed(name) + " is not placed");
        };
        std::visit(Overloaded{
                       [&](const ClickStep& s) { must_be_placed(s.gauge); },
                       [&](const RemoveStep& s) {
                           must_be_placed(s.gauge);
                           // Erasing by iterator takes out a single entry, where erasing by name
                           // would take out every placement. The iterator is valid because
                           // must_be_placed throws when the name is absent.
                           placed.erase(placed.find(s.gauge));
                       },
                       [&](const PlaceStep& s) {
                           if (!known(s.gauge)) fail(unknown(s.gauge));
                           placed.insert(s.gauge);
                       },
                       [](const auto&) {},
                   },
                   scenario.steps[i]);
    }
}

// Runs one frame and asks the checkpoint; true when the run ends there.
using FrameRunner = std::function<bool()>;

// Start values are taken once, before the first frame, so each frame's value comes from the ramp's
// ends and rounding does not add up. From 0 to 10 in 4 frames the values are 2.5, 5, 7.5 and 10;
// the start itself is not set again. With 0 frames the loop does not run and no input changes.
bool run_ramp(Sim& sim, const RampStep& ramp, const FrameRunner& frame)
{
    Inputs start;
    for (const auto& [id, target] : ramp.targets.tokens) start.tokens[id] = sim.token(id);
    // Filled in the order of the targets, since the loop below pairs start and target by index.
    for (const auto& [name, target] : ramp.targets.named)
        start.named.emplace_back(name, sim.named_value(sim.find_named(name)));
    // The last frame lands on the target exactly, whatever the rounding (or a
    // non-finite start) made of the formula.
    auto at = [&](double from, double to, int64_t k) {
        if (k == ramp.frames) return to;
        return from + (to - from) * static_cast<double>(k) / static_cast<double>(ramp.frames);
    };
    for (int64_t k = 1; k <= ramp.frames; ++k) {
        for (const auto& [id, target] : ramp.targets.tokens) sim.set_token(id, at(start.tokens[id], target, k));
        for (size_t n = 0; n < ramp.targets.named.size(); ++n)
            sim.set_named(ramp.targets.named[n].first, at(start.named[n].second, ramp.targets.named[n].second, k));
        // The inputs are set before the frame runs, so the gauges see step k in frame k. When the
        // checkpoint stops the run, the inputs stay at the value reached so far.
        if (frame()) return true;
    }
    return false;
}

// The scenario's inputs against what the gauges looked up.
RunReport report_inputs(const Scenario& scenario, const Sim& sim)
{
    // Pointers and string views are enough here: they refer to the scenario, which outlives this
    // call.
    std::vector<const Inputs*> given{&scenario.initial};
    for (const Step& step : scenario.steps) {
        if (const auto* s = std::get_if<SetStep>(&step)) given.push_back(&s->inputs);
        if (const auto* s = std::get_if<RampStep>(&step)) given.push_back(&s->targets);
    }
    RunReport report;
    std::set<int32_t> tokens;
    std::set<std::string_view> names;
    for (const Inputs* inputs : given) {
        // The set's insert reports whether the id is new, so an input given in several steps is
        // listed once, in the order it first appears.
        for (const auto& [id, value] : inputs->tokens)
            if (!sim.token_read(id) && tokens.insert(id).second) report.unread_tokens.push_back(id);
        for (const auto& [name, value] : inputs->named)
            if (!sim.named_read(name) && names.insert(name).second) report.unread_named.push_back(name);
    }
    for (const auto& [name, value] : sim.named_variables())
        if (sim.named_read(name)) report.named_read.push_back(name);
    return report;
}

}  // namespace

// A gauge placed twice is judged only at its first appearance. With A, A and B placed and A
// needing C, one line results; with C anywhere in the list, before or after A, there is none.
std::vector<std::string> partner_warnings(std::span<const std::string> placed, std::span<const GaugeNeed> needs)
{
    auto is_placed = [&](std::string_view name) {
        return std::find(placed.begin(), placed.end(), name) != placed.end();
    };
    std::vector<std::string> lines;
    for (auto gauge = placed.begin(); gauge != placed.end(); ++gauge) {
        if (std::find(placed.begin(), gauge, *gauge) != gauge) continue;  // placed again
        for (const GaugeNeed& n : needs)
            if (n.gauge == *gauge && !is_placed(n.needs))
                lines.push_back(n.gauge + " is placed without " + n.needs + ", " + n.why);
    }
    return lines;
}

// Modules are searched in load order, so if two have a gauge of the same name the earlier one
// supplies it. The result is null if none has it.
GAUGEHDR* find_gauge(const std::vector<std::unique_ptr<Module>>& modules, const std::string& name)
{
    for (const auto& m : modules)
        if (GAUGEHDR* g = m->find_gauge(name)) return g;
    return nullptr;
}

// A name such as LIB!Speed is split at the first exclamation mark into LIB and Speed. Only the
// gauge part is compared with the gauges; the module part is looked at separately and mentioned
// only when no module has exactly that name. Without the mark the whole name goes to did_you_mean.
std::string gauge_hint(std::string_view name,
                       std::span<const std::string_view> gauges,
                       std::span<const std::string_view> modules)
{
    const size_t bang = name.find('!');
    if (bang == std::string_view::npos) return did_you_mean(name, gauges);
    // MODULE!GAUGE, as list and panel files write it.
    const std::string_view module = name.substr(0, bang), gauge = name.substr(bang + 1);
    std::string hint = "; a gauge goes by its name alone";
    if (std::string_view alone = closest_name(gauge, gauges); !alone.empty())
        hint += ": did you mean " + echoed(alone) + "?";
    if (std::find(modules.begin(), modules.end(), module) == modules.end()) {
        hint += " (no module is named " + echoed(module);
        if (std::string_view m = closest_name(module, modules); !m.empty()) hint += "; " + echoed(m) + " is";
        hint += ")";
    }
    return hint;
}

std::string gauge_hint(const std::vector<std::unique_ptr<Module>>& modules, std::string_view name)
{
    std::vector<std::string_view> loaded, gauge_names;
    for (const auto& m : modules) {
        loaded.push_back(m->name());
        // Gauges without a name are left out, as a string_view must not be made from a null
        // pointer.
        for (GAUGEHDR* g : m->gauges())
            if (g->gauge_name) gauge_names.push_back(g->gauge_name);
    }
    return gauge_hint(name, gauge_names, loaded);
}

// Inputs that are not listed keep their current values, so a later set step changes only what it
// names.
void apply(Sim& sim, const Inputs& inputs)
{
    for (const auto& [id, value] : inputs.tokens) sim.set_token(id, value);
    for (const auto& [name, value] : inputs.named) sim.set_named(name, value);
}

// Both settings are made on each call, also when no sound library is wanted: the search folder is
// then passed on as an empty optional.
void point_sound_library(const std::filesystem::path& module_dir,
                         bool sound_library,
                         const std::filesystem::path& sound_root)
{
    std::optional<std::filesystem::path> folder;
    if (sound_library) folder = module_dir;
    os::set_library_search(folder);
    std::filesystem::path root = sound_root.empty() ? default_sound_root() : sound_root;
    os::set_environment(GAUGESOUND_ROOT_VARIABLE, root.string());
}

// Without the variable, a program folder of /opt/x/bin leads to /opt/x/lib.
std::filesystem::path default_module_dir()
{
    if (const char* dir = std::getenv("TOVRIX_MODULE_DIR")) return dir;
    return os::program_folder().parent_path() / "lib";
}

std::filesystem::path module_file(const std::filesystem::path& module_dir, const char* name)
{
    return module_dir / (std::string(name) + os::module_extension);
}

std::filesystem::path default_sound_root()
{
    // A variable that is set but empty counts as unset; otherwise it would give an empty path as
    // the root.
    if (const char* dir = std::getenv(GAUGESOUND_ROOT_VARIABLE); dir && *dir) return dir;
    return os::program_folder().parent_path() / "share" / "tovrix";
}

void require_sound_root(const std::filesystem::path& root)
{
    const std::string shown = one_line(root.string(), 200);
    auto fail = [&](const std::string& what) {
        throw InputError(shown + ": " + what + " (the sound root, from --sounds or " GAUGESOUND_ROOT_VARIABLE ")");
    };
    // A root of exactly the longest length is accepted. The size is that of the path as given, not
    // of the shortened form shown in messages.
    if (root.string().size() > longest_sound_root)
        fail("longer than the " + std::to_string(longest_sound_root) + " bytes a sound root may have");
    std::error_code ec;
    // The error_code overload does not throw. If the status cannot be determined, for want of
    // access for example, exists is false and the message is that there is no such folder. Links
    // are followed, so a link to a folder passes.
    const auto status = std::filesystem::status(root, ec);
    if (!std::filesystem::exists(status)) fail("no such folder");
    if (!std::filesystem::is_directory(status)) fail("not a folder");
}

RunReport run_scenario(const Scenario& scenario, const RunOptions& options)
{
    EventLog log(options.events);
    log.set_listener(options.listener);
    // Declared before the modules because they are handed the host's function table: on an early
    // exit by exception, locals are destroyed in reverse order and the modules go first.
    Host host(log);
    Sim& sim = host.sim();

    std::vector<std::unique_ptr<Module>> modules;
    for (const char* name : module_names)
        modules.push_back(std::make_unique<Module>(module_file(options.module_dir, name), host.function_table()));
    for (const std::filesystem::path& file : options.extra_modules)
        modules.push_back(std::make_unique<Module>(file, host.function_table()));

    std::vector<std::string> placement;
    if (scenario.gauges) {
        placement = *scenario.gauges;
    } else {
        // A scenario without a gauge list gets each gauge of each module, in load order, extra
        // modules last.
        for (const auto& m : modules)
            for (GAUGEHDR* g : m->gauges()) placement.emplace_back(g->gauge_name);
    }
    check_gauges(scenario, placement, modules);

    // The sound settings and the initial inputs come before the first placement, because placing a
    // gauge already runs its module's routines.
    point_sound_library(options.module_dir, scenario.sound_library, options.sound_root);
    apply(sim, scenario.initial);
    Panel panel(host);
    for (const std::string& name : placement) panel.place(find_gauge(modules, name));
    bool stopped = false;
    auto checkpoint = [&](const std::string* mark) {
        // An absent checkpoint function counts as an answer to go on. The result is kept in
        // stopped as well as returned, because the visitor below returns nothing and the step loop
        // has to learn of it.
        stopped = options.checkpoint && options.checkpoint(Checkpoint{log.frame(), mark, panel, sim});
        return stopped;
    };
    FrameRunner frame = [&] {
        panel.run_frame(options.trace);
        return checkpoint(nullptr);
    };
    for (const Step& step : scenario.steps) {
        if (stopped) break;
        std::visit(Overloaded{
                       [&](const FramesStep& s) {
                           // The break leaves only this loop; the step loop ends through stopped
                           // on its next pass.
                           for (int64_t n = 0; n < s.frames; ++n)
                               if (frame()) break;
                       },
                       [&](const SetStep& s) { apply(sim, s.inputs); },
                       [&](const RampStep& s) { run_ramp(sim, s, frame); },
                       [&](const ClickStep& s) {
                           // Repeated clicks are delivered one after another with no frame between
                           // them, so the gauges update only at the next step that runs frames.
                           for (int64_t n = 0; n < s.repeat; ++n)
                               panel.click(s.gauge, s.x, s.y, s.right ? MouseButton::right : MouseButton::left);
                       },
                       [&](const RemoveStep& s) { panel.remove(s.gauge); },
                       [&](const PlaceStep& s) { panel.place(find_gauge(modules, s.gauge)); },
                       [&](const MarkStep& s) {
                           log.mark(s.label);
                           // The checkpoint can tell a mark from a frame by its label pointer,
                           // which is null after a frame. No frame is run for a mark.
                           checkpoint(&s.label);
                       },
                   },
                   step);
    }
    std::vector<std::string> header_warnings = panel.header_warnings();
    // The order matters: the kill routines are code in the modules, so the gauges must be gone
    // before the modules are. The inputs are examined after both, so that lookups made while a
    // gauge is being killed count as reads.
    panel.remove_all();
    modules.clear();
    RunReport report = report_inputs(scenario, sim);
    report.header_warnings = std::move(header_warnings);
    // Gauges from place steps go behind the initial placement, and repeated names are kept;
    // partner_warnings passes over the repeats.
    for (const Step& step : scenario.steps)
        if (const auto* s = std::get_if<PlaceStep>(&step)) placement.push_back(s->gauge);
    report.placed = std::move(placement);
    return report;
}

// The options are taken by value because their event stream is replaced here. A file name of -
// sends the events to out, and then there is nothing to commit.
RunReport run_into_event_log(const Scenario& scenario,
                             RunOptions options,
                             const std::string& events_file,
                             std::ostream& out)
{
    // The event log goes under a temporary name and takes its place once the
    // run has succeeded.
    std::optional<PendingOutput> events_output;
    std::optional<OutputStream> file;
    std::ostream* events = &out;
    if (events_file != "-") {
        events_output.emplace(events_file);
        events = &file.emplace(*events_output);
    }
    options.events = events;
    RunReport report = run_scenario(scenario, options);
    // Output may still be buffered, so a failed write can show only after the flush; the stream is
    // therefore tested after it. An exception from here or from the run leaves before commit, so a
    // partial log does not take the final name.
    events->flush();
    if (!*events) throw std::runtime_error(events_file + ": writing the event log failed");
    if (events_output) {
        // The file stream has to be finished before the commit, so that what is put in place is
        // complete.
        file->finish();
        events_output->commit();
    }
    return report;
}

// Gives an empty string when both lists are empty, so a caller can test for that. Tokens come
// first and named variables follow after a semicolon.
std::string unread_inputs_warning(const RunReport& report)
{
    constexpr size_t listed = 10;  // then "and N more"
    auto list = [&](size_t count, auto&& item) {
        std::string text;
        for (size_t i = 0; i < count && i < listed; ++i) text += (i ? ", " : "") + item(i);
        // With 12 items the first 10 are written out and the text ends in "and 2 more"; with
        // exactly 10 nothing is added.
        if (count > listed) text += " and " + std::to_string(count - listed) + " more";
        return text;
    };
    std::string warning;
    if (size_t n = report.unread_tokens.size()) {
        warning = (n == 1 ? "token " : "tokens ") +
                  list(n, [&](size_t i) { return std::to_string(report.unread_tokens[i]); }) +
                  (n == 1 ? " is set but no gauge looked it up" : " are set but no gauge looked them up");
    }
    if (size_t n = report.unread_named.size()) {
        // Suggestions are drawn only from names a gauge really looked up, so a misspelt input is
        // pointed at a variable that would have had a reader. The views refer to the report's
        // strings and are used only within this call.
        const std::vector<std::string_view> read(report.named_read.begin(), report.named_read.end());
        auto named = [&](size_t i) {
            const std::string& name = report.unread_named[i];
            const std::string_view meant = closest_name(name, read);
            return echoed(name) + (meant.empty() ? "" : " (did you mean " + echoed(meant) + "?)");
        };
        // The std::string conversion is needed because two string literals cannot be joined with a
        // plus sign.
        warning += (warning.empty() ? "" : "; ") + std::string(n == 1 ? "named variable " : "named variables ") +
                   list(n, named) + (n == 1 ? " is set but no gauge checked it" : " are set but no gauge checked them");
    }
    return warning;
}

}  // namespace tovrix::host
