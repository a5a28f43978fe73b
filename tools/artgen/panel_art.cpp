/*
 * Paints a window's daylight face on a Canvas and returns it as a Picture of the window's width
 * and height. panel_face picks the flood gauges out of the window's gauge list, looks up their
 * layouts and has day_panel paint them in list order, each at its gauge's position. day_panel
 * hands the holes that carry an own name to own_plate. Lettering is recorded in the picture as it
 * is drawn, so panel_face ends by dropping the text boxes that a later panel painted over. With
 * TOVRIX_BUNDLED_PANEL defined, module_art lists the bundled panel file's faces as drawings to be
 * made on demand.
 */
#include "tools/artgen/panel_art.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "tools/artgen/art.h"
#include "tools/artgen/canvas.h"
#include "tools/artgen/drawing.h"
#include "tools/artgen/panel_layout.h"

namespace tovrix::artgen {

namespace {

constexpr Colour day_paint = paint::panel;
constexpr Colour rim{0.40, 0.415, 0.43};
constexpr Colour well{0.085, 0.09, 0.095};  // never pure black: that would be see-through
constexpr Colour plate{0.19, 0.20, 0.21};
constexpr Colour lettering{0.95, 0.95, 0.93};
constexpr Colour plate_lettering{0.86, 0.86, 0.84};

bool same_name(std::string a, std::string b)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    auto lower = [](std::string& s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    };
    lower(a);
    lower(b);
    return a == b;
}

// Splits at each '\n'; a string without one, even an empty one, gives a single entry, so own_plate
// has at least one line to place.
std::vector<std::string> lines(const std::string& s)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = s.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(s.substr(start, end - start));
    out.push_back(s.substr(start));
    return out;
}

// A blank plate where an instrument of the aircraft's own goes: its name,
// and that it is the aircraft's.
void own_plate(const Canvas& c, const Hole& h)
{
    const double cx = h.x + h.w / 2, cy = h.y + h.h / 2;
    if (h.round)
        c.fill_circle(cx, cy, h.w / 2, plate);
    else {
        c.rounded_rect(h.x, h.y, h.w, h.h, 4);
        c.set(plate);
        cairo_fill(c.cr());
    }
    const auto name = lines(h.own);
    const double size = h.h < 60 ? 9 : 11, step = size + 3;
    // Centres the name lines and the smaller last line as one block. "FLAPS\nGEAR" in a hole 460
    // high at y 20 has cy 250, size 11 and step 14, so the name lines go at 236.5 and 250.5 and
    // the last line at 265.5.
    const double top = cy - (double(name.size()) * step + 10) / 2 + size / 2;
    for (size_t n = 0; n < name.size(); ++n) c.text(name[n], cx, top + double(n) * step, size, plate_lettering);
    c.text("(aircraft's own)", cx, top + double(name.size()) * step + 1, 8, plate_lettering, Weight::normal);
}

// One flood picture's panel by day, its top-left at (x, y).
void day_panel(const Canvas& c, const Layout& layout, double x, double y)
{
    cairo_t* cr = c.cr();
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rectangle(cr, 0, 0, panel_w, panel_h);
    cairo_clip(cr);
    // cairo_clip has consumed the path, so the rectangle is laid again for the fill.
    cairo_rectangle(cr, 0, 0, panel_w, panel_h);
    c.set(day_paint);
    cairo_fill(cr);
    // The glareshield's shadow over the top of the panel.
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, 40);
    cairo_pattern_add_color_stop_rgba(shade, 0, 0.05, 0.05, 0.06, 0.55);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0.05, 0.05, 0.06, 0.0);
    cairo_rectangle(cr, 0, 0, panel_w, 40);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    // The context keeps its own reference to the source pattern; this gives up ours.
    cairo_pattern_destroy(shade);
    for (double sx : layout.seams) {
        cairo_rectangle(cr, sx - 1.5, 0, 3, panel_h);
        c.set(paint::panel_dark);
        cairo_fill(cr);
    }
    // Holes are painted in table order, so a small hole inside a larger one, such as a knob's,
    // must come after it or the larger well would cover it.
    for (const Hole& h : layout.holes) {
        const double cx = h.x + h.w / 2, cy = h.y + h.h / 2;
        if (h.round) {
            // A round hole takes its radius from the width alone; the height only sets the centre
            // and where the legend goes.
            c.fill_circle(cx, cy, h.w / 2 + 4, rim);
        } else {
            c.rounded_rect(h.x - 4, h.y - 4, h.w + 8, h.h + 8, 6);
            c.set(rim);
            cairo_fill(cr);
        }
        // Screws go on before the well or plate, which then covers whatever part of them reaches
        // into the hole.
        if (h.w >= 80)
            for (int sx : {-1, 1})
                for (int sy : {-1, 1}) screw(c, cx + sx * (h.w / 2 + 1), cy + sy * (h.h / 2 + 1), 3.2);
        if (*h.own) {
            own_plate(c, h);
        } else if (h.round) {
            c.fill_circle(cx, cy, h.w / 2, well);
        } else {
            c.rounded_rect(h.x, h.y, h.w, h.h, 4);
            c.set(well);
            cairo_fill(cr);
        }
        if (*h.legend) c.text(h.legend, cx, h.y + h.h + 11, 10, lettering);
    }
    for (const Caption& t : layout.captions) c.text(t.text, t.x, t.y, 8, lettering);
    cairo_restore(cr);
}

}  // namespace

Picture panel_face(const host::PanelWindow& window)
{
    if (!window.width || !window.height)
        throw std::invalid_argument("[" + window.section + "]: a window with a face needs its size_mm");
    Canvas c(*window.width, *window.height);
    c.fill(day_paint);
    // Each flood picture's panel over those before it, as the overlays lie;
    // lettering a later one covers is gone from the face.
    struct Drawn {
        double x, y;
        size_t texts;  // lettered up to its end
    };
    std::vector<Drawn> drawn;
    for (const host::PanelGauge& g : window.gauges) {
        // The module name matches in any case; a gauge of that module without a layout is passed
        // over.
        if (!same_name(g.module, "TOVRIX_PNLFLD")) continue;
        if (const Layout* layout = flood_gauge_layout(g.gauge)) {
            day_panel(c, *layout, g.x, g.y);
            // The running count of texts marks where this panel's lettering ends: counts of 24 and
            // 44 give the first panel entries 0 to 23 and the second 24 to 43.
            drawn.push_back({double(g.x), double(g.y), c.picture().texts.size()});
        }
    }
    Picture p = c.picture();
    std::vector<TextBox> seen;
    for (size_t n = 0, first = 0; n < drawn.size(); first = drawn[n++].texts)
        for (size_t t = first; t < drawn[n].texts; ++t) {
            const TextBox& box = p.texts[t];
            bool covered = false;
            // Any overlap drops the whole box, while touching edges do not count. With the
            // captain's panel at x 0 and the first officer's at 600 and the same y, the captain's
            // FLAPS legend, centred on 955, goes and the later panel's own stays.
            for (size_t later = n + 1; later < drawn.size(); ++later)
                covered = covered || (box.right > drawn[later].x && box.left < drawn[later].x + panel_w &&
                                      box.bottom > drawn[later].y && box.top < drawn[later].y + panel_h);
            if (!covered) seen.push_back(box);
        }
    p.texts = std::move(seen);
    return p;
}

#ifdef TOVRIX_BUNDLED_PANEL
// The faces of the bundled panel file, as a module's art is listed: by
// window, from 0.
const std::vector<Art>& module_art()
{
    static const std::vector<Art> art = [] {
        std::vector<Art> out;
        const host::PanelConfig config = host::load_panel_config(TOVRIX_BUNDLED_PANEL);
        for (size_t n = 0; n < config.windows.size(); ++n) {
            const host::PanelWindow& w = config.windows[n];
            if (w.file.empty() || !w.width || !w.height) continue;
            // The number is the window's place in the file, so skipped windows leave gaps. The
            // window is captured by value because config is gone by the time the face is drawn.
            out.push_back({int(n), *w.width, *w.height, 24, [w](const ArtContext&) { return panel_face(w); }});
        }
        return out;
    }();
    return art;
}
#endif

}  // namespace tovrix::artgen
