#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace tovrix::host {

// A scenario that cannot be run: the message names the file, the place and
// what is wrong, in one line.
class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Inputs a step sets or ramps; named variables keep the order they are given.
struct Inputs {
    std::map<int32_t, double> tokens;
    std::vector<std::pair<std::string, double>> named;
};

struct FramesStep { int64_t frames; };
struct SetStep { Inputs inputs; };
struct RampStep { Inputs targets; int64_t frames; };
struct ClickStep {
    std::string gauge;
    int32_t x;
    int32_t y;
    bool right;
    int64_t repeat;
};
struct RemoveStep { std::string gauge; };
struct PlaceStep { std::string gauge; };
struct MarkStep { std::string label; };

using Step = std::variant<FramesStep, SetStep, RampStep, ClickStep, RemoveStep, PlaceStep, MarkStep>;

struct Scenario {
    std::string source;                     // file name, for messages
    double rate_hz = 18.0;
    std::optional<std::vector<std::string>> gauges;  // default: every gauge of both modules
    bool sound_library = true;
    Inputs initial;
    std::vector<Step> steps;
};

// Parses and checks the form of a scenario (everything but gauge names,
// which need the modules).
Scenario parse_scenario(const std::string& text, const std::string& source);
Scenario load_scenario(const std::filesystem::path& file);

// How many frames the scenario runs.
int64_t frame_count(const Scenario& scenario);

}  // namespace tovrix::host
