/*
 * Turns a scenario into JSON text, partly through the JSON library and partly by hand:
 * write_scenario dumps the settings as an indented object, cuts its end off and appends the steps,
 * one compact line each from write_step. Input values on both paths go through inputs_json and
 * value_json. The ordered JSON type keeps keys as inserted, so the order of the assignments is the
 * order in the text.
 */
#include "bench/recording.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "sim/overloaded.h"

namespace tovrix::host {

namespace {

using json = nlohmann::ordered_json;

json value_json(double v)
{
    // JSON has no number for these, and the library would write null, losing which one it was;
    // hence strings.
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    return v;
}

json inputs_json(const Inputs& inputs)
{
    json out = json::object();
    // An empty map leaves its key out, so a set of nothing is written as {}.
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
    // An unset list is left out, while a list that is set but empty is written as [], so the two
    // stay apart.
    if (scenario.gauges) top["gauges"] = *scenario.gauges;
    top["sound_library"] = scenario.sound_library;
    json initial = inputs_json(scenario.initial);
    if (initial.contains("tokens")) top["tokens"] = initial["tokens"];
    if (initial.contains("named")) top["named"] = initial["named"];
    std::string text = top.dump(2);
    // Drops the closing newline and brace, the last two characters of an indented dump. This
    // relies on the object having members, which rate_hz ensures: an empty one would be dumped as
    // {} and lose both braces.
    text.erase(text.size() - 2);  // reopen the object for the steps
    text += ",\n  \"steps\": [";
    bool first = true;
    for (const Step& step : scenario.steps) {
        text += (first ? "\n    " : ",\n    ") + write_step(step);
        first = false;
    }
    // `first` is still true when there were no steps, and the array then closes on its own line as
    // [].
    text += first ? "]\n}\n" : "\n  ]\n}\n";
    return text;
}

std::string write_step(const Step& step)
{
    // There is no catch-all case, so a new kind of step does not compile until it is given its
    // JSON here.
    json s = std::visit(Overloaded{
                            [](const FramesStep& f) {
                                // The doubled braces make an object of one pair; a single pair of
                                // braces would make an array of two values.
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
                                json mark{{"mark", m.label}};
                                if (m.picture_after_seconds) mark["picture_after_seconds"] = *m.picture_after_seconds;
                                return mark;
                            },
                        },
                        step);
    // Without an indent the dump has no line breaks, and one inside a label is escaped, so a step
    // stays on one line.
    return s.dump();
}

}  // namespace tovrix::host
