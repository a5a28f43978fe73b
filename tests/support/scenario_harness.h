// Running scenarios from tests: in process, from fresh copies of the modules.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tovrix::test {

using Json = nlohmann::json;

// Runs a scenario given as JSON text and returns its event log, one object a line.
std::vector<Json> run(const std::string& scenario, bool trace = false);

// The events of those kinds, in order.
std::vector<Json> only(const std::vector<Json>& events, std::initializer_list<const char*> kinds);

// The sound and key events (play, stop, terminate, key, library) and marks: what
// case tables compare (tests/support/case_table.h).
std::vector<Json> audible(const std::vector<Json>& events);

// The trace line of a gauge in a frame; null JSON when missing.
Json gauge_at(const std::vector<Json>& events, int64_t frame, const std::string& gauge);

// Element `index` of a traced gauge line.
Json element(const Json& gauge_line, int index);

// The named-variable values traced after a frame.
Json named_at(const std::vector<Json>& events, int64_t frame);

}  // namespace tovrix::test
