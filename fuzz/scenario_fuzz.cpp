// The scenario reader: any bytes give a scenario within its bounds or a
// ScenarioError of one line; nothing else, and no crash or deep recursion.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_file.h"
#include "sim/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tovrix::host;
    try {
        const Scenario s = parse_scenario(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
        tovrix::fuzz::require(s.rate_hz >= min_rate_hz && s.rate_hz <= max_rate_hz);
        tovrix::fuzz::require(static_cast<double>(frame_count(s)) <= longest_run_seconds * s.rate_hz);
        for (const auto& [id, value] : s.initial.tokens) tovrix::fuzz::require(id > 0);
    } catch (const ScenarioError& e) {
        const std::string message = e.what();
        tovrix::fuzz::require(message.rfind("fuzz.json: ", 0) == 0 && message.find('\n') == std::string::npos);
    }
    return 0;
}
