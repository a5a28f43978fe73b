// Scenario case tables: tests/*/cases/*.json, each a flight told as a list
// of named, explained checks (the format is described in docs/developing.md,
// "Case tables").
//
//   {"name": N, "why": W, "setup": {scenario keys but "steps"},
//    "cases": [{"name": N, "why": W, "steps": [...],
//               "events": [...], "ignore": [kinds], "trace": [checks]}, ...]}
//
// The cases are flown one after another as one scenario: the setup, then for
// every case a mark step labelled with its name followed by its steps (a step
// may carry a "why", taken out before it is flown). Each case checks its
// stretch of the flight: "events" is compared exactly with the audible events
// (see audible()) after its opening mark and before the next case's, less the
// kinds in "ignore"; the first case's stretch also holds what comes before
// its mark (loading and installing), the last one's what comes after its
// steps (removal and unloading). Each trace check is
// {"frame": F, "gauge": G, "index": I, and any of "value", "flags", "text", "kind"}
// or {"frame": F, "named": {NAME: VALUE...}}, numbers matching within a
// relative 1e-12, F counted from the start of the flight and within the
// case's own frames.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tovrix::test {

using Json = nlohmann::json;

// A case file that does not follow the format; the message names the file,
// the case and what is wrong.
class CaseFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Case {
    std::string name;
    std::string why;
    Json steps;  // as flown: without the steps' "why"
    std::optional<Json> events;
    std::vector<std::string> ignore;
    Json trace;               // list of checks, maybe empty
    int64_t first_frame = 0;  // frames flown before the case
    int64_t last_frame = 0;   // the case's last frame
    size_t marks = 0;         // mark steps of its own
};

struct CaseTable {
    std::string source;  // the file, as shown in messages
    std::string name;
    std::string why;
    Json setup;
    std::vector<Case> cases;
};

CaseTable parse_case_table(const std::string& text, const std::string& source);
// `shown` names the file in messages (the path itself when empty).
CaseTable load_case_table(const std::filesystem::path& file, const std::string& shown = "");

// The scenario the cases are flown as.
Json flight(const CaseTable& table);

// Flies the table (with the trace when some case checks it) and returns its
// event log.
std::vector<Json> fly(const CaseTable& table);

// What is wrong with case `index` in that log: each problem names the file,
// the case, the last mark passed and the frame, with a short diff of the
// expected and actual events; empty when the case passes.
std::vector<std::string> check_case(const CaseTable& table, size_t index, const std::vector<Json>& log);

}  // namespace tovrix::test
