#include "report/snapshot_picture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>

#include "display/art.h"
#include "display/panel_config.h"
#include "display/snapshot.h"
#include "formats/input_file.h"
#include "formats/output_file.h"
#include "render/cairo_painter.h"

namespace tovrix::app {

namespace {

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

// "all", in any letter case: --window's word for every window.
bool every_window(const std::string& which)
{
    return which.size() == 3 && std::equal(which.begin(), which.end(), "all", [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

}  // namespace

void write_snapshot_picture(const host::Scenario& scenario, const SnapshotPicture& picture, host::RunReport* report)
{
    std::optional<host::PanelConfig> panel;
    if (!picture.panel.empty()) panel = host::load_panel_config(picture.panel);
    const std::filesystem::path art_dir =
        picture.art_dir.empty() ? host::default_art_dir() : std::filesystem::path(picture.art_dir);
    host::Art art(host::art_folder(art_dir), host::face_folder(art_dir));
    host::SnapshotOptions options{picture.module_dir, {}, {}, picture.night};
    // The first window (the main panel) unless asked for another, or for
    // every window as a sheet.
    if (panel && every_window(picture.window))
        options.sheet = true;
    else if (panel)
        options.window = picture.window.empty() ? 0 : host::find_window(*panel, picture.window);
    if (picture.by_frame)
        options.frame = picture.frame;
    else
        options.mark = picture.mark;
    options.report = report;
    host::DisplayList list = panel ? host::snapshot_panel(scenario, *panel, art, options)
                                   : host::snapshot_gauge(scenario, picture.gauge, art, options);
    // Refused before any drawing: the layout checks the panel's own size.
    if (const host::PictureSize size = host::picture_size(list.width, list.height, picture.scale);
        !host::picture_fits(size) && size.width >= 1.0 && size.height >= 1.0) {
        if (picture.scale == 1.0 && !panel)
            throw host::InputError("gauge " + host::echoed(picture.gauge) + ": its picture is " +
                                   host::picture_size_problem(size));
        throw host::InputError("--scale " + scale_text(picture.scale) + ": the picture would be " +
                               host::picture_size_problem(size) + largest_scale_hint(list));
    }
    tovrix::render::CairoPainter painter(art);
    // Under a temporary name, in place once written whole.
    host::PendingOutput png(picture.out);
    try {
        painter.write_png(list, picture.scale, png.temporary());
    } catch (const tovrix::render::RenderError& e) {
        throw tovrix::render::RenderError(png.about_target(e.what()));
    }
    png.commit();
}

}  // namespace tovrix::app
