/*
 * Runs a scenario in process, catches the log it prints in a string and parses that line by line
 * into JSON objects. The other functions search such a log without changing it: some filter it by
 * kind of event, others pick out the first line that matches a frame. A search that finds nothing
 * gives null JSON, and element() accepts that null, so lookups can be chained without a test in
 * between.
 */
#include "tests/support/scenario_harness.h"

#include <sstream>

#include "sim/runner.h"

namespace tovrix::test {

std::vector<Json> run(const std::string& scenario, bool trace)
{
    std::ostringstream out;
    host::run_scenario(host::parse_scenario(scenario, "test scenario"), {TOVRIX_TEST_MODULE_DIR, &out, trace});
    std::vector<Json> events;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) events.push_back(Json::parse(line));
    return events;
}

std::vector<Json> only(const std::vector<Json>& events, std::initializer_list<const char*> kinds)
{
    std::vector<Json> out;
    // The log is the outer loop, so the result keeps the log's order whatever the order of the
    // kinds.
    for (const Json& e : events)
        for (const char* kind : kinds)
            if (e["event"] == kind) out.push_back(e);
    return out;
}

std::vector<Json> audible(const std::vector<Json>& events)
{
    return only(events, {"play", "stop", "terminate", "key", "library", "mark"});
}

Json gauge_at(const std::vector<Json>& events, int64_t frame, const std::string& gauge)
{
    // The kind is tested first because "gauge" may be read only from lines that have it: looking
    // up an absent key in a const object is not allowed.
    for (const Json& e : events)
        if (e["event"] == "gauge" && e["frame"] == frame && e["gauge"] == gauge) return e;
    return nullptr;
}

Json element(const Json& gauge_line, int index)
{
    if (gauge_line.is_null()) return nullptr;
    for (const Json& e : gauge_line["elements"])
        if (e["index"] == index) return e;
    return nullptr;
}

Json named_at(const std::vector<Json>& events, int64_t frame)
{
    for (const Json& e : events)
        if (e["event"] == "named" && e["frame"] == frame) return e["values"];
    return nullptr;
}

}  // namespace tovrix::test
