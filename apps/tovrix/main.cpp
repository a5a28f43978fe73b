// tovrix: the panel host's command line. Each command's wiring is in its
// own file (NAME_command.cpp); here are the table of them, the parsing and
// how a failure ends the program.
#include <iostream>
#include <map>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "apps/tovrix/command.h"
#include "formats/cleanup.h"
#include "formats/input_file.h"
#include "sim/os.h"

namespace {

namespace host = tovrix::host;
using namespace tovrix::cli;  // the commands, their record and the exit statuses

// What to say of a command line that names no command or one there is not.
std::optional<std::string> command_problem(int argc, char** argv, const std::vector<Command>& commands)
{
    // Runs before CLI11 parses, so that a mistyped command gets an answer listing the real ones.
    // In "--modules dir fly" the folder is skipped and "fly" is reported as unknown.
    std::string names;
    for (const Command& c : commands) names += (names.empty() ? "" : ", ") + c.cli->get_name();
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--modules") {
            // With no folder after it, this ends the loop and the answer is that a command is
            // needed.
            ++i;  // its folder
            continue;
        }
        // From here CLI11 decides; returning nothing means no complaint.
        if (word.starts_with("-")) return std::nullopt;  // --help, --version, --modules=DIR: CLI11's
        for (const Command& c : commands)
            if (word == c.cli->get_name()) return std::nullopt;
        return "unknown command " + host::echoed(word) + "; the commands are " + names + " (tovrix --help says more)";
    }
    return "a command is needed: " + names + " (tovrix --help says more)";
}

// What the command given was doing, for a line saying it ran out of memory.
std::string doing(const CLI::App& app)
{
    static const std::map<std::string, std::string> commands{
        {"run", "flying the scenario"},
        {"list", "listing the gauges"},
        {"render", "drawing the picture"},
        {"gallery", "drawing the gallery"},
        {"serve", "serving the bench"},
        {"convert", "converting the flight profile"},
        {"record", "recording the feed"},
    };
    for (const CLI::App* sub : app.get_subcommands())
        if (auto found = commands.find(sub->get_name()); found != commands.end()) return found->second;
    return "running";
}

}  // namespace

int main(int argc, char** argv)
{
    host::os::binary_standard_output();
    CLI::App app{"tovrix: panel host for the TOVRIX gauge modules"};
    app.set_version_flag("--version", std::string("tovrix ") + TOVRIX_VERSION);
    app.require_subcommand(1);
    std::string module_dir;
    app.add_option(
        "--modules", module_dir, "Folder holding TOVRIX, TOVRIX_PNLFLD and GaugeSound (.so; .gau and .dll on Windows)");

    std::vector<Command> commands{run_command(app, module_dir), list_command(app, module_dir)};
#if TOVRIX_WITH_RENDERER
    commands.push_back(render_command(app, module_dir));
#endif
#if TOVRIX_WITH_MAIN_JOB
    commands.push_back(gallery_command(app, module_dir));
#endif
#if TOVRIX_WITH_SERVE
    commands.push_back(serve_command(app, module_dir));
#endif
    commands.push_back(convert_command(app));
    commands.push_back(record_command(app));

    if (argc == 2 && std::string_view(argv[1]) == "help") {
        app.name("tovrix");  // not yet taken from the command line, as a parse would
        std::cout << app.help();
        return 0;
    }
    if (auto problem = command_problem(argc, argv, commands)) {
        std::cerr << "tovrix: " << *problem << '\n';
        return exit_bad_input;
    }
    try {
        app.parse(argc, argv);
        for (const Command& c : commands)
            if (*c.cli) c.check();
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        // One line, as every refusal: what is wrong, and where to read more.
        std::string command = "tovrix";
        for (const CLI::App* sub : app.get_subcommands()) command += " " + sub->get_name();
        std::cerr << "tovrix: " << host::one_line(e.what(), 2000) << " (" << command << " --help says more)\n";
        return exit_bad_input;
    }

    try {
        for (const Command& c : commands) {
            if (!*c.cli) continue;
            // An interrupted command leaves no temporary behind.
            if (!c.stops_itself) host::cleanup::catch_signals();
            return c.run();
        }
    } catch (const std::bad_alloc&) {
        std::cerr << "tovrix: out of memory while " << doing(app) << '\n';
        return 1;
    } catch (const std::exception& e) {
        // One line whatever a file name held; the messages cut what they quote.
        std::cerr << "tovrix: " << host::one_line(e.what(), 2000) << '\n';
        return bad_input(e) ? exit_bad_input : 1;
    }
    return 0;
}
