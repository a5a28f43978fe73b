// Reading a flight as `tovrix run` reads it, from its text: a scenario of
// 10k, 100k and 1M steps, and a flight profile of as many phases converted
// and read as the scenario it flies. The time per step (per phase) stays
// the same as the flight grows: reading is linear in its length.
//
//   build/bin/reading_benchmark
//
// docs/figures.md keeps the figures.
#include <benchmark/benchmark.h>

#include <string>

#include "profile/flight_file.h"

namespace {

// A scenario of `steps` steps, every kind but remove and place in turn.
std::string scenario(int64_t steps)
{
    std::string text = "{\"rate_hz\": 18, \"tokens\": {\"65\": 0}, \"steps\": [\n";
    for (int64_t i = 0; i < steps; ++i) {
        const std::string n = std::to_string(i);
        switch (i % 5) {
            case 0: text += R"({"mark": "step )" + n + "\"}"; break;
            case 1: text += R"({"set": {"tokens": {"65": )" + n + R"(.5}, "named": {"XMLBus": 1}}})"; break;
            case 2: text += R"({"ramp": {"tokens": {"61": )" + n + R"(}}, "frames": 2})"; break;
            case 3: text += R"({"click": {"gauge": "TOVRIXSGN", "x": 10, "y": 20, "button": "right"}})"; break;
            default: text += R"({"frames": 1})";
        }
        text += i + 1 < steps ? ",\n" : "\n";
    }
    return text + "]}\n";
}

// A profile of `phases` phases of one frame each, holds, sets, climbs and
// named variables in turn.
std::string profile(int64_t phases)
{
    std::string text = R"({"rate_hz": 2, "field_elevation_ft": 100, "initial": {"altitude_ft": 100, "gear": 1},
                           "phases": [)";
    for (int64_t i = 0; i < phases; ++i) {
        const std::string name = R"({"name": "phase )" + std::to_string(i) + R"(", "seconds": 0.5)";
        switch (i % 4) {
            case 0: text += name + "}"; break;
            case 1: text += name + R"(, "set": {"flaps": 5, "n1_pct": 60})" + "}"; break;
            case 2: text += name + R"(, "to": {"altitude_ft": )" + std::to_string(100 + i % 1000) + "}}"; break;
            default: text += name + R"(, "named": {"XMLBus": 1})" + "}";
        }
        text += i + 1 < phases ? ",\n" : "\n";
    }
    return text + "]}\n";
}

void read(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) benchmark::DoNotOptimize(tovrix::app::parse_flight(text, "flight.json"));
    state.SetComplexityN(state.range(0));
    state.counters["per_step"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

void ReadScenario(benchmark::State& state) { read(state, scenario(state.range(0))); }
BENCHMARK(ReadScenario)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();

void ReadProfile(benchmark::State& state) { read(state, profile(state.range(0))); }
BENCHMARK(ReadProfile)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
