/*
 * Runs a panel of gauges interactively and records what is done to it as scenario steps. Each
 * action first takes effect on the simulator, panel or log and is then passed to keep, which
 * merges it into the last step or appends it. The apply overloads go through the same methods, so
 * steps played from a scenario are recorded too.
 */
#include "bench/live_session.h"

#include "sim/runner.h"

namespace tovrix::host {

// The same order of loading, checking and placing as run_scenario, so that a
// recording replays to the same event log.
LiveSession::LiveSession(const LiveOptions& options) : m_log(options.events), m_host(m_log), m_panel(m_host)
{
    // Set before the modules load and the gauges are placed, so that anything logged by either
    // reaches the listener.
    m_log.set_listener(options.listener);
    for (const char* name : module_names) {
        // Modules and names are pushed in pairs; module_of relies on both lists having the same
        // index.
        m_modules.push_back(std::make_unique<Module>(module_file(options.module_dir, name), m_host.function_table()));
        m_module_names.emplace_back(name);
    }
    // Every name is checked before the first gauge is placed, so an unknown one throws with the
    // panel still empty.
    for (const std::string& name : options.placement)
        if (module_of(name).empty())
            throw ScenarioError("gauges: unknown gauge " + echoed(name) + gauge_hint(m_modules, name));

    point_sound_library(options.module_dir, options.sound_library, options.sound_root);

    m_recording.source = "live session";
    m_recording.rate_hz = options.rate_hz;
    m_recording.gauges = options.placement;
    m_recording.sound_library = options.sound_library;
    m_recording.initial = options.initial;

    // The initial inputs go in before placing, so the gauges start with them already set.
    host::apply(m_host.sim(), options.initial);
    for (const std::string& name : options.placement) m_panel.place(find_gauge(m_modules, name));
}

// The gauges must leave the panel while their modules are still loaded, because their callbacks
// are code inside those modules.
LiveSession::~LiveSession()
{
    m_panel.remove_all();
    m_modules.clear();
}

std::string LiveSession::module_of(const std::string& gauge) const
{
    for (size_t n = 0; n < m_modules.size(); ++n)
        if (m_modules[n]->find_gauge(gauge)) return m_module_names[n];
    return {};
}

void LiveSession::set(const Inputs& inputs)
{
    host::apply(m_host.sim(), inputs);
    keep(SetStep{inputs});
}

// An unplaced gauge gives false, and nothing is clicked or recorded.
bool LiveSession::click(const std::string& gauge, int32_t x, int32_t y, MouseButton button)
{
    if (!m_panel.find(gauge)) return false;
    m_panel.click(gauge, x, y, button);
    keep(ClickStep{gauge, x, y, button == MouseButton::right, 1});
    m_log.flush();  // the pages read the log as each action ends
    return true;
}

void LiveSession::mark(const std::string& label)
{
    m_log.mark(label);
    keep(MarkStep{label});
    m_log.flush();
}

void LiveSession::run_frame()
{
    m_panel.run_frame(false);
    keep(FramesStep{1});
    m_log.flush();
}

void LiveSession::apply(const SetStep& step) { set(step.inputs); }

// Stops at the first click that fails. A repeat of 3 makes three clicks, which keep joins into one
// step again.
bool LiveSession::apply(const ClickStep& step)
{
    bool placed = true;
    for (int64_t n = 0; n < step.repeat && placed; ++n)
        placed = click(step.gauge, step.x, step.y, step.right ? MouseButton::right : MouseButton::left);
    return placed;
}

void LiveSession::apply(const MarkStep& step) { mark(step.label); }

// Final for the session: keep returns at once from here on, while the actions themselves go on
// working.
void LiveSession::stop_recording()
{
    m_recording_stopped = true;
    m_recorded_bytes = 0;
    m_recording.steps.clear();
    m_recording.steps.shrink_to_fit();
}

// Only the last step is a candidate for merging, so the order of actions is kept. Sixty frames in
// a row become one step of 60, but click, frame, click stays three steps.
void LiveSession::keep(Step step)
{
    if (m_recording_stopped) return;
    auto& steps = m_recording.steps;
    if (!steps.empty()) {
        // Runs of frames, and of the same click, make one step each.
        if (auto* f = std::get_if<FramesStep>(&step); f && std::holds_alternative<FramesStep>(steps.back())) {
            std::get<FramesStep>(steps.back()).frames += f->frames;
            return;
        }
        if (auto* c = std::get_if<ClickStep>(&step)) {
            if (auto* last = std::get_if<ClickStep>(&steps.back());
                last && last->gauge == c->gauge && last->x == c->x && last->y == c->y && last->right == c->right) {
                last->repeat += c->repeat;
                return;
            }
        }
    }
    // Reached only by a step that was not merged, so a long run of frames adds nothing to the
    // estimate. The sizes are taken before the step is moved from below.
    m_recorded_bytes += sizeof(Step);
    if (const auto* m = std::get_if<MarkStep>(&step)) m_recorded_bytes += m->label.size();
    if (const auto* c = std::get_if<ClickStep>(&step)) m_recorded_bytes += c->gauge.size();
    if (const auto* s = std::get_if<SetStep>(&step)) {
        m_recorded_bytes += s->inputs.tokens.size() * 48;  // a map's node
        for (const auto& [name, value] : s->inputs.named)
            m_recorded_bytes += sizeof(value) + sizeof(name) + name.size();
    }
    steps.push_back(std::move(step));
}

}  // namespace tovrix::host
