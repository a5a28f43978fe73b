// tovrix render: a gauge or a panel drawn as PNG at a frame or a mark.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "apps/tovrix/command.h"
#include "profile/flight_file.h"
#include "display/art.h"
#include "display/panel_config.h"
#include "display/snapshot.h"
#include "formats/input_file.h"
#include "formats/output_file.h"
#include "render/cairo_painter.h"

namespace tovrix::cli {

namespace {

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
    host::DisplayList list = panel ? host::snapshot_panel(scenario, *panel, art, options)
                                   : host::snapshot_gauge(scenario, a.gauge, art, options);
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
        throw tovrix::render::RenderError(png.about_target(e.what()));
    }
    png.commit();
    return 0;
}

}  // namespace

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
    cmd->add_flag("--night", a->night, "Dim everything but the bright elements");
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

}  // namespace tovrix::cli
