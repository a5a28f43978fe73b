// The live session's frame against the runner's: the same 26 gauges, the
// same event log formatting (written nowhere), frame after frame. The bench
// server's step is the live session's; this shows it costs what a run's
// frame costs (docs/serve.md).
#include <benchmark/benchmark.h>

#include <ostream>
#include <string>

#include "bench/live_session.h"
#include "sim/runner.h"

namespace host = tovrix::host;

namespace {

constexpr int64_t frames = 1800;  // 100 s of flight

std::vector<std::string> every_gauge()
{
    host::EventLog log(nullptr);
    host::Host h(log);
    std::vector<std::string> names;
    for (const char* name : host::module_names) {
        host::Module m(host::module_file(host::default_module_dir(), name), h.function_table());
        for (GAUGEHDR* g : m.gauges()) names.emplace_back(g->gauge_name);
    }
    return names;
}

// Descending at 720 ft/min through 1000 ft, engines at 60 %.
const char* const flying_tokens =
    R"("tokens": {"614": 300, "74": 2000, "556": -12, "65": -900, "61": 180, "624": 60, "643": 60})";

void RunnerFrames(benchmark::State& state)
{
    // Every gauge of both modules, the default placement.
    host::Scenario s = host::parse_scenario(
        std::string("{") + flying_tokens + R"(, "steps": [{"frames": )" + std::to_string(frames) + "}]}", "benchmark");
    std::ostream nowhere(nullptr);
    for (auto _ : state) {
        host::RunOptions options{host::default_module_dir(), &nowhere, false};
        host::run_scenario(s, options);
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

void LiveSessionFrames(benchmark::State& state)
{
    const host::Inputs flying = host::parse_scenario(std::string("{") + flying_tokens + "}", "benchmark").initial;
    std::ostream nowhere(nullptr);
    for (auto _ : state) {
        host::LiveOptions options{host::default_module_dir(), {}, every_gauge(), flying};
        options.events = &nowhere;
        host::LiveSession session(options);
        for (int64_t n = 0; n < frames; ++n) session.run_frame();
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

}  // namespace

BENCHMARK(RunnerFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(LiveSessionFrames)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
