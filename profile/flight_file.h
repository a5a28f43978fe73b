// A flight as the command line takes it: a scenario, or a flight profile
// flown as the scenario it converts to.
#pragma once

#include <filesystem>
#include <string>

#include "sim/scenario.h"

namespace tovrix::app {

// The scenario in `file`: read as it is, or converted from the flight
// profile it holds (profile/flight_profile.h says how the two are told
// apart). InputError naming the file for a file that is neither, or whose
// profile or scenario is bad.
host::Scenario load_flight(const std::filesystem::path& file);

// The same of a file's text, `source` naming it in the messages.
host::Scenario parse_flight(std::string text, const std::string& source);

// The scenario text a flight profile file converts to, checked as a
// scenario. InputError for a file that is not a profile; for one that is
// not JSON, the scenario reader's, as run gives it (its line and column).
std::string convert_profile(const std::filesystem::path& file);

}  // namespace tovrix::app
