#include "tests/support/scenario_harness.h"

#include <algorithm>
#include <cmath>
#include <fstream>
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

std::vector<std::filesystem::path> case_files(const std::string& folder)
{
    std::vector<std::filesystem::path> files;
    std::filesystem::path dir = std::filesystem::path(TOVRIX_TEST_SOURCE_DIR) / folder;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

namespace {

// Numbers compare by value within a relative 1e-12 (768.94 matches
// 1000 * 0.76894), everything else exactly.
bool same(const Json& expected, const Json& actual)
{
    if (expected.is_number() && actual.is_number()) {
        double e = expected.get<double>(), a = actual.get<double>();
        return e == a || std::fabs(e - a) <= 1e-12 * std::max(std::fabs(e), std::fabs(a));
    }
    return expected == actual;
}

}  // namespace

std::vector<std::string> check_case(const std::filesystem::path& file)
{
    std::ifstream in(file);
    Json c = Json::parse(in);
    const Json& trace_checks = c.contains("trace") ? c["trace"] : Json::array();
    std::vector<Json> events = run(c["scenario"].dump(), !trace_checks.empty());
    std::vector<std::string> problems;

    if (c.contains("events")) {
        std::vector<Json> got;
        for (const Json& e : audible(events)) {
            bool ignored = false;
            for (const Json& kind : c.value("ignore", Json::array())) ignored = ignored || e["event"] == kind;
            if (!ignored) got.push_back(e);
        }
        const Json& want = c["events"];
        size_t n = std::max(got.size(), want.size());
        for (size_t i = 0; i < n; ++i) {
            Json g = i < got.size() ? got[i] : Json(nullptr);
            Json w = i < want.size() ? want[i] : Json(nullptr);
            if (g != w) {
                problems.push_back("event " + std::to_string(i + 1) + ": expected " + w.dump() + ", got " + g.dump());
                break;
            }
        }
    }
    for (const Json& check : trace_checks) {
        int64_t frame = check["frame"];
        if (check.contains("named")) {
            Json values = named_at(events, frame);
            for (const auto& [name, value] : check["named"].items())
                if (values.is_null() || !values.contains(name) || !same(value, values[name]))
                    problems.push_back("frame " + std::to_string(frame) + " named " + name + ": expected " + value.dump() +
                                       ", got " + (values.is_null() || !values.contains(name) ? "nothing" : values[name].dump()));
            continue;
        }
        Json e = element(gauge_at(events, frame, check["gauge"]), check["index"]);
        for (const char* field : {"value", "flags", "text", "kind"}) {
            if (!check.contains(field)) continue;
            if (e.is_null() || !e.contains(field) || !same(check[field], e[field]))
                problems.push_back("frame " + std::to_string(frame) + " " + check["gauge"].get<std::string>() + " element " +
                                   std::to_string(check["index"].get<int>()) + " " + field + ": expected " + check[field].dump() +
                                   ", got " + (e.is_null() || !e.contains(field) ? "nothing" : e[field].dump()));
        }
    }
    return problems;
}

}  // namespace tovrix::test
