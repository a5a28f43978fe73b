// The bitmaps of the panel-flood module: full-panel flood-lit pictures of
// the captain's and first officer's panels (two layouts, white and
// blue-green light), and the overhead panel in two variants with its
// highlights and legends.
#include <algorithm>
#include <cmath>
#include <string>

#include "resources/flood/bitmap_ids.h"
#include "tools/artgen/art.h"
#include "tools/artgen/canvas.h"
#include "tools/artgen/drawing.h"
#include "tools/artgen/panel_layout.h"

namespace tovrix::artgen {

namespace {

using Ctx = const ArtContext&;

// ---- Flood-lit main panels ------------------------------------------------------

// The light of the flood lamps along the glareshield: pools from the top
// edge, fading downwards, over a little ambient light.
double flood_light(double x, double y)
{
    // A point under a lamp with one neighbour adds up to about 1.27 at the top edge: 0.18 ambient,
    // 0.94 from its own pool and 0.15 from the pool 256 pixels away. The cap at the end brings
    // that down to 1.15, so the top edge has a flat bright band rather than burnt-out spots.
    double l = 0.18;
    for (double lx = 128; lx < panel_w; lx += 256) {
        // Each pool is a Gaussian centred 40 pixels above the picture, so its brightest point is
        // out of sight. The divisors set its reach, 190 across and 330 down. Lamps 256 apart
        // therefore blend into one another.
        const double dx = (x - lx) / 190, dy = (y + 40) / 330;
        l += 0.95 * std::exp(-(dx * dx + dy * dy));
    }
    return std::min(l, 1.15);
}

// The light at each pixel, the same for every flood picture.
const std::vector<float>& light_map()
{
    // Built by the first call and kept for the rest of the run, because evaluating the
    // exponentials again for eight pictures would repeat the same work. The values are stored row
    // by row, so a reader must index with y * panel_w + x, as flood_panel does.
    static const std::vector<float> map = [] {
        std::vector<float> m(size_t(panel_w) * panel_h);
        for (int y = 0; y < panel_h; ++y)
            for (int x = 0; x < panel_w; ++x) m[size_t(y) * panel_w + size_t(x)] = float(flood_light(x + 0.5, y + 0.5));
        return m;
    }();
    return map;
}

// The panel under the flood light: its paint lit by the lamps, the holes
// see-through. The legends are backlit, as a lit panel's lettering is: they
// keep their brightness where the flood light fades, so they read on the
// whole panel.
Picture flood_panel(const Layout& layout, const Colour& light)
{
    // The picture is built in three steps: paint, rims and screws on one canvas, legends on a
    // second one, then a pixel loop that lights the first and merges the second. Colours set
    // before that loop are therefore unlit and untinted.
    Canvas c(panel_w, panel_h);
    cairo_t* cr = c.cr();
    c.fill(Colour{0.34, 0.355, 0.37});  // panel paint, as lit by white light
    // Joints between panel sections, and the glareshield's shadow line.
    for (double x : layout.seams) {
        cairo_rectangle(cr, x - 1.5, 0, 3, panel_h);
        c.set(Colour{0.17, 0.18, 0.19});
        cairo_fill(cr);
    }
    cairo_rectangle(cr, 0, 0, panel_w, 4);
    c.set(Colour{0.14, 0.14, 0.15});
    cairo_fill(cr);
    // Legends go on a canvas of their own so that the pixel loop can tell them from the paint.
    // Drawn straight onto the panel they would be multiplied by the fading light like everything
    // else.
    Canvas ink(panel_w, panel_h);
    for (const Hole& h : layout.holes) {
        const double cx = h.x + h.w / 2, cy = h.y + h.h / 2;
        // A lit rim round the hole, screws at its corners, the legend below.
        if (h.round) {
            c.fill_circle(cx, cy, h.w / 2 + 4, Colour{0.46, 0.475, 0.49});
        } else {
            c.rounded_rect(h.x - 4, h.y - 4, h.w + 8, h.h + 8, 6);
            c.set(Colour{0.46, 0.475, 0.49});
            cairo_fill(cr);
        }
        // Narrow holes get no screws. The screws sit one pixel outside the corners of the hole's
        // box, on the four-pixel rim, and the later cut takes away the part of them that reaches
        // into the hole.
        if (h.w >= 80)
            for (int sx : {-1, 1})
                for (int sy : {-1, 1}) screw(c, cx + sx * (h.w / 2 + 1), cy + sy * (h.h / 2 + 1), 3.2);
        if (*h.legend) ink.text(h.legend, cx, h.y + h.h + 11, 10, Colour{1.0, 1.0, 1.0});
    }
    // The holes are cut in a second pass, after all rims and screws are painted, so that the rim
    // of one hole can't cover the opening of a neighbour. The loop only outlines the holes and the
    // single fill after it cuts them, so circle and rounded_rect have to add to the current path
    // here.
    for (const Hole& h : layout.holes) {
        if (h.round)
            c.circle(h.x + h.w / 2, h.y + h.h / 2, h.w / 2);
        else
            c.rounded_rect(h.x, h.y, h.w, h.h, 4);
    }
    // CLEAR makes the fill erase to full transparency instead of painting. The pixel loop later
    // recognises these places by the value 0. The operator stays set on the context until it is
    // changed, hence the return to OVER.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);

    Picture p = c.picture();
    const Picture legends = ink.picture();
    // The lettering was drawn on the ink canvas, so the record of its texts is there and has to be
    // handed over to the picture that is returned.
    p.texts = legends.texts;
    for (int y = 0; y < panel_h; ++y)
        for (int x = 0; x < panel_w; ++x) {
            const size_t at = size_t(y) * panel_w + size_t(x);
            uint32_t& px = p.rgb[at];
            // Leaving the pixel at 0 also drops any part of a legend that falls over a hole, since
            // the glow isn't looked at there.
            if (px == 0) continue;  // a hole: see-through
            const double l = light_map()[at];
            const uint32_t glow = legends.rgb[at];
            // For one colour channel, takes the brighter of lit paint and backlit letter. Red
            // paint of 87 in light 0.18 under the white tint gives about 16, while a full white
            // letter on the same pixel gives 255 and wins. The tint applies to both, but the light
            // factor applies to the paint alone.
            auto channel = [&](int shift, double tint) {
                const double lit = ((px >> shift) & 0xFF) * l * tint;
                const double lettered = ((glow >> shift) & 0xFF) * tint;
                return uint32_t(std::clamp(std::lround(std::max(lit, lettered)), 0L, 255L));
            };
            const uint32_t lit = channel(16, light.r) << 16 | channel(8, light.g) << 8 | channel(0, light.b);
            // The value 0 is reserved for see-through, so a painted pixel that rounds to black in
            // all three channels is raised to the darkest grey that still counts as paint.
            px = lit == 0 ? 0x010101 : lit;
        }
    return p;
}

// These are factors for the red, green and blue channels, not colours that get painted. Under the
// blue-green tint a white letter of 255, 255, 255 becomes 115, 242, 217.
constexpr Colour white_flood{1.0, 0.97, 0.90};
constexpr Colour blue_green_flood{0.45, 0.95, 0.85};

// ---- Overhead panel -------------------------------------------------------------

constexpr int ovhd_w = 908, ovhd_h = 868;

// overhead_panel and lettering each switch over these kinds, and overhead_highlights picks out
// knob and gauge, so a new kind needs a case in both switches and a decision about highlights.
enum class Kind { toggle, guarded, knob, gauge, light };

struct Item {
    Kind kind;
    // The centre of the control in pixels of the whole panel, not relative to its section. Moving
    // a section means moving its items too.
    double x, y;
    const char* legend;
    const char* detail = "";  // an annunciator's text, a knob's positions
};

// The box is in panel pixels as well. Nothing clips the items to it, so the numbers themselves
// have to keep them inside.
struct Section {
    double x, y, w, h;
    const char* title;
    std::vector<Item> items;
};

// The sections both variants share; knobs and gauges sit in the same places
// in both, so one highlights layer serves both.
std::vector<Section> overhead_sections(bool second)
{
    // The boxes leave 16 pixels between each other and to the edges. Across the top row that is 16
    // + 430 + 16 + 430 + 16 = 908, the panel's width, and down the left side 16 + 200 + 16 + 200 +
    // 16 + 200 + 16 + 188 + 16 = 868, its height.
    std::vector<Section> s = {
        {16,
         16,
         430,
         200,
         "ELECTRICAL",
         {{Kind::gauge, 70, 80, "DC VOLTS"},
          {Kind::gauge, 170, 80, "DC AMPS"},
          {Kind::gauge, 270, 80, "AC VOLTS"},
          {Kind::gauge, 370, 80, "FREQ"},
          {Kind::knob, 120, 170, "DC METERS", "BAT|GEN1|GEN2"},
          {Kind::knob, 320, 170, "AC METERS", "GEN1|APU|GEN2"},
          {Kind::guarded, 220, 170, "BATTERY"}}},
        {462,
         16,
         430,
         200,
         "FUEL",
         {{Kind::gauge, 530, 80, "FUEL TEMP"},
          {Kind::toggle, 620, 70, "FWD 1"},
          {Kind::toggle, 680, 70, "AFT 1"},
          {Kind::toggle, 760, 70, "FWD 2"},
          {Kind::toggle, 820, 70, "AFT 2"},
          {Kind::light, 650, 150, "", "LOW PRESS"},
          {Kind::light, 790, 150, "", "LOW PRESS"},
          {Kind::knob, 530, 170, "CROSSFEED", "CLOSE|OPEN"}}},
        {16,
         232,
         280,
         200,
         "HYDRAULICS",
         {{Kind::gauge, 90, 300, "SYS A"},
          {Kind::gauge, 220, 300, "SYS B"},
          {Kind::toggle, 60, 390, "ENG 1"},
          {Kind::toggle, 120, 390, "ELEC 1"},
          {Kind::toggle, 190, 390, "ELEC 2"},
          {Kind::toggle, 250, 390, "ENG 2"}}},
        {312,
         232,
         280,
         200,
         "ANTI-ICE",
         {{Kind::guarded, 360, 310, "WING"},
          {Kind::toggle, 430, 310, "ENG 1"},
          {Kind::toggle, 490, 310, "ENG 2"},
          {Kind::guarded, 550, 310, "PROBES"},
          {Kind::light, 400, 395, "", "VALVE OPEN"},
          {Kind::light, 520, 395, "", "VALVE OPEN"}}},
        {608,
         232,
         284,
         200,
         "AIR CONDITIONING",
         {{Kind::gauge, 680, 300, "DUCT PRESS"},
          {Kind::knob, 800, 300, "CABIN TEMP", "COOL|AUTO|WARM"},
          {Kind::toggle, 660, 395, "PACK L"},
          {Kind::toggle, 740, 395, "RECIRC"},
          {Kind::toggle, 820, 395, "PACK R"}}},
        {16,
         448,
         430,
         200,
         "PRESSURISATION",
         {{Kind::gauge, 90, 520, "CABIN ALT"},
          {Kind::gauge, 210, 520, "DIFF PRESS"},
          {Kind::knob, 330, 520, "RATE", "MIN|MAX"},
          {Kind::knob, 90, 610, "MODE", "AUTO|STBY|MAN"},
          {Kind::toggle, 220, 610, "VALVE"},
          {Kind::light, 340, 610, "", "AUTO FAIL"}}},
        {16,
         664,
         430,
         188,
         "ENGINE START",
         {{Kind::knob, 110, 745, "ENG 1", "GRD|OFF|CONT|FLT"},
          {Kind::knob, 330, 745, "ENG 2", "GRD|OFF|CONT|FLT"},
          {Kind::knob, 220, 745, "IGNITION", "L|BOTH|R"}}},
        {462,
         664,
         430,
         188,
         "CABIN",
         {{Kind::knob, 530, 745, "WIPERS", "OFF|INT|LOW|HIGH"},
          {Kind::toggle, 640, 740, "NO SMOKING"},
          {Kind::toggle, 730, 740, "SEAT BELTS"},
          {Kind::guarded, 830, 740, "EMER LIGHTS"}}},
    };
    // The lights section differs between the variants: toggles and legends only.
    if (!second)
        s.push_back({462,
                     448,
                     430,
                     200,
                     "EXTERIOR LIGHTS",
                     {{Kind::toggle, 520, 540, "LANDING L"},
                      {Kind::toggle, 590, 540, "LANDING R"},
                      {Kind::toggle, 660, 540, "TAXI"},
                      {Kind::toggle, 730, 540, "RWY TURNOFF"},
                      {Kind::toggle, 810, 540, "LOGO"},
                      {Kind::toggle, 560, 620, "POSITION"},
                      {Kind::toggle, 660, 620, "STROBE"},
                      {Kind::toggle, 760, 620, "WING"}}});
    else
        s.push_back({462,
                     448,
                     430,
                     200,
                     "LIGHTS",
                     {{Kind::toggle, 530, 540, "LAND OUTBD"},
                      {Kind::toggle, 620, 540, "LAND INBD"},
                      {Kind::toggle, 710, 540, "NOSE"},
                      {Kind::toggle, 800, 540, "BEACON"},
                      {Kind::toggle, 530, 620, "NAV"},
                      {Kind::toggle, 620, 620, "STROBE"},
                      {Kind::light, 750, 620, "", "ANTI-COLL"}}});
    return s;
}

// Used by the drawing, the lettering and the highlights alike, so changing a radius here moves the
// legends and the reflections along with the controls.
constexpr double gauge_r = 30, knob_r = 16;

void toggle_switch(const Canvas& c, double x, double y, bool guarded)
{
    // The lever is drawn pointing up, towards the ON that lettering puts beside it. There is no
    // picture of the other position here.
    c.fill_circle(x, y, 8, Colour{0.12, 0.12, 0.13});
    c.shaded_disc(x, y, 6, paint::bezel_light, paint::bezel);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, x - 2.5, y);
    cairo_line_to(cr, x + 2.5, y);
    cairo_line_to(cr, x + 3.2, y - 17);
    cairo_line_to(cr, x - 3.2, y - 17);
    cairo_close_path(cr);
    c.set(Colour{0.80, 0.80, 0.82});
    cairo_fill(cr);
    c.fill_circle(x, y - 17, 3.6, Colour{0.88, 0.88, 0.90});
    // The guard is a translucent outline, not a filled cover, so the switch shows through. It runs
    // from 24 pixels above the pivot to 8 below and so encloses the lever's tip, which ends 20.6
    // above.
    if (guarded) {
        c.rounded_rect(x - 11, y - 24, 22, 32, 3);
        c.set(Colour{0.70, 0.12, 0.10}, 0.85);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
}

void rotary_knob(const Canvas& c, double x, double y)
{
    c.fill_circle(x, y, knob_r + 2, Colour{0.10, 0.10, 0.11});
    knurled_knob(c, x, y, knob_r, paint::knob, paint::knob_light);
}

void small_gauge(const Canvas& c, double x, double y)
{
    bezel(c, x, y, gauge_r - 4, gauge_r);
    c.fill_circle(x, y, gauge_r - 4, paint::face);
    for (int i = 0; i <= 10; ++i) {
        // Cairo's angles grow clockwise on a canvas whose y points down. The eleven marks start at
        // 135 degrees, lower left, pass 270 at the top for the sixth, and end at 405, lower right,
        // which leaves the gap at the bottom. The first, sixth and eleventh are thicker.
        const double a = (135 + 27 * i) * M_PI / 180;
        cairo_new_path(c.cr());
        cairo_move_to(c.cr(), x + 18 * std::cos(a), y + 18 * std::sin(a));
        cairo_line_to(c.cr(), x + 24 * std::cos(a), y + 24 * std::sin(a));
        cairo_set_line_width(c.cr(), i % 5 == 0 ? 2 : 1);
        c.set(paint::marking);
        cairo_stroke(c.cr());
    }
    // The pointer is part of the still picture and stands at a fixed 215 degrees, just short of
    // the fourth mark at 216.
    const double a = (135 + 80) * M_PI / 180;
    cairo_new_path(c.cr());
    cairo_move_to(c.cr(), x, y);
    cairo_line_to(c.cr(), x + 21 * std::cos(a), y + 21 * std::sin(a));
    cairo_set_line_width(c.cr(), 2);
    c.set(paint::pointer);
    cairo_stroke(c.cr());
    c.fill_circle(x, y, 3, paint::hub);
}

void annunciator(const Canvas& c, double x, double y)
{
    // A dark frame with a dim amber window two pixels inside it. The text comes later from
    // lettering, centred on the same x and y.
    c.rounded_rect(x - 30, y - 11, 60, 22, 2);
    c.set(Colour{0.10, 0.10, 0.11});
    cairo_fill(c.cr());
    c.rounded_rect(x - 28, y - 9, 56, 18, 1.5);
    c.set(Colour{0.30, 0.24, 0.12});
    cairo_fill(c.cr());
}

// Positions of a knob's settings round its upper half, from left to right.
std::vector<std::string> split(const std::string& s)
{
    // Cuts at each bar, so "AUTO|STBY|MAN" gives three parts. An empty string gives no parts and a
    // bar at the very end adds none, but two bars side by side give an empty part between them.
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t bar; (bar = s.find('|', start)) != std::string::npos; start = bar + 1)
        out.push_back(s.substr(start, bar - start));
    if (start < s.size()) out.push_back(s.substr(start));
    return out;
}

// Everything lettered: section titles, item legends, knob settings,
// annunciator texts, in one colour.
void lettering(const Canvas& c, const std::vector<Section>& sections, const Colour& ink)
{
    // Both the panel picture and the legends layer get their text from here, with the same
    // sections and different inks. That is what makes the legends fall exactly on the painted
    // lettering, so positions should be changed here and not in one caller.
    for (const Section& s : sections) {
        c.text(s.title, s.x + s.w / 2, s.y + 12, 11, ink);
        cairo_new_path(c.cr());
        cairo_move_to(c.cr(), s.x + 12, s.y + 22);
        cairo_line_to(c.cr(), s.x + s.w - 12, s.y + 22);
        cairo_set_line_width(c.cr(), 1);
        c.set(ink);
        cairo_stroke(c.cr());
        for (const Item& i : s.items) {
            switch (i.kind) {
                case Kind::gauge: c.text(i.legend, i.x, i.y + gauge_r + 10, 9, ink); break;
                case Kind::toggle:
                case Kind::guarded:
                    c.text(i.legend, i.x, i.y + 22, 9, ink, Weight::bold, 0.9);
                    c.text("ON", i.x + 18, i.y - 16, 7, ink);
                    c.text("OFF", i.x + 18, i.y + 4, 7, ink);
                    break;
                case Kind::knob: {
                    c.text(i.legend, i.x, i.y + knob_r + 12, 9, ink, Weight::bold, 0.9);
                    const auto settings = split(i.detail);
                    for (size_t k = 0; k < settings.size(); ++k) {
                        // Spreads the settings evenly from 0 to 1. A single setting goes to the
                        // middle, which also avoids dividing by zero.
                        const double t = settings.size() == 1 ? 0.5 : double(k) / double(settings.size() - 1);
                        // The settings run clockwise over the top from 200 to 340 degrees. Three
                        // of them stand at 200, 270 and 340. The text is placed on an ellipse, 30
                        // pixels out sideways and 25 upwards, which gives the words more room at
                        // the sides.
                        const double a = (200 + 140 * t) * M_PI / 180;
                        c.text(
                            settings[k], i.x + (knob_r + 14) * std::cos(a), i.y + (knob_r + 9) * std::sin(a), 7, ink);
                    }
                    break;
                }
                // An annunciator's words are in detail and its legend is empty, the other way
                // round from a switch or gauge.
                case Kind::light: c.text(i.detail, i.x, i.y, 8, ink, Weight::bold, 0.9); break;
            }
        }
    }
}

Picture overhead_panel(bool second)
{
    Canvas c(ovhd_w, ovhd_h);
    c.fill(Colour{0.30, 0.32, 0.34});
    const auto sections = overhead_sections(second);
    cairo_t* cr = c.cr();
    for (const Section& s : sections) {
        c.rounded_rect(s.x, s.y, s.w, s.h, 5);
        c.set(Colour{0.36, 0.38, 0.40});
        // Keeps the outline as the current path, so the stroke below can draw the border along the
        // same shape.
        cairo_fill_preserve(cr);
        c.set(Colour{0.20, 0.21, 0.22});
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        for (double sx : {s.x + 7, s.x + s.w - 7})
            for (double sy : {s.y + 7, s.y + s.h - 7}) screw(c, sx, sy, 3);
        for (const Item& i : s.items) {
            switch (i.kind) {
                case Kind::toggle: toggle_switch(c, i.x, i.y, false); break;
                case Kind::guarded: toggle_switch(c, i.x, i.y, true); break;
                case Kind::knob: rotary_knob(c, i.x, i.y); break;
                case Kind::gauge: small_gauge(c, i.x, i.y); break;
                case Kind::light: annunciator(c, i.x, i.y); break;
            }
        }
    }
    // The painted lettering, unlit.
    lettering(c, sections, Colour{0.93, 0.93, 0.91});
    return c.picture();
}

// Highlights on knobs and instrument glasses; black (see-through) elsewhere.
Picture overhead_highlights()
{
    // The canvas is left unfilled, so only the reflections carry colour. Taking the sections of
    // the first variant is enough only as long as the two variants have the same knobs and gauges
    // in the same places.
    Canvas c(ovhd_w, ovhd_h);
    cairo_t* cr = c.cr();
    for (const Section& s : overhead_sections(false))
        for (const Item& i : s.items) {
            if (i.kind != Kind::knob && i.kind != Kind::gauge) continue;
            const double r = i.kind == Kind::knob ? knob_r - 2 : gauge_r - 6;
            cairo_new_path(cr);
            // Outlines a crescent at the upper left: the outer arc runs clockwise, the inner one
            // runs back. The inner arc has 0.8 of the radius and its centre is shifted down and
            // right, so the shape is thickest towards the upper left. For a gauge with r = 24 that
            // is about 9 pixels.
            cairo_arc(cr, i.x, i.y, r, 200 * M_PI / 180, 290 * M_PI / 180);
            cairo_arc_negative(cr, i.x + r * 0.12, i.y + r * 0.12, r * 0.8, 280 * M_PI / 180, 210 * M_PI / 180);
            cairo_close_path(cr);
            c.set(Colour{0.85, 0.88, 0.92}, 0.8);
            cairo_fill(cr);
        }
    return c.picture();
}

Picture overhead_legends(bool second)
{
    // As with the highlights, there is no background fill, so the layer holds nothing but the
    // letters.
    Canvas c(ovhd_w, ovhd_h);
    lettering(c, overhead_sections(second), Colour{1.0, 1.0, 0.97});
    return c.picture();
}

}  // namespace

// Each entry gives the bitmap's id, width, height and bits per pixel, and the function that draws
// it. The other art file defines a function of the same name and namespace, so one program can
// link only one of the two.
const std::vector<Art>& module_art()
{
    auto black = [](Ctx) { return plain(panel_w, panel_h, 0); };
    // The table is built once, but a picture is drawn only when its function is called. The stated
    // sizes have to match the canvases: panel_w by panel_h for the flood pictures, ovhd_w by
    // ovhd_h for the overhead. The second overhead variant has its own panel and legends, but no
    // highlights entry, because it shares the first one's.
    static const std::vector<Art> art = {
        {IDB_FLOOD_CANVAS, panel_w, panel_h, 1, black},
        {IDB_FLOOD_CAPTAIN_WHITE_OFF, panel_w, panel_h, 1, black},
        {IDB_FLOOD_CAPTAIN_BLUEGREEN_OFF, panel_w, panel_h, 1, black},
        {IDB_FLOOD_FO_WHITE_OFF, panel_w, panel_h, 1, black},
        {IDB_FLOOD_FO_BLUEGREEN_OFF, panel_w, panel_h, 1, black},
        {IDB_FLOOD_CAPTAIN_2_WHITE_OFF, panel_w, panel_h, 1, black},
        {IDB_FLOOD_CAPTAIN_2_BLUEGREEN_OFF, panel_w, panel_h, 1, black},
        {IDB_FLOOD_FO_2_WHITE_OFF, panel_w, panel_h, 1, black},
        {IDB_FLOOD_FO_2_BLUEGREEN_OFF, panel_w, panel_h, 1, black},
        {IDB_FLOOD_CAPTAIN_WHITE, panel_w, panel_h, 24, [](Ctx) { return flood_panel(captain_layout(), white_flood); }},
        {IDB_FLOOD_CAPTAIN_BLUEGREEN,
         panel_w,
         panel_h,
         24,
         [](Ctx) { return flood_panel(captain_layout(), blue_green_flood); }},
        {IDB_FLOOD_FO_WHITE,
         panel_w,
         panel_h,
         24,
         [](Ctx) { return flood_panel(first_officer_layout(), white_flood); }},
        {IDB_FLOOD_FO_BLUEGREEN,
         panel_w,
         panel_h,
         24,
         [](Ctx) { return flood_panel(first_officer_layout(), blue_green_flood); }},
        {IDB_FLOOD_CAPTAIN_2_WHITE,
         panel_w,
         panel_h,
         24,
         [](Ctx) { return flood_panel(captain_layout_2(), white_flood); }},
        {IDB_FLOOD_CAPTAIN_2_BLUEGREEN,
         panel_w,
         panel_h,
         24,
         [](Ctx) { return flood_panel(captain_layout_2(), blue_green_flood); }},
        {IDB_FLOOD_FO_2_WHITE,
         panel_w,
         panel_h,
         24,
         [](Ctx) { return flood_panel(first_officer_layout_2(), white_flood); }},
        {IDB_FLOOD_FO_2_BLUEGREEN,
         panel_w,
         panel_h,
         24,
         [](Ctx) { return flood_panel(first_officer_layout_2(), blue_green_flood); }},
        {IDB_OVERHEAD_PANEL, ovhd_w, ovhd_h, 24, [](Ctx) { return overhead_panel(false); }},
        {IDB_OVERHEAD_HIGHLIGHTS, ovhd_w, ovhd_h, 8, [](Ctx) { return overhead_highlights(); }},
        {IDB_OVERHEAD_LEGENDS, ovhd_w, ovhd_h, 8, [](Ctx) { return overhead_legends(false); }},
        {IDB_OVERHEAD_PANEL_2, ovhd_w, ovhd_h, 24, [](Ctx) { return overhead_panel(true); }},
        {IDB_OVERHEAD_LEGENDS_2, ovhd_w, ovhd_h, 8, [](Ctx) { return overhead_legends(true); }},
    };
    return art;
}

}  // namespace tovrix::artgen
