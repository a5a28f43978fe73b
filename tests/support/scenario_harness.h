// Running scenarios from tests: in process, from fresh copies of the modules.
#pragma once

#include <filesystem>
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
// case tables compare.
std::vector<Json> audible(const std::vector<Json>& events);

// The trace line of a gauge in a frame; null JSON when missing.
Json gauge_at(const std::vector<Json>& events, int64_t frame, const std::string& gauge);

// Element `index` of a traced gauge line.
Json element(const Json& gauge_line, int index);

// The named-variable values traced after a frame.
Json named_at(const std::vector<Json>& events, int64_t frame);

// The case files of a folder under tests/ (e.g. "flight/cases").
std::vector<std::filesystem::path> case_files(const std::string& folder);

// Runs one case file: {"scenario": {...}, "events": [...], "trace": [checks]}
// and returns a description of every mismatch (empty when it passes).
// "events" is compared exactly with audible(), less the kinds listed in an
// optional "ignore" (e.g. ["stop"]); each trace check is
// {"frame": F, "gauge": G, "index": I, and any of "value", "flags", "text", "kind"}
// (numbers match within a relative 1e-12)
// or {"frame": F, "named": {NAME: VALUE...}}.
std::vector<std::string> check_case(const std::filesystem::path& file);

}  // namespace tovrix::test
