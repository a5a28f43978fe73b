// tovrix: the panel host's command line.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#if TOVRIX_WITH_MAIN_JOB
#include "report/aural_table.h"
#include "report/flight_job.h"
#include "report/gallery.h"
#endif
#if TOVRIX_WITH_SERVE
#include "bench/server.h"
#include "bench/system.h"
#endif
#include "profile/flight_file.h"
#include "display/art.h"
#include "display/panel_config.h"
#include "display/snapshot.h"
#include "formats/input_file.h"
#include "formats/output_file.h"
#include "sim/host.h"
#include "sim/module.h"
#include "sim/os.h"
#include "sim/runner.h"
#include "sim/scenario.h"
#if TOVRIX_WITH_RENDERER
#include "render/cairo_painter.h"
#endif

namespace {

namespace host = tovrix::host;
#if TOVRIX_WITH_MAIN_JOB
namespace app = tovrix::app;
#endif

constexpr int exit_bad_input = 2;

std::filesystem::path modules_or_default(const std::string& module_dir)
{
    return module_dir.empty() ? host::default_module_dir() : std::filesystem::path(module_dir);
}

// What the user can mend in the input: a scenario, a panel file, the art, the
// sound root, a folder another run writes into, or a snapshot asked for that
// the scenario does not reach.
bool bad_input(const std::exception& e)
{
    return dynamic_cast<const host::InputError*>(&e) || dynamic_cast<const host::SnapshotError*>(&e);
}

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

// The warnings of elements whose header names no gauge or another gauge, and
// of gauges placed without the gauge they read through.
void warn_of_placement(const std::string& file, const host::RunReport& report)
{
    for (const std::string& line : report.header_warnings) std::cerr << "tovrix: warning: " << line << '\n';
    for (const std::string& line : report.partner_warnings)
        std::cerr << "tovrix: warning: " << host::one_line(std::filesystem::path(file).filename().string(), 200) << ": "
                  << line << '\n';
}

// Those, and the warning of the scenario's inputs no gauge read, unless
// asked to be quiet.
void warn_of_unread_inputs(const RunArguments& a, const std::string& file, const host::RunReport& report)
{
    warn_of_placement(file, report);
    if (a.quiet) return;
    const std::string warning = host::unread_inputs_warning(report);
    if (!warning.empty())
        std::cerr << "tovrix: warning: " << host::one_line(std::filesystem::path(file).filename().string(), 200) << ": "
                  << warning << " (--quiet: no such warning)\n";
}

#if TOVRIX_WITH_MAIN_JOB
// "a, b and c"
std::string listed(const std::vector<std::string>& items)
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

// Flies the scenario (the default flight without one) and writes what it
// did: the event log and the track where asked, the rest of the report into
// the output folder, if any, and the table of aural events on standard
// output unless the event log goes there.
int fly(const RunArguments& a, const std::string& module_dir)
{
    const bool report = a.scenario_file.empty() || !a.out_dir.empty();
    std::string file = a.scenario_file.empty() ? app::default_flight_file().string() : a.scenario_file;
    host::Scenario scenario = app::load_flight(file);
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

    const bool table = job.table && job.events_file != "-";
    const std::string says = table ? "the table says why" : "the event log says why";
    const std::string track =
        a.audio_file.empty() ? (report ? (job.out_dir / "cockpit.wav").filename().string() : "") : a.audio_file;
    if (flown.refused)
        std::cerr << "tovrix: warning: " << flown.refused << " sound path" << (flown.refused == 1 ? " was" : "s were")
                  << " refused and " << (track.empty() ? "silent" : "silent in " + track) << " (" << says << ")\n";
    if (flown.unreadable && table)
        std::cerr << "tovrix: warning: " << flown.unreadable << " sound file" << (flown.unreadable == 1 ? "" : "s")
                  << " could not be read and " << (flown.unreadable == 1 ? "is" : "are")
                  << (track.empty() ? " silent" : " silent in " + track) << " (the table says why)\n";
    warn_of_unread_inputs(a, file, flown.inputs);
    if (report) {
        std::vector<std::string> written;
        for (const auto& path : flown.written) written.push_back(path.string());
        written.push_back(std::to_string(flown.pictures) + " panel pictures in " + (job.out_dir / "pictures").string());
        std::cerr << "tovrix: " << std::filesystem::path(file).filename().string() << ": "
                  << app::clock_time(flown.seconds) << " flown, " << flown.aural_events << " aural events; wrote "
                  << listed(written) << '\n';
    }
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
    // The event log goes under a temporary name and takes its place once the
    // run has succeeded.
    std::optional<host::PendingOutput> events_output;
    std::ofstream file;
    std::ostream* events = &std::cout;
    const std::string events_file = a.events_file.empty() ? "-" : a.events_file;
    if (events_file != "-") {
        events_output.emplace(events_file);
        file.open(events_output->temporary(), std::ios::binary | std::ios::trunc);
        if (!file) throw std::runtime_error(events_file + ": cannot be written");
        events = &file;
    }
    host::RunOptions options{modules_or_default(module_dir), events, a.trace};
    options.sound_root = a.sound_root;
    options.extra_modules.assign(a.extra_modules.begin(), a.extra_modules.end());
    host::RunReport report = host::run_scenario(scenario, options);
    events->flush();
    if (!*events) throw std::runtime_error(events_file + ": writing the event log failed");
    if (events_output) {
        file.close();
        if (!file) throw std::runtime_error(events_file + ": writing the event log failed");
        events_output->commit();
    }
    warn_of_unread_inputs(a, a.scenario_file, report);
    return 0;
#endif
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

#if TOVRIX_WITH_RENDERER
struct RenderArgs {
    std::string scenario;
    std::string gauge;
    std::string panel;
    std::string window;  // empty: every window
    int64_t frame = 0;
    std::string mark;
    std::string out;
    bool night = false;
    double scale = 1.0;
    std::string art_dir;
};

// A scale as the command line gives it: "8", "2.5".
std::string scale_text(double scale)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", scale);
    return text;
}

// "; --scale 2.9 is the most for this picture", where a scale in the
// command's range fits.
std::string largest_scale_hint(const host::DisplayList& list)
{
    const double side = host::largest_picture_side;
    double most = std::min({side / list.width,
                            side / list.height,
                            std::sqrt(host::largest_picture_area / (list.width * list.height)),
                            8.0});
    most = std::floor(most * 100.0) / 100.0;
    while (most >= 0.05 && !host::picture_fits(host::picture_size(list.width, list.height, most))) most -= 0.01;
    return most >= 0.05 ? "; --scale " + scale_text(most) + " is the most for this picture" : "";
}

int render(const RenderArgs& a, bool by_frame, const std::string& module_dir)
{
    host::Scenario scenario = app::load_flight(a.scenario);
    std::optional<host::PanelConfig> panel;
    if (!a.panel.empty()) panel = host::load_panel_config(a.panel);
    const std::filesystem::path art_dir =
        a.art_dir.empty() ? host::default_art_dir() : std::filesystem::path(a.art_dir);
    host::Art art(host::art_folder(art_dir), host::face_folder(art_dir));
    host::SnapshotOptions options{modules_or_default(module_dir), {}, {}, a.night};
    if (panel && !a.window.empty()) options.window = host::find_window(*panel, a.window);
    if (by_frame)
        options.frame = a.frame;
    else
        options.mark = a.mark;
    host::RunReport report;
    options.report = &report;
    host::DisplayList list = panel ? host::snapshot_panel(scenario, *panel, art, options)
                                   : host::snapshot_gauge(scenario, a.gauge, art, options);
    warn_of_placement(a.scenario, report);
    // Refused before any drawing: the layout checks the panel's own size.
    if (const host::PictureSize size = host::picture_size(list.width, list.height, a.scale);
        !host::picture_fits(size) && size.width >= 1.0 && size.height >= 1.0) {
        if (a.scale == 1.0 && !panel)
            throw host::InputError("gauge " + host::echoed(a.gauge) + ": its picture is " +
                                   host::picture_size_problem(size));
        throw host::InputError("--scale " + scale_text(a.scale) + ": the picture would be " +
                               host::picture_size_problem(size) + largest_scale_hint(list));
    }
    tovrix::render::CairoPainter painter(art);
    // Under a temporary name, in place once written whole.
    host::PendingOutput png(a.out);
    try {
        painter.write_png(list, a.scale, png.temporary());
    } catch (const tovrix::render::RenderError& e) {
        std::string message = e.what();
        const std::string temporary = png.temporary().string();
        if (auto at = message.find(temporary); at != std::string::npos) message.replace(at, temporary.size(), a.out);
        throw tovrix::render::RenderError(message);
    }
    png.commit();
    return 0;
}
#endif

// A command: its options on the command line, what it does once they are
// parsed, and what it checks of them together first.
struct Command {
    CLI::App* cli;
    std::function<int()> run;
    std::function<void()> check = [] {};
};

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

Command list_command(CLI::App& app, const std::string& module_dir)
{
    auto* cmd = app.add_subcommand("list", "List every gauge of both modules as MODULE!GAUGE");
    return {cmd, [&module_dir] { return list(module_dir); }};
}

#if TOVRIX_WITH_RENDERER
Command render_command(CLI::App& app, const std::string& module_dir)
{
    auto a = std::make_shared<RenderArgs>();
    auto* cmd = app.add_subcommand("render", "Fly a scenario to a frame or a mark and draw a gauge or a panel as PNG");
    cmd->add_option("scenario", a->scenario, "Scenario or flight profile file (JSON)")->required();
    auto* gauge = cmd->add_option("--gauge", a->gauge, "Draw this gauge at its own size");
    auto* panel = cmd->add_option("--panel", a->panel, "Draw the gauges this panel file places");
    gauge->excludes(panel);
    cmd->add_option("--window",
                    a->window,
                    "With --panel: draw only this window: its number (0 for [Window00]), section name or title")
        ->needs(panel);
    auto* frame = cmd->add_option("--frame", a->frame, "Draw after this frame (from 1)")->check(CLI::PositiveNumber);
    auto* mark = cmd->add_option("--mark", a->mark, "Draw at the first mark of this label");
    frame->excludes(mark);
    cmd->add_option("--out", a->out, "PNG file to write")->required();
    cmd->add_flag("--night",
                  a->night,
                  "Dim everything but the bright elements (and the luminous ones while the panel's lights are on)");
    cmd->add_option("--scale", a->scale, "Picture size as a multiple of the panel's pixels")
        ->capture_default_str()
        ->check(CLI::Range(0.05, 8.0));
    cmd->add_option("--art",
                    a->art_dir,
                    "Folder of the generated bitmaps (default: $TOVRIX_ART_DIR, else ../art beside the program)");
    cmd->callback([gauge, panel, frame, mark] {
        if (!*gauge && !*panel) throw CLI::RequiredError("--gauge or --panel");
        if (!*frame && !*mark) throw CLI::RequiredError("--frame or --mark");
    });
    return {cmd, [a, frame, &module_dir] { return render(*a, bool(*frame), module_dir); }};
}
#endif

#if TOVRIX_WITH_MAIN_JOB
Command gallery_command(CLI::App& app, const std::string& module_dir)
{
    auto out = std::make_shared<std::string>(), art = std::make_shared<std::string>();
    auto* cmd = app.add_subcommand("gallery", "Draw every gauge alone at 2x: one PNG each and a contact sheet");
    cmd->add_option("--out", *out, "Folder to write gallery.png and MODULE-GAUGE.png into (created if missing)")
        ->required();
    cmd->add_option("--art", *art, "Folder of the generated bitmaps (default as for render)");
    return {cmd, [out, art, &module_dir] {
                app::GallerySummary done =
                    app::write_gallery({*out,
                                        modules_or_default(module_dir),
                                        art->empty() ? host::default_art_dir() : std::filesystem::path(*art)});
                std::cerr << "tovrix: wrote " << done.sheet.string() << " and " << done.gauges
                          << " pictures of one gauge each beside it\n";
                return 0;
            }};
}
#endif

struct ConvertArguments {
    std::string profile;
    std::string out = "-";
};

// The scenario a flight profile flies, on standard output or under a
// temporary name put in place once written whole.
int convert(const ConvertArguments& a)
{
    const std::string text = tovrix::app::convert_profile(a.profile);
    if (a.out == "-") {
        std::cout << text << std::flush;
        if (!std::cout) throw std::runtime_error("writing the scenario failed");
        return 0;
    }
    host::PendingOutput output(a.out);
    std::ofstream file(output.temporary(), std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) throw std::runtime_error(a.out + ": cannot be written");
    output.commit();
    return 0;
}

Command convert_command(CLI::App& app)
{
    auto a = std::make_shared<ConvertArguments>();
    auto* cmd = app.add_subcommand("convert", "Write the scenario a flight profile flies (docs/flight-profile.md)");
    cmd->add_option("profile", a->profile, "Flight profile file (JSON)")->required();
    cmd->add_option("--out", a->out, "Scenario file to write, or - for standard output")->capture_default_str();
    return {cmd, [a] { return convert(*a); }};
}

#if TOVRIX_WITH_SERVE
struct ServeArguments {
    tovrix::app::ServeOptions options;
    std::string panel, scenario, sounds, art;
};

Command serve_command(CLI::App& app, const std::string& module_dir)
{
    auto a = std::make_shared<ServeArguments>();
    auto* cmd = app.add_subcommand("serve", "Serve the live bench: the panel in a browser, clicked, flown and heard");
    cmd->add_option("--panel", a->panel, "Panel file to lay out (default: the bundled panels/panel.cfg)");
    cmd->add_option(
        "--scenario", a->scenario, "Start from this scenario's (or flight profile's) inputs and fly its steps live");
    cmd->add_option("--port", a->options.port, "Port to listen on (0: any free port)")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    cmd->add_option("--host", a->options.host, "Address to listen on; anything but loopback is reachable by others")
        ->capture_default_str();
    cmd->add_flag("--open", a->options.open, "Open the page in the desktop's browser");
    cmd->add_option("--sounds", a->sounds, "Sound root, the folder holding sound/TOVRIX/ (default as for run)");
#ifndef _WIN32  // on Windows the bitmaps are the modules' own resources
    cmd->add_option("--art", a->art, "Folder of the generated bitmaps (default as for render)");
#endif
    return {cmd, [a, &module_dir] {
                tovrix::app::ServeOptions& o = a->options;
                o.module_dir = modules_or_default(module_dir);
                o.share_dir = tovrix::app::default_share_dir();
                o.panel_file =
                    a->panel.empty() ? o.share_dir / "panels" / "panel.cfg" : std::filesystem::path(a->panel);
                o.sound_root = a->sounds.empty() ? host::default_sound_root() : std::filesystem::path(a->sounds);
                o.art_dir = a->art.empty() ? host::default_art_dir() : std::filesystem::path(a->art);
                if (!a->scenario.empty()) o.scenario_file = a->scenario;
                return tovrix::app::serve(o, std::cout, std::cerr);
            }};
}
#endif

// What to say of a command line that names no command or one there is not.
std::optional<std::string> command_problem(int argc, char** argv, const std::vector<Command>& commands)
{
    std::string names;
    for (const Command& c : commands) names += (names.empty() ? "" : ", ") + c.cli->get_name();
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--modules") {
            ++i;  // its folder
            continue;
        }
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
        for (const Command& c : commands)
            if (*c.cli) return c.run();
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
