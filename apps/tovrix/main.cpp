// tovrix: the panel host's command line.
#include <fstream>
#include <iostream>

#include <CLI/CLI.hpp>

#include "host/host.h"
#include "host/module.h"
#include "host/os.h"
#include "host/runner.h"
#include "host/scenario.h"

namespace {

namespace host = tovrix::host;

constexpr int exit_bad_input = 2;

std::filesystem::path modules_or_default(const std::string& module_dir)
{
    return module_dir.empty() ? host::default_module_dir() : std::filesystem::path(module_dir);
}

int run(const std::string& scenario_file, const std::string& events_file, bool trace, const std::string& module_dir)
{
    host::Scenario scenario = host::load_scenario(scenario_file);
    std::ofstream file;
    std::ostream* events = &std::cout;
    if (events_file != "-") {
        file.open(events_file, std::ios::binary | std::ios::trunc);
        if (!file) throw host::ScenarioError(events_file + ": cannot be written");
        events = &file;
    }
    host::run_scenario(scenario, {modules_or_default(module_dir), events, trace});
    events->flush();
    if (!*events) throw std::runtime_error(events_file + ": writing the event log failed");
    return 0;
}

int list(const std::string& module_dir)
{
    host::EventLog log(nullptr);
    host::Host h(log);
    for (const char* name : host::module_names) {
        host::Module module(host::module_file(modules_or_default(module_dir), name), h.function_table());
        for (GAUGEHDR* gauge : module.gauges()) std::cout << name << '!' << gauge->gauge_name << '\n';
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    host::os::binary_standard_output();
    CLI::App app{"tovrix: panel host for the TOVRIX gauge modules"};
    app.require_subcommand(1);
    std::string module_dir;
    app.add_option("--modules", module_dir, "Folder holding TOVRIX, TOVRIX_PNLFLD and GaugeSound (.so; .gau and .dll on Windows)");

    auto* run_cmd = app.add_subcommand("run", "Run a scenario and write its event log");
    std::string scenario_file;
    std::string events_file = "-";
    bool trace = false;
    run_cmd->add_option("scenario", scenario_file, "Scenario file (JSON)")->required();
    run_cmd->add_option("--events", events_file, "Event log file, or - for standard output")->capture_default_str();
    run_cmd->add_flag("--trace", trace, "Also log named variables and every gauge's elements after each frame");

    auto* list_cmd = app.add_subcommand("list", "List every gauge of both modules as MODULE!GAUGE");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : exit_bad_input;
    }

    try {
        if (*run_cmd) return run(scenario_file, events_file, trace, module_dir);
        if (*list_cmd) return list(module_dir);
    } catch (const host::ScenarioError& e) {
        std::cerr << "tovrix: " << e.what() << '\n';
        return exit_bad_input;
    } catch (const host::ModuleError& e) {
        std::cerr << "tovrix: " << e.what() << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "tovrix: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
