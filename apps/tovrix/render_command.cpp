// tovrix render: a gauge or a panel drawn as PNG at a frame or a mark.
#include <memory>

#include "apps/tovrix/command.h"
#include "profile/flight_file.h"
#include "report/snapshot_picture.h"

namespace tovrix::cli {

namespace {

// Adds the render subcommand and carries it out. Parsing fills one shared RenderArgs, whose
// picture member is also the request handed to the drawing code. The returned Command pairs the
// subcommand with a function that flies the scenario and writes the PNG; it has to run after
// parsing, because it reads the parsed values and whether --frame was given.
struct RenderArgs {
    std::string scenario;
    app::SnapshotPicture picture;
};

int render(const RenderArgs& a, bool by_frame, const std::string& module_dir)
{
    host::Scenario scenario = app::load_flight(a.scenario);
    const std::vector<host::GaugeNeed> needs = placement_needs();
    // A copy, because the parsed arguments are const here and two more fields still have to be
    // set.
    app::SnapshotPicture picture = a.picture;
    picture.by_frame = by_frame;
    picture.module_dir = modules_or_default(module_dir);
    // Declared outside the try so that the handler can still warn from whatever was recorded
    // before a failure; the bare throw then passes the original exception on.
    host::RunReport report;
    try {
        app::write_snapshot_picture(scenario, picture, &report);
    } catch (...) {
        warn_of_placement(a.scenario, report, needs);
        throw;
    }
    warn_of_placement(a.scenario, report, needs);
    return 0;
}

}  // namespace

Command render_command(CLI::App& app, const std::string& module_dir)
{
    auto a = std::make_shared<RenderArgs>();
    auto* cmd = app.add_subcommand("render", "Fly a scenario to a frame or a mark and draw a gauge or a panel as PNG");
    cmd->add_option("scenario", a->scenario, "Scenario or flight profile file (JSON)")->required();
    auto* gauge = cmd->add_option("--gauge", a->picture.gauge, "Draw this gauge at its own size");
    auto* panel = cmd->add_option("--panel", a->picture.panel, "Draw the gauges this panel file places");
    gauge->excludes(panel);
    cmd->add_option(
           "--window",
           a->picture.window,
           "With --panel: draw this window (default: the first): its number (0 for [Window00]), section name or "
           "title; all: every window, each under its title")
        ->needs(panel);
    auto* frame =
        cmd->add_option("--frame", a->picture.frame, "Draw after this frame (from 1)")->check(CLI::PositiveNumber);
    auto* mark = cmd->add_option(
        "--mark",
        a->picture.mark,
        "Draw at the first mark of this label, at its picture's moment (once settled, or as the mark states)");
    frame->excludes(mark);
    cmd->add_option("--out", a->picture.out, "PNG file to write")->required();
    cmd->add_flag("--night",
                  a->picture.night,
                  "Dim everything but the bright elements (and the luminous ones while the panel's lights are on)");
    cmd->add_option("--scale", a->picture.scale, "Picture size as a multiple of the panel's pixels")
        ->capture_default_str()
        ->check(CLI::Range(0.05, 8.0));
    cmd->add_option("--art",
                    a->picture.art_dir,
                    "Folder of the generated bitmaps (default: $TOVRIX_ART_DIR, else ../art beside the program)");
    // excludes() rules out giving both options of a pair; this callback rejects giving neither,
    // which CLI11 can only tell after parsing.
    cmd->callback([gauge, panel, frame, mark] {
        if (!*gauge && !*panel) throw CLI::RequiredError("--gauge or --panel");
        if (!*frame && !*mark) throw CLI::RequiredError("--frame or --mark");
    });
    // The captured pointer keeps the option targets alive past this call. module_dir is held by
    // reference and read when the command runs, so the caller's string must outlive the Command.
    return {cmd, [a, frame, &module_dir] { return render(*a, bool(*frame), module_dir); }};
}

}  // namespace tovrix::cli
