// What the bench's playback controls show of a scenario before it is flown:
// its length, its marks (where a seek can go) and the course of the
// quantities the timeline strip draws, followed from its steps alone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/scenario.h"

namespace tovrix::app {

struct PlaybackMark {
    int64_t frame;  // frames flown before it
    size_t step;    // its index among the scenario's steps
    std::string label;
};

std::vector<PlaybackMark> playback_marks(const host::Scenario& scenario);

// name, rate_hz, frames, marks, and `series`: the timeline's tokens (radio
// altitude, vertical speed, airspeed, engine 1 N1) every `every` frames,
// as the scenario's sets and ramps drive them.
nlohmann::json playback_json(const host::Scenario& scenario, const std::string& name);

// The bundled scenarios' file names in `dir`, the default flight first.
std::vector<std::string> bundled_scenarios(const std::filesystem::path& dir);

}  // namespace tovrix::app
