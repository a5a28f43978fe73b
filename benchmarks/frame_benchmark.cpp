// One frame of the whole panel, logic only: every gauge of both modules
// placed, the aircraft as the default flight sets it before its first step,
// GaugeSound bound and reporting, the event log formatted and dropped; no
// drawing. Beside it the floor: a frame of the same host with no gauge placed.
//
//   build/bin/frame_benchmark
//
// Instruction counts of the same frame, split by part: scripts/frame-cost.sh.
// docs/figures.md keeps the figures.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "gaugesound_sink.h"
#include "sim/module.h"
#include "sim/os.h"
#include "sim/panel.h"
#include "sim/runner.h"
#include "sim/scenario.h"

namespace {

namespace host = tovrix::host;

struct PanelInFlight {
    host::EventLog log{nullptr};
    host::Host h{log};
    std::vector<std::unique_ptr<host::Module>> modules;
    host::Panel panel{h};

    explicit PanelInFlight(bool place_gauges)
    {
        const auto module_dir = host::default_module_dir();
        for (const char* name : host::module_names)
            modules.push_back(std::make_unique<host::Module>(host::module_file(module_dir, name), h.function_table()));
        host::os::set_library_search(module_dir);
        host::os::set_environment(GAUGESOUND_ROOT_VARIABLE, host::default_sound_root().string());
        const host::Scenario flight = host::load_scenario(host::os::program_folder().parent_path() / "share" /
                                                          "tovrix" / "scenarios" / "default_flight.json");
        for (const auto& [id, value] : flight.initial.tokens) h.sim().set_token(id, value);
        for (const auto& [name, value] : flight.initial.named) h.sim().set_named(name, value);
        if (place_gauges)
            for (const auto& m : modules)
                for (GAUGEHDR* g : m->gauges()) panel.place(g);
    }
    ~PanelInFlight() { panel.remove_all(); }
};

void WholePanelFrame(benchmark::State& state)
{
    PanelInFlight flight(true);
    for (auto _ : state) flight.panel.run_frame(false);
    state.counters["gauges"] = static_cast<double>(flight.panel.instances().size());
}
BENCHMARK(WholePanelFrame);

void EmptyPanelFrame(benchmark::State& state)
{
    PanelInFlight flight(false);
    for (auto _ : state) flight.panel.run_frame(false);
}
BENCHMARK(EmptyPanelFrame);

}  // namespace

BENCHMARK_MAIN();
