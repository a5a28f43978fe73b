// tovrix run: flies a scenario (without one, the default flight) and writes
// what it did.
#include <iostream>
#include <memory>
#include <vector>

#include "apps/tovrix/command.h"
#if TOVRIX_WITH_MAIN_JOB
#include "report/flight_job.h"
#include "report/flight_messages.h"
#endif
#include "profile/flight_file.h"
#include "formats/input_file.h"
#include "sim/runner.h"
#include "sim/scenario.h"

namespace tovrix::cli {

namespace {

struct RunArguments {
    std::string scenario_file;  // empty: the default flight
    std::string events_file;    // empty: none asked for; "-": standard output
    std::string audio_file;
    std::string out_dir;
    std::string sound_root;
    std::string panel_file;  // empty: the bundled panel
    std::vector<std::string> extra_modules;
    bool trace = false;
    bool quiet = false;
};

// The placement warnings, and the warning of the scenario's inputs no gauge
// read, unless asked to be quiet.
void warn_of_unread_inputs(const RunArguments& a,
                           const std::string& file,
                           const host::RunReport& report,
                           const std::vector<host::GaugeNeed>& needs)
{
    warn_of_placement(file, report, needs);
    if (a.quiet) return;
    const std::string warning = host::unread_inputs_warning(report);
    if (!warning.empty())
        std::cerr << "tovrix: warning: " << host::one_line(std::filesystem::path(file).filename().string(), 200) << ": "
                  << warning << " (--quiet: no such warning)\n";
}

#if TOVRIX_WITH_MAIN_JOB
// Flies the scenario (the default flight without one) and writes what it
// did: the event log and the track where asked, the rest of the report into
// the output folder, if any, and the table of aural events on standard
// output unless the event log goes there.
int fly(const RunArguments& a, const std::string& module_dir)
{
    const bool report = a.scenario_file.empty() || !a.out_dir.empty();
    std::string file = a.scenario_file.empty() ? app::default_flight_file().string() : a.scenario_file;
    host::Scenario scenario = app::load_flight(file);
    const std::vector<host::GaugeNeed> needs = placement_needs();
    app::FlightJob job{
        report ? (a.out_dir.empty() ? "out" : a.out_dir) : "", modules_or_default(module_dir), a.sound_root, a.trace};
    job.progress = report;
    if (report) job.panel_file = a.panel_file.empty() ? app::default_panel_file() : std::filesystem::path(a.panel_file);
    // The trace is in the event log: without a place for it, on standard output.
    job.events_file = a.events_file.empty() && a.trace && !report ? "-" : a.events_file;
    job.audio_file = a.audio_file;
    // The table goes to standard output unless the event log goes there.
    job.table = job.events_file != "-";
    job.extra_modules.assign(a.extra_modules.begin(), a.extra_modules.end());
    app::FlightSummary flown = app::fly(scenario, job, std::cout);

    const std::string track =
        a.audio_file.empty() ? (report ? (job.out_dir / "cockpit.wav").filename().string() : "") : a.audio_file;
    for (const std::string& line : app::silent_sound_warnings(flown, job, track))
        std::cerr << "tovrix: " << line << '\n';
    warn_of_unread_inputs(a, file, flown.inputs, needs);
    if (report) std::cerr << "tovrix: " << app::written_line(file, flown, job) << '\n';
    return 0;
}
#endif

// Flies the scenario and writes its event log (standard output unless
// --events names a file).
int run(const RunArguments& a, const std::string& module_dir)
{
#if TOVRIX_WITH_MAIN_JOB
    return fly(a, module_dir);
#else
    host::Scenario scenario = tovrix::app::load_flight(a.scenario_file);
    const std::vector<host::GaugeNeed> needs = placement_needs();
    host::RunOptions options{modules_or_default(module_dir), nullptr, a.trace};
    options.sound_root = a.sound_root;
    options.extra_modules.assign(a.extra_modules.begin(), a.extra_modules.end());
    host::RunReport report =
        host::run_into_event_log(scenario, options, a.events_file.empty() ? "-" : a.events_file, std::cout);
    warn_of_unread_inputs(a, a.scenario_file, report, needs);
    return 0;
#endif
}

}  // namespace

Command run_command(CLI::App& app, const std::string& module_dir)
{
    auto a = std::make_shared<RunArguments>();
#if TOVRIX_WITH_MAIN_JOB
    auto* cmd = app.add_subcommand("run",
                                   "Run a scenario and print the table of the sounds heard (or write its event log); "
                                   "without a scenario, fly the default flight and report it");
    cmd->add_option(
        "scenario", a->scenario_file, "Scenario or flight profile file (JSON); without it, the bundled default flight");
    cmd->add_option("--events", a->events_file, "Write the event log into this file, or onto standard output with -");
#else
    auto* cmd = app.add_subcommand("run", "Run a scenario and write its event log");
    cmd->add_option("scenario", a->scenario_file, "Scenario or flight profile file (JSON)")->required();
    cmd->add_option("--events", a->events_file, "Event log file, or - for standard output (the default)");
#endif
    Command command{cmd, [a, &module_dir] { return run(*a, module_dir); }};
#if TOVRIX_WITH_MAIN_JOB
    cmd->add_option("--audio", a->audio_file, "Also mix the cockpit's audio track into this WAV file");
    auto* out = cmd->add_option("--out",
                                a->out_dir,
                                "Write events.jsonl, cockpit.wav, timeline.svg and pictures/ into this folder (but "
                                "what --events and --audio place elsewhere) and print the aural events (default for "
                                "the default flight: out)");
    auto* panel = cmd->add_option("--panel",
                                  a->panel_file,
                                  "With --out: draw the panel at every mark as this panel file lays it out "
                                  "(default: the bundled panels/panel.cfg)");
    command.check = [a, out, panel] {
        if (!a->scenario_file.empty() && panel->count() && !out->count())
            throw CLI::ValidationError("--panel", "the pictures it lays out go into --out DIR; add --out");
    };
#endif
    cmd->add_option("--sounds",
                    a->sound_root,
                    "Sound root, the folder holding sound/TOVRIX/ (default: $TOVRIX_SOUND_ROOT, else ../share/tovrix "
                    "beside tovrix)");
    cmd->add_option("--module",
                    a->extra_modules,
                    "Also load this gauge module (a .gau, or .so here; repeatable): its gauges are placed like ours");
#if TOVRIX_WITH_MAIN_JOB
    cmd->add_flag("--trace",
                  a->trace,
                  "Also log named variables and every gauge's elements after each frame (the event log then goes "
                  "onto standard output unless --events or --out place it)");
#else
    cmd->add_flag("--trace", a->trace, "Also log named variables and every gauge's elements after each frame");
#endif
    cmd->add_flag("--quiet", a->quiet, "No warning of tokens and named variables the scenario sets that no gauge read");
    return command;
}

}  // namespace tovrix::cli
