#include "report/gallery.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "report/memory_room.h"
#include "report/picture_encoder.h"
#include "display/snapshot.h"
#include "formats/output_file.h"
#include "render/cairo_painter.h"

namespace tovrix::app {

namespace {

// On approach by day, everything powered and lit, flown long enough for
// every needle to come to rest: 150 kt (160 selected), 1000 ft/min down at
// 1206 ft, 206 ft above the field, N1 80 and 82 %, N2 90 and 91 %.
constexpr const char* gallery_state = R"({
  "rate_hz": 18,
  "tokens": {
    "61": 150, "116": 160, "65": -1300.4915, "74": 1206, "73": 367.6, "614": 62.7888,
    "624": 80, "643": 82, "625": 90, "644": 91, "128": 5100, "163": 3200,
    "10": 1, "769": 1
  },
  "named": {"XMLAltclk": 1, "XMLOVHDLTS": 1},
  "steps": [{"frames": 90}]
})";

// The contact sheet, in panel pixels before the gallery's scale.
constexpr double margin = 12;
constexpr double row_width = 2 * 1024 + 3 * margin;  // two whole-panel overlays side by side
constexpr double label_gap = 4;
constexpr double label_size = 10;      // the label's em
constexpr double label_advance = 0.6;  // of an em, each letter of a monospace font
constexpr uint32_t label_colour = 0xd8d8d8;

// A gauge-sized box that shows only its name.
host::GaugeDisplay label(const std::string& text, double x, double y, double width)
{
    host::GaugeDisplay g;
    g.gauge = text;
    g.width = static_cast<int>(std::ceil(width));
    g.height = static_cast<int>(std::ceil(label_size * 1.4));
    g.x = x;
    g.y = y;
    host::DisplayItem& item = g.items.emplace_back();
    item.kind = ELEMENT_TYPE_STRING;
    item.text = text;
    item.font = "Liberation Mono";
    item.font_size = label_size;
    item.box_width = g.width;
    item.box_height = g.height;
    item.color = label_colour;
    return g;
}

// Every gauge in rows, in module and registry order, each module from a
// new row, each gauge and its name centred in its cell, the name under it.
host::DisplayList contact_sheet(const std::vector<host::DisplayList>& gauges)
{
    host::DisplayList sheet;
    double x = margin, y = margin, row_height = 0;
    const std::string* module = nullptr;
    for (const host::DisplayList& one : gauges) {
        const host::GaugeDisplay& g = one.gauges.front();
        const std::string name = g.module + "!" + g.gauge;
        const double text = std::ceil(double(name.size()) * label_size * label_advance) + 2;
        const double cell = std::max<double>(g.width, text);
        const bool new_module = module && *module != g.module;
        if (x > margin && (new_module || x + cell + margin > row_width)) {
            x = margin;
            y += row_height + margin;
            row_height = 0;
        }
        module = &g.module;
        host::GaugeDisplay placed = g;
        placed.x = x + (cell - g.width) / 2;
        placed.y = y;
        sheet.gauges.push_back(std::move(placed));
        host::GaugeDisplay name_box = label(name, x + (cell - text) / 2, y + g.height + label_gap, text);
        row_height = std::max(row_height, g.height + label_gap + name_box.height);
        sheet.gauges.push_back(std::move(name_box));
        sheet.width = std::max(sheet.width, x + cell + margin);
        x += cell + margin;
    }
    sheet.height = y + row_height + margin;
    return sheet;
}

}  // namespace

std::string gallery_file_name(const std::string& module, const std::string& gauge)
{
    return module + "-" + gauge + ".png";
}

GallerySummary write_gallery(const GalleryJob& job)
{
    host::Art art(host::art_folder(job.art_dir));
    host::Scenario state = host::parse_scenario(gallery_state, "the gallery's state");
    host::SnapshotOptions options{job.module_dir, 90, {}, false};
    std::vector<host::DisplayList> gauges = host::snapshot_each_gauge(state, art, options);

    // A gauge whose bitmap makes too large a picture is refused before any is drawn.
    const host::DisplayList sheet = contact_sheet(gauges);
    for (const host::DisplayList& one : gauges)
        if (const host::PictureSize size = host::picture_size(one.width, one.height, gallery_scale);
            !host::picture_fits(size) && size.width >= 1.0 && size.height >= 1.0)
            throw host::InputError(job.art_dir.string() + ": " + one.gauges.front().module + "!" +
                                   host::one_line(one.gauges.front().gauge, 60) + " at the gallery's scale would be " +
                                   host::picture_size_problem(size));
    if (const host::PictureSize size = host::picture_size(sheet.width, sheet.height, gallery_scale);
        !host::picture_fits(size))
        throw host::InputError(job.art_dir.string() + ": the contact sheet of its gauges would be " +
                               host::picture_size_problem(size));

    std::error_code ec;
    std::filesystem::create_directories(job.out_dir, ec);
    if (ec) throw std::runtime_error(job.out_dir.string() + ": cannot be created: " + ec.message());

    // Painted here, encoded beside; every file in place once all are written.
    render::CairoPainter painter(art);
    std::vector<std::unique_ptr<host::PendingOutput>> outputs;
    try {
        PictureEncoder encoder(
            workers_for(default_picture_workers(),
                        memory_room(),
                        picture_worker_need(sheet.width * gallery_scale, sheet.height * gallery_scale)));
        auto paint = [&](const host::DisplayList& list, const std::string& name) {
            auto& out = outputs.emplace_back(std::make_unique<host::PendingOutput>(job.out_dir / name));
            encoder.encode(painter.draw(list, gallery_scale, out->target()), out->temporary());
        };
        for (const host::DisplayList& one : gauges)
            paint(one, gallery_file_name(one.gauges.front().module, one.gauges.front().gauge));
        paint(sheet, "gallery.png");
        encoder.finish();
    } catch (const render::RenderError& e) {
        // Named by the file the user asked for, not its temporary name.
        std::string message = e.what();
        for (const auto& out : outputs) message = out->about_target(std::move(message));
        throw render::RenderError(message);
    }
    for (const auto& out : outputs) out->commit();
    return {gauges.size(), job.out_dir / "gallery.png"};
}

}  // namespace tovrix::app
