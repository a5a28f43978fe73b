#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "formats/input_file.h"

namespace tovrix::host {

// A scenario that cannot be run: the message names the file, the place and
// what is wrong, in one line.
class ScenarioError : public InputError {
public:
    using InputError::InputError;
};

// The bounds of a scenario (docs/scenario-format.md).
inline constexpr double min_rate_hz = 1;  // frames per simulated second
inline constexpr double max_rate_hz = 1000;
inline constexpr double longest_run_seconds = 7 * 24 * 3600.0;  // a simulated week
inline constexpr int64_t most_clicks = 10'000'000;              // in one run, repeats counted
inline constexpr size_t max_nesting = 64;                       // JSON arrays and objects inside each other

// Inputs a step sets or ramps; named variables keep the order they are given.
struct Inputs {
    std::map<int32_t, double> tokens;
    std::vector<std::pair<std::string, double>> named;
};

struct FramesStep {
    int64_t frames;
};
struct SetStep {
    Inputs inputs;
};
struct RampStep {
    Inputs targets;
    int64_t frames;
};
struct ClickStep {
    std::string gauge;
    int32_t x;
    int32_t y;
    bool right;
    int64_t repeat;
};
struct RemoveStep {
    std::string gauge;
};
struct PlaceStep {
    std::string gauge;
};
struct MarkStep {
    std::string label;
    // When the main job and `render --mark` picture the mark: this many
    // seconds of flight after it (0: the panel as it stands at the mark);
    // none: once the instruments have settled within its phase.
    std::optional<double> picture_after_seconds{};
};

using Step = std::variant<FramesStep, SetStep, RampStep, ClickStep, RemoveStep, PlaceStep, MarkStep>;

struct Scenario {
    std::string source;  // file name, for messages
    double rate_hz = 18.0;
    std::optional<std::vector<std::string>> gauges;  // default: every gauge of both modules
    bool sound_library = true;
    Inputs initial;
    std::vector<Step> steps;
    // Where each step comes from, for messages, when the scenario was made
    // from another file ('phase 4 "seat belt sign on"' of a flight profile);
    // none: "step N".
    std::vector<std::string> step_places{};
};

// Parses and checks the form and the bounds of a scenario (everything but
// gauge names, which need the modules).
Scenario parse_scenario(const std::string& text, const std::string& source);
// One step as a scenario's "steps" list holds it ({"click": {...}}), checked
// as parse_scenario checks each; `where` places it in the messages
// ("SOURCE: step 3: ...").
Step parse_step(const nlohmann::ordered_json& step, const std::string& source, const std::string& where);
// The file must be a regular file of at most scenario_file_limit bytes.
Scenario load_scenario(const std::filesystem::path& file);

// How many frames the scenario runs.
int64_t frame_count(const Scenario& scenario);

// The frames of flight a mark's stated picture moment lies after the mark:
// its seconds at the scenario's rate, rounded.
int64_t picture_frames(double seconds, double rate_hz);

}  // namespace tovrix::host
