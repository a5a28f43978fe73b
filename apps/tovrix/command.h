// What tovrix's commands share: the exit status of bad input, how an error
// is told to be the user's to mend, and the record a command's wiring makes
// of itself for main.cpp's table.
#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "display/snapshot.h"
#include "formats/input_file.h"
#include "sim/runner.h"

namespace tovrix::cli {

constexpr int exit_bad_input = 2;

inline std::filesystem::path modules_or_default(const std::string& module_dir)
{
    return module_dir.empty() ? host::default_module_dir() : std::filesystem::path(module_dir);
}

// What the user can mend in the input: a scenario, a panel file, the art, the
// sound root, a folder another run writes into, or a snapshot asked for that
// the scenario does not reach.
inline bool bad_input(const std::exception& e)
{
    return dynamic_cast<const host::InputError*>(&e) || dynamic_cast<const host::SnapshotError*>(&e);
}

// The gauges' needs, for the warnings of gauges placed without one: read
// from the gauge reference the build puts in ../share/tovrix beside tovrix
// (InputError when it is malformed). Without the file, one warning says that
// no such warning can be given, and the run goes on.
inline std::vector<host::GaugeNeed> placement_needs()
{
    const std::filesystem::path reference = host::default_gauge_reference();
    std::error_code ec;
    if (!std::filesystem::exists(reference, ec)) {
        std::cerr
            << "tovrix: warning: " << host::one_line(reference.string(), 200)
            << ": no gauge reference there, so gauges placed without the gauges they read through are not warned of\n";
        return {};
    }
    return host::read_gauge_needs(reference);
}

// The warnings of elements whose header names no gauge or another gauge, and
// of gauges placed without the gauge they read through.
inline void warn_of_placement(const std::string& file,
                              const host::RunReport& report,
                              const std::vector<host::GaugeNeed>& needs)
{
    for (const std::string& line : report.header_warnings) std::cerr << "tovrix: warning: " << line << '\n';
    for (const std::string& line : host::partner_warnings(report.placed, needs))
        std::cerr << "tovrix: warning: " << host::one_line(std::filesystem::path(file).filename().string(), 200) << ": "
                  << line << '\n';
}

// A command: its options on the command line, what it does once they are
// parsed, and what it checks of them together first.
struct Command {
    CLI::App* cli;
    std::function<int()> run;
    std::function<void()> check = [] {};
    bool stops_itself = false;  // takes SIGINT and SIGTERM itself, to stop in good order
};

// Each command's wiring, in its own file (NAME_command.cpp): adds the
// command to `app`; `module_dir` is --modules, read once the line is parsed.
Command run_command(CLI::App& app, const std::string& module_dir);
Command list_command(CLI::App& app, const std::string& module_dir);
Command convert_command(CLI::App& app);
Command record_command(CLI::App& app);
#if TOVRIX_WITH_RENDERER
Command render_command(CLI::App& app, const std::string& module_dir);
#endif
#if TOVRIX_WITH_MAIN_JOB
Command gallery_command(CLI::App& app, const std::string& module_dir);
#endif
#if TOVRIX_WITH_SERVE
Command serve_command(CLI::App& app, const std::string& module_dir);
#endif

}  // namespace tovrix::cli
