#include "bench/live_session.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "sim/overloaded.h"
#include "sim/runner.h"

namespace tovrix::host {

// The same order of loading, checking and placing as run_scenario, so that a
// recording replays to the same event log.
LiveSession::LiveSession(const LiveOptions& options) : m_log(options.events), m_host(m_log), m_panel(m_host)
{
    m_log.set_listener(options.listener);
    for (const char* name : module_names) {
        m_modules.push_back(std::make_unique<Module>(module_file(options.module_dir, name), m_host.function_table()));
        m_module_names.emplace_back(name);
    }
    for (const std::string& name : options.placement)
        if (module_of(name).empty())
            throw ScenarioError("gauges: unknown gauge " + echoed(name) + gauge_hint(m_modules, name));

    point_sound_library(options.module_dir, options.sound_library, options.sound_root);

    m_recording.source = "live session";
    m_recording.rate_hz = options.rate_hz;
    m_recording.gauges = options.placement;
    m_recording.sound_library = options.sound_library;
    m_recording.initial = options.initial;

    apply(m_host.sim(), options.initial);
    for (const std::string& name : options.placement) m_panel.place(find_gauge(m_modules, name));
}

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
    apply(m_host.sim(), inputs);
    keep(SetStep{inputs});
}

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

void LiveSession::keep(Step step)
{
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
    steps.push_back(std::move(step));
}

namespace {

using json = nlohmann::ordered_json;

json value_json(double v)
{
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    return v;
}

json inputs_json(const Inputs& inputs)
{
    json out = json::object();
    if (!inputs.tokens.empty()) {
        json tokens = json::object();
        for (const auto& [id, value] : inputs.tokens) tokens[std::to_string(id)] = value_json(value);
        out["tokens"] = std::move(tokens);
    }
    if (!inputs.named.empty()) {
        json named = json::object();
        for (const auto& [name, value] : inputs.named) named[name] = value_json(value);
        out["named"] = std::move(named);
    }
    return out;
}

}  // namespace

std::string write_scenario(const Scenario& scenario)
{
    json top = json::object();
    top["rate_hz"] = scenario.rate_hz;
    if (scenario.gauges) top["gauges"] = *scenario.gauges;
    top["sound_library"] = scenario.sound_library;
    json initial = inputs_json(scenario.initial);
    if (initial.contains("tokens")) top["tokens"] = initial["tokens"];
    if (initial.contains("named")) top["named"] = initial["named"];
    std::string text = top.dump(2);
    text.erase(text.size() - 2);  // reopen the object for the steps
    text += ",\n  \"steps\": [";
    bool first = true;
    for (const Step& step : scenario.steps) {
        json s = std::visit(Overloaded{
                                [](const FramesStep& f) {
                                    return json{{"frames", f.frames}};
                                },
                                [](const SetStep& f) {
                                    return json{{"set", inputs_json(f.inputs)}};
                                },
                                [](const RampStep& f) {
                                    return json{{"ramp", inputs_json(f.targets)}, {"frames", f.frames}};
                                },
                                [](const ClickStep& c) {
                                    return json{{"click",
                                                 {{"gauge", c.gauge},
                                                  {"x", c.x},
                                                  {"y", c.y},
                                                  {"button", c.right ? "right" : "left"},
                                                  {"repeat", c.repeat}}}};
                                },
                                [](const RemoveStep& r) {
                                    return json{{"remove", r.gauge}};
                                },
                                [](const PlaceStep& p) {
                                    return json{{"place", p.gauge}};
                                },
                                [](const MarkStep& m) {
                                    return json{{"mark", m.label}};
                                },
                            },
                            step);
        text += (first ? "\n    " : ",\n    ") + s.dump();
        first = false;
    }
    text += first ? "]\n}\n" : "\n  ]\n}\n";
    return text;
}

}  // namespace tovrix::host
