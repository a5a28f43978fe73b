// tovrix list: every gauge of both modules.
#include <iostream>

#include "apps/tovrix/command.h"
#include "sim/event_log.h"
#include "sim/host.h"
#include "sim/module.h"
#include "sim/runner.h"

namespace tovrix::cli {

namespace {

// Loads the modules one after another and prints their gauges as MODULE!GAUGE. Each is given the
// function table of one host, which is declared before the loop and so outlives them.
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

Command list_command(CLI::App& app, const std::string& module_dir)
{
    auto* cmd = app.add_subcommand("list", "List every gauge of both modules as MODULE!GAUGE");
    // Reads module_dir when run, after parsing has filled it.
    return {cmd, [&module_dir] { return list(module_dir); }};
}

}  // namespace tovrix::cli
