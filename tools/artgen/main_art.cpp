// The bitmaps of the main gauge module. Scales are drawn from the
// calibration tables the module's needles declare (see scale.h), so a mark
// and the needle sent to its value always agree.
#include <cmath>
#include <cstdio>
#include <optional>

#include "resources/main/bitmap_ids.h"
#include "tools/artgen/art.h"
#include "tools/artgen/canvas.h"
#include "tools/artgen/drawing.h"
#include "tools/artgen/scale.h"

namespace tovrix::artgen {

namespace {

std::string format(const char* f, double v)
{
    // snprintf cuts off text beyond 31 characters instead of overrunning the buffer. The format
    // must hold exactly one conversion for a double.
    char buf[32];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

std::optional<Scale> scale_of(const ArtContext& ctx, int root, int needle)
{
    // An empty result means that no calibrated needle was found for this pair of bitmaps. The dial
    // functions then leave out the marks that depend on it and still return a face, so a missing
    // scale shows up in the picture and not as an error.
    if (const DeclaredNeedle* n = find_calibrated(ctx.needles, root, needle)) return Scale(n->position, n->table);
    return std::nullopt;
}

// Every `step` from `from` to `to`, as exact as the step allows.
template <typename F>
void each(double from, double to, double step, F f)
{
    // Counts the steps first and multiplies, instead of adding the step again and again, so
    // rounding errors don't build up. From 0 to 9.5 by 0.5 gives 19 steps and 20 calls, both ends
    // included. The ends are met exactly when the span is a whole number of steps, so choose the
    // limits that way.
    const int n = int(std::lround((to - from) / step));
    for (int i = 0; i <= n; ++i) f(from + i * step);
}

// A face of radius r at (cx, cy) in a bezel reaching `outer`.
void round_instrument(const Canvas& c, double cx, double cy, double r, double outer)
{
    bezel(c, cx, cy, r, outer);
    c.fill_circle(cx, cy, r, paint::face);
}

Picture black(int w, int h) { return plain(w, h, 0); }

// A needle pointer of this module: drawn at the size the table below gives
// it, about the pivot its needle declares.
Art pointer_art(int id, int width, int height, int bits_per_pixel, PointerDesign design)
{
    // The function is stored in the table and runs after pointer_art has returned, so it must
    // capture by value. References to the size or the design would dangle by then.
    return {id, width, height, bits_per_pixel, [=](const ArtContext& ctx) {
                for (const DeclaredNeedle& n : ctx.needles)
                    if (n.bitmap == id) return pointer(width, height, n.pivot, design);
                // Without a declared needle there is no pivot to draw about, so this stops with an
                // error where a missing scale would merely leave marks out. If several needles
                // share the bitmap, the pivot of the first one is used.
                throw std::logic_error("bitmap " + std::to_string(id) + ": no needle of the module draws it");
            }};
}

// ---- Signs panel -----------------------------------------------------------

Picture signs_switch(bool on)
{
    Canvas c(20, 48);
    // Mounting nut and its washer in the middle, the bat lever up (on) or
    // down (off). Two pixels clear of the sides: the right switch stands at
    // the gauge's right edge.
    c.fill_circle(10, 24, 8, paint::bezel_dark);
    c.shaded_disc(10, 24, 6.5, paint::bezel_light, paint::bezel);
    cairo_t* cr = c.cr();
    // Canvas y grows downwards, so -1 points the lever up. Its end is then centred at y = 24 - 17
    // = 7, or at 41 when off, and with a radius of 4 it stays within the 48 pixels either way.
    const double dir = on ? -1 : 1;
    cairo_new_path(cr);
    cairo_move_to(cr, 7.5, 24);
    cairo_line_to(cr, 12.5, 24);
    cairo_line_to(cr, 14, 24 + dir * 17);
    cairo_line_to(cr, 6, 24 + dir * 17);
    cairo_close_path(cr);
    // A highlight across the width, from x = 6 to 14, makes the flat shape look round. It doesn't
    // depend on y, so it serves both positions.
    cairo_pattern_t* p = cairo_pattern_create_linear(6, 0, 14, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.55, 0.56, 0.58);
    cairo_pattern_add_color_stop_rgb(p, 0.45, 0.92, 0.92, 0.93);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.40, 0.41, 0.43);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // Cairo's context holds its own reference to the source, so ours has to be released here or
    // the pattern leaks.
    cairo_pattern_destroy(p);
    c.fill_circle(10, 24 + dir * 17, 4, Colour{0.85, 0.85, 0.86});
    c.fill_circle(10, 24, 2.2, paint::bezel_dark);
    return c.picture();
}

// ---- Vertical speed indicator ----------------------------------------------

Picture vsi_dial(const ArtContext& ctx)
{
    // Marks and numerals are placed by the needle's table, which need not be linear. Only the
    // lettering and the face have fixed positions.
    Canvas c(255, 254);
    const double cx = 127.5, cy = 127.5;
    round_instrument(c, cx, cy, 117, 127);
    if (auto s = scale_of(ctx, IDB_VSI_DIAL, IDB_VSI_POINTER)) {
        // Fine marks every 100 ft/min to 1000, every 500 beyond.
        for (double sign : {-1.0, 1.0}) {
            // These run over positive values and take the sign from the outer loop, so climb and
            // descent get the same marks. The second line gives 1500, 2500 and so on to 5500; the
            // thousands come with the heavier marks below.
            each(100, 900, 100, [&](double v) { tick(c, *s, sign * v, 104, 114, 1.6, paint::marking); });
            each(1500, 5500, 1000, [&](double v) { tick(c, *s, sign * v, 104, 114, 1.6, paint::marking); });
        }
        const double labelled[] = {0, 500, 1000, 2000, 4000, 6000};
        // Steps through every 500 but keeps only 0, 500 and the whole thousands on both sides;
        // 1500, for one, is rejected. The comparisons with == hold because these are whole
        // numbers, which a double represents exactly. Zero gets the widest mark.
        each(-6000, 6000, 500, [&](double v) {
            const double a = std::abs(v);
            if (a == 500 || a == 0 || std::fmod(a, 1000) == 0)
                tick(c, *s, v, 98, 115, a == 0 ? 3.4 : 2.6, paint::marking);
        });
        for (double v : labelled)
            for (double sign : {-1.0, 1.0}) {
                // Zero has no negative twin. Without this its numeral would be drawn twice in the
                // same place.
                if (v == 0 && sign < 0) continue;
                // Numerals are in thousands, so 2000 reads "2". 500 would round to a whole number
                // under "%.0f" and is therefore written out as ".5".
                const std::string text = v == 500 ? ".5" : format("%.0f", v / 1000);
                label(c, *s, sign * v, v == 6000 ? 84 : 86, text, 17, paint::marking, 0.9);
            }
        // The 3 and the 5 are added in a smaller size between the large numerals of the list
        // above.
        each(-6000, 6000, 1000, [&](double v) {
            const double a = std::abs(v);
            if (a == 3000 || a == 5000) label(c, *s, v, 87, format("%.0f", a / 1000), 12, paint::marking, 0.9);
        });
    }
    // The lettering stands clear of the hub and of the pointer's
    // counterweight, which reaches 40 pixels from the centre.
    c.text("VERTICAL SPEED", cx, cy - 52, 10, paint::marking, Weight::bold, 0.9);
    c.text("UP", 72, 96, 12, paint::marking);
    c.text("DOWN", 76, 160, 12, paint::marking);
    c.text("1000 FT PER MIN", cx, cy + 52, 9, paint::marking, Weight::bold, 0.9);
    return c.picture();
}

// ---- Airspeed indicator ----------------------------------------------------

constexpr double aspd_cx = 115.5, aspd_cy = 116.5;
constexpr double ring_inner = 70, ring_outer = 88;  // the Mach window's band
// The dial's disc uses this radius in full and the bezel picture one pixel less, so the disc
// overlaps the bezel's inner edge and leaves no seam.
constexpr double aspd_face = 105;

Picture aspd_bezel()
{
    Canvas c(230, 232);
    bezel(c, aspd_cx, aspd_cy, aspd_face - 1, 114.5);
    c.fill_circle(aspd_cx, aspd_cy, aspd_face - 1, paint::face);
    // The speed-select knob at the lower right, over its two click boxes.
    c.fill_circle(200, 205, 25, paint::bezel_dark);
    knurled_knob(c, 200, 205, 22, paint::knob, paint::knob_light);
    return c.picture();
}

// The sound speed at sea level (kt) and the pressure at altitude, for the
// Mach numbers' places on the ring.
double pressure_ratio(double feet)
{
    // The standard atmosphere as a fraction of sea-level pressure: a power law up to 36089 ft, an
    // exponential above, where the temperature is constant. Both formulas give about 0.2234 at the
    // boundary, so the curve has no jump there.
    if (feet < 36089) return std::pow(1 - 6.8756e-6 * feet, 5.2559);
    return 0.22336 * std::exp(-(feet - 36089) / 20806);
}

double airspeed_for_mach(double mach, double feet)
{
    // Works out the impact pressure at altitude in units of sea-level pressure, then asks which
    // speed at sea level would produce the same. At 0 ft this reduces to 661.47 times Mach, so 0.5
    // gives about 331 kt. At 40000 ft Mach 0.8 gives only about 242 kt. The formula is the
    // subsonic one and is used up to Mach 1.
    const double delta = pressure_ratio(feet);
    const double impact = delta * (std::pow(1 + 0.2 * mach * mach, 3.5) - 1);
    return 661.47 * std::sqrt(5 * (std::pow(impact + 1, 2.0 / 7) - 1));
}

// Where Mach `m` sits on the ring, as an angle from the ring's own x axis:
// turned by altitude through the ring's table, it lies over the airspeed the
// speed table gives that Mach number, averaged over the altitudes at which
// the mark shows in the window (250 kt and more).
std::optional<double> mach_place(const Scale& speed, const Scale& ring, double m)
{
    // Adds up unit vectors and takes the direction of the sum, because plain averaging of angles
    // fails where they wrap: 350 and 10 degrees would average to 180 instead of 0.
    double sx = 0, sy = 0;
    for (double feet = 0; feet <= 40000; feet += 500) {
        const double kt = airspeed_for_mach(m, feet);
        // Altitudes at which the mark would lie outside the window don't count. Mach 0.8 at 40000
        // ft, at about 242 kt, is left out; lower down the same Mach number comes into range.
        if (kt < 250 || kt > 400) continue;
        // The ring itself is turned by altitude, so its own rotation is subtracted from the dial
        // angle. What remains is the mark's place on the unturned ring.
        const double a = speed.angle(kt) - ring.angle(feet);
        sx += std::cos(a);
        sy += std::sin(a);
    }
    // The sum stays exactly zero when no altitude qualified. Without this check atan2 would return
    // 0 and put a false mark on the x axis.
    if (sx == 0 && sy == 0) return std::nullopt;
    return std::atan2(sy, sx);
}

Picture aspd_mach_ring(const ArtContext& ctx)
{
    Canvas c(178, 178);
    const double cx = 89.5, cy = 89.5;
    c.fill_circle(cx, cy, 89, paint::face_edge);
    c.fill_circle(cx, cy, ring_inner - 3, paint::face);
    const auto speed = scale_of(ctx, IDB_ASPD_BEZEL, IDB_ASPD_POINTER);
    const auto ring = scale_of(ctx, IDB_ASPD_BEZEL, IDB_ASPD_MACH_RING);
    // A mark's place needs both tables. If either is missing, the ring is returned without marks.
    if (!speed || !ring) return c.picture();
    // Counts in whole hundredths so that the tests for tens and fives below are exact integer
    // remainders.
    for (int hundredths = 40; hundredths <= 100; hundredths += 1) {
        const auto a = mach_place(*speed, *ring, hundredths / 100.0);
        if (!a) continue;
        const bool major = hundredths % 10 == 0;
        const bool half = hundredths % 5 == 0;
        // Above 0.90 only every fifth hundredth is marked, so 0.91 to 0.94 and 0.96 to 0.99 are
        // left out.
        if (!half && hundredths > 90) continue;
        const double r0 = major ? 81.5 : half ? 83.5 : 85.5;
        cairo_new_path(c.cr());
        cairo_move_to(c.cr(), cx + r0 * std::cos(*a), cy + r0 * std::sin(*a));
        cairo_line_to(c.cr(), cx + 88 * std::cos(*a), cy + 88 * std::sin(*a));
        cairo_set_line_width(c.cr(), major ? 2 : 1.3);
        c.set(paint::marking);
        cairo_stroke(c.cr());
        if (major) {
            // 80 becomes 8 and reads ".8". At 100 the same format would print ".10", hence the
            // special case.
            const std::string text = hundredths == 100 ? "1.0" : format(".%.0f", hundredths / 10.0);
            cairo_save(c.cr());
            cairo_translate(c.cr(), cx + 75.5 * std::cos(*a), cy + 75.5 * std::sin(*a));
            // A quarter turn beyond the radius sets the numeral's top outwards, so at twelve
            // o'clock it stands upright. The save and restore around it keep the turn from
            // carrying over to the next mark.
            cairo_rotate(c.cr(), *a + M_PI / 2);
            c.text(text, 0, 0, 10, paint::marking, Weight::bold, 0.85);
            cairo_restore(c.cr());
        }
    }
    return c.picture();
}

// Speed scale marks: the dial face and its overlay carry the same.
void speed_scale(const Canvas& c, const Scale& s)
{
    // Marks 0 and then 60 upwards; 10 to 50 are skipped. Up to 200 the long marks fall on every 20
    // as well as every 50, above that on every 50 alone, so 180 is long, 220 short and 250 long.
    each(0, 400, 10, [&](double v) {
        if (v > 0 && v < 60) return;
        const bool major = std::fmod(v, 50) == 0 || (v <= 200 && std::fmod(v, 20) == 0);
        tick(c, s, v, major ? 88 : 93, 103, major ? 2.4 : 1.5, paint::marking);
    });
    // Adds the odd fives, 65 to 245. The tens are left out because the pass above has drawn them.
    each(60, 250, 5, [&](double v) {
        if (std::fmod(v, 10) != 0) tick(c, s, v, 98, 103, 1.2, paint::marking);
    });
    // 60 has its mark only: its numeral would stand against 80's, where the
    // scale is most crowded.
    for (double v : {80.0, 100.0, 120.0, 140.0, 160.0, 180.0, 200.0, 250.0, 300.0, 350.0, 400.0})
        label(c, s, v, v >= 250 ? 58 : 62, format("%.0f", v), v >= 100 ? 13 : 14, paint::marking, 0.85);
}

Picture aspd_dial(const ArtContext& ctx)
{
    Canvas c(230, 232);
    // This picture lies over the Mach ring, which is seen through the window cut below. The scale
    // is drawn after the cut; its marks start at radius 88, the window's outer edge, and the
    // numerals stand inside the inner edge at 70.
    c.fill_circle(aspd_cx, aspd_cy, aspd_face, paint::face);
    c.ring(aspd_cx, aspd_cy, aspd_face - 1.5, aspd_face, paint::face_edge);
    const auto s = scale_of(ctx, IDB_ASPD_BEZEL, IDB_ASPD_POINTER);
    // The Mach window: an arc of the ring band from about 250 kt clockwise up
    // to twelve o'clock, cut out of the face.
    double from = 142 * M_PI / 180, to = 270 * M_PI / 180;
    // The fixed angles above serve as a stand-by when there is no speed table, so that the window
    // is cut in any case.
    if (s) {
        from = s->angle(245);
        // The window starts a little before 250 kt and runs 5 degrees past 400. If the end comes
        // out as the smaller angle, whole turns are added until it follows the start, so that the
        // arcs run clockwise over the intended stretch.
        to = s->angle(400) + 5 * M_PI / 180;
        while (to < from) to += 2 * M_PI;
    }
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_arc(cr, aspd_cx, aspd_cy, ring_outer, from, to);
    cairo_arc_negative(cr, aspd_cx, aspd_cy, ring_inner, to, from);
    cairo_close_path(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    // The path is kept for the edge line. OVER must be back before the stroke, or the line would
    // be erased instead of drawn.
    cairo_fill_preserve(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_line_width(cr, 1.5);
    c.set(paint::face_edge);
    cairo_stroke(cr);
    if (s) speed_scale(c, *s);
    c.text("AIRSPEED", aspd_cx, aspd_cy - 30, 10, paint::marking, Weight::bold, 0.9);
    c.text("KNOTS", aspd_cx, aspd_cy + 34, 10, paint::marking, Weight::bold, 0.9);
    return c.picture();
}

// The speed-select bug: two prongs on the scale's rim, seen through nothing
// else of its long bar.
Picture aspd_select_marker()
{
    Canvas c(95, 26);
    // With the origin at the left end of the picture, x coordinates are distances from the pivot.
    // The prongs reach from 86 to 94 and the rest stays unpainted.
    origin_at_pixel(c, 0, 13);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 86, -10);
    cairo_line_to(cr, 94, -10);
    cairo_line_to(cr, 94, 10);
    cairo_line_to(cr, 86, 10);
    cairo_line_to(cr, 86, 5);
    cairo_line_to(cr, 90, 2.5);
    cairo_line_to(cr, 90, -2.5);
    cairo_line_to(cr, 86, -5);
    cairo_close_path(cr);
    c.set(paint::orange);
    cairo_fill(cr);
    return c.picture();
}

// A reference speed marker: a small wedge just outside the scale's rim.
Picture aspd_marker(const Colour& colour)
{
    Canvas c(109, 9);
    origin_at_pixel(c, 0, 4);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    // The wedge points inwards, with its tip 100 pixels from the origin and its base at 108, the
    // last column of the canvas.
    cairo_move_to(cr, 100, 0);
    cairo_line_to(cr, 108, -4.5);
    cairo_line_to(cr, 108, 4.5);
    cairo_close_path(cr);
    c.set(colour);
    cairo_fill(cr);
    return c.picture();
}

// ---- N1 and N2 indicators --------------------------------------------------

Picture n1n2_dial(const ArtContext& ctx)
{
    Canvas c(176, 176);
    // Two nested rounded rectangles, the second two pixels smaller on each side, leave a dark
    // border round the face.
    c.rounded_rect(0, 0, 176, 176, 18);
    c.set(paint::bezel_dark);
    cairo_fill(c.cr());
    c.rounded_rect(2, 2, 172, 172, 16);
    c.set(paint::face);
    cairo_fill(c.cr());
    // The main scale, from the needles of the first gauge drawn on this face.
    if (auto s = scale_of(ctx, IDB_N1N2_DIAL, IDB_N1N2_POINTER)) {
        each(0, 105, 2, [&](double v) { tick(c, *s, v, 80, 86, 1.4, paint::marking); });
        each(0, 100, 10, [&](double v) {
            // The tens are drawn over the fine marks, longer and thicker, so the order of the two
            // passes matters. The three digits of 100 get a smaller size to fit.
            tick(c, *s, v, 73, 86, 2.6, paint::marking);
            label(c, *s, v, 61, format("%.0f", v), v == 100 ? 11 : 13, paint::marking, 0.85);
        });
        // The red line starts one pixel further in than the tens and is the widest mark on the
        // scale.
        tick(c, *s, 105, 72, 86, 3, paint::red);
    }
    // The units sub-dial: one turn per 10 percent.
    const double ux = 60.5, uy = 50.5;
    c.fill_circle(ux, uy, 25, paint::face_edge);
    c.fill_circle(ux, uy, 23.5, paint::face);
    if (auto s = scale_of(ctx, IDB_N1N2_DIAL, IDB_N1N2_UNITS_POINTER)) {
        // Stops at 9.5 because 10 would fall on 0 after a full turn. Halves are exact in a double,
        // so the remainder test reliably finds the whole numbers, which get the longer marks and
        // the numerals.
        each(0, 9.5, 0.5, [&](double v) {
            const bool whole = std::fmod(v, 1) == 0;
            tick(c, *s, v, whole ? 18 : 20.5, 23, whole ? 1.6 : 1, paint::marking);
            if (whole) label(c, *s, v, 13.5, format("%.0f", v), 8, paint::marking, 0.9);
        });
    }
    c.text("% RPM", 87, 122, 10, paint::marking, Weight::bold, 0.9);
    return c.picture();
}

// ---- EPR indicators ----------------------------------------------------------

// Drum cells: 11 of 21 pixels reading 0, 9, 8 ... 1, 0 from the top.
constexpr int epr_cell = 21;

Picture epr_dial(const ArtContext& ctx)
{
    Canvas c(169, 169);
    const double cx = 84.5, cy = 83.5;
    c.rounded_rect(0, 0, 169, 169, 16);
    c.set(paint::bezel_dark);
    cairo_fill(c.cr());
    c.rounded_rect(2, 2, 165, 165, 14);
    c.set(paint::face);
    cairo_fill(c.cr());
    if (auto s = scale_of(ctx, IDB_EPR_DIAL, IDB_EPR_POINTER)) {
        // The needle's table counts in hundredths, so 90 to 250 means 0.90 to 2.50. The numerals
        // divide by 100 again: 100 reads "1.0" and 240 reads "2.4".
        each(90, 250, 2, [&](double v) { tick(c, *s, v, 76, 82, 1.3, paint::marking); });
        each(90, 250, 10, [&](double v) { tick(c, *s, v, 70, 82, 2.4, paint::marking); });
        each(100, 240, 20, [&](double v) { label(c, *s, v, 60, format("%.1f", v / 100), 11, paint::marking, 0.85); });
    }
    // The counter's recess below the centre: drums at x 61, 79 and 94, y 110.
    c.rounded_rect(58.5, 108.5, 52, 26, 2);
    c.set(paint::face);
    cairo_fill_preserve(c.cr());
    c.set(paint::bezel_light);
    cairo_set_line_width(c.cr(), 1);
    cairo_stroke(c.cr());
    c.text("EPR", cx, cy - 28, 13, paint::marking);
    c.fill_circle(cx, cy, 9, paint::hub);
    return c.picture();
}

Picture epr_target_pointer()
{
    Canvas c(84, 11);
    // Distances are counted from the left edge again. The triangle points outwards and ends at 83,
    // just past the scale marks, which reach to 82.
    origin_at_pixel(c, 0, 5);
    cairo_new_path(c.cr());
    cairo_move_to(c.cr(), 72, -5.2);
    cairo_line_to(c.cr(), 83, 0);
    cairo_line_to(c.cr(), 72, 5.2);
    cairo_close_path(c.cr());
    c.set(paint::yellow);
    cairo_fill(c.cr());
    return c.picture();
}

Picture epr_drum()
{
    Canvas c(14, 11 * epr_cell);
    // The 0 appears at both ends, so the strip can roll on from 9 to 0 without a visible jump.
    // Eleven cells of 21 pixels make the height of 231 that the table states for the three drums;
    // change them together.
    digit_strip(c, "09876543210", epr_cell, epr_cell, 15);
    return c.picture();
}

Picture epr_window(int width)
{
    Canvas c(width, 23);
    drum_window(c, 14, epr_cell);
    // Only the units window is wider than 15 pixels. Its extra three columns lie to the right of
    // the 14-pixel drum and hold the point.
    if (width > 15) {
        // The decimal point between the units and the tenths drum.
        c.fill_circle(16, 17.5, 1.4, paint::marking);
    }
    return c.picture();
}

Picture epr_knob()
{
    Canvas c(41, 41);
    knurled_knob(c, 21.5, 21.5, 19.5, paint::knob, paint::knob_light);
    return c.picture();
}

// ---- Radio altimeter -----------------------------------------------------------

constexpr double ra_cx = 131.5, ra_cy = 128.5;

void radalt_scale(const Canvas& c, const Scale& s)
{
    // Values are 6 ft above the marks they show.
    auto mark = [](double feet) { return feet + 6; };
    // With the 6 ft offset the 0 mark stands at table value 6 and the 500 mark at 506. Each pass
    // here must go through mark(), or its marks would be out of step with the others.
    each(0, 500, 10, [&](double f) {
        const bool major = std::fmod(f, 50) == 0;
        tick(c, s, mark(f), major ? 88 : 93, 101, major ? 2.2 : 1.2, paint::marking);
    });
    // Above 500 the marks thin out: long ones at each 100 to 1000, shorter ones halfway between,
    // then long ones at 1500, 2000 and 2500.
    each(600, 1000, 100, [&](double f) { tick(c, s, mark(f), 88, 101, 2.2, paint::marking); });
    each(550, 950, 100, [&](double f) { tick(c, s, mark(f), 94, 101, 1.3, paint::marking); });
    each(1500, 2500, 500, [&](double f) { tick(c, s, mark(f), 88, 101, 2.6, paint::marking); });
    // Gives 1250, 1750 and 2250. The test removes 1500 and 2000, which already have their long
    // marks.
    each(1250, 2250, 250, [&](double f) {
        if (std::fmod(f, 500) != 0) tick(c, s, mark(f), 94, 101, 1.3, paint::marking);
    });
    // Numerals are in hundreds of feet, 0 to 10 here and 15, 20, 25 below. Those above 500 are
    // smaller.
    each(0, 1000, 100, [&](double f) {
        label(c, s, mark(f), f > 500 ? 76 : 74, format("%.0f", f / 100), f > 500 ? 13 : 17, paint::marking, 0.9);
    });
    each(
        1500, 2500, 500, [&](double f) { label(c, s, mark(f), 75, format("%.0f", f / 100), 14, paint::marking, 0.9); });
}

Picture radalt_dial(const ArtContext& ctx)
{
    Canvas c(259, 259);
    c.rounded_rect(0, 0, 259, 259, 14);
    c.set(paint::panel_dark);
    cairo_fill(c.cr());
    round_instrument(c, ra_cx, ra_cy, 104, 116);
    corner_screws(c, 129.5, 129.5, 117, 5);
    // Without a table the face is still drawn complete with lettering, lamp and knob collar, only
    // the scale is missing.
    if (auto s = scale_of(ctx, IDB_RADALT_DIAL, IDB_RADALT_POINTER)) radalt_scale(c, *s);
    c.text("RADIO", ra_cx + 30, ra_cy + 30, 9, paint::marking, Weight::bold, 0.9);
    c.text("ALTITUDE", ra_cx + 30, ra_cy + 41, 9, paint::marking, Weight::bold, 0.9);
    c.text("FEET", ra_cx - 22, ra_cy + 38, 9, paint::marking, Weight::bold, 0.9);
    // The DH lamp, unlit, under the lit one the gauge shows at (18, 19).
    lamp(c, 18, 19, 24, 24, "DH", false, 10);
    // The SET knob's collar at (223, 225) and its legend.
    c.fill_circle(223.5, 225.5, 23, paint::bezel_dark);
    c.text("SET", 188, 250, 9, paint::marking);
    return c.picture();
}

Picture radalt_cover(const ArtContext& ctx)
{
    Canvas c(259, 259);
    // The sector between the 2500 mark and zero, 42 to 100 px from the centre.
    double from = (324 - 90) * M_PI / 180, to = (351 - 90) * M_PI / 180;
    if (auto s = scale_of(ctx, IDB_RADALT_DIAL, IDB_RADALT_POINTER)) {
        // The cover keeps 4 degrees clear of the 2500 mark and of the 0 mark. Both values include
        // the scale's 6 ft offset. As with the airspeed window, turns are added until the end
        // angle follows the start.
        from = s->angle(2506) + 4 * M_PI / 180;
        to = s->angle(6) - 4 * M_PI / 180;
        while (to < from) to += 2 * M_PI;
    }
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_arc(cr, ra_cx, ra_cy, 100, from, to);
    cairo_arc_negative(cr, ra_cx, ra_cy, 42, to, from);
    cairo_close_path(cr);
    c.set(paint::face_edge);
    // The filled sector's path is used once more, as the clip that keeps the hatching inside it.
    // The restore further down removes the clip.
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    c.set(Colour{0.22, 0.22, 0.23});
    cairo_set_line_width(cr, 2);
    // Each line falls at 45 degrees across the full height. Starting 260 pixels left of the edge
    // is needed for the lines to reach the lower left of the canvas as well.
    for (double k = -260; k < 260; k += 7) {
        cairo_new_path(cr);
        cairo_move_to(cr, k, 0);
        cairo_line_to(cr, k + 259, 259);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    return c.picture();
}

Picture radalt_dh_marker()
{
    Canvas c(101, 19);
    origin_at_pixel(c, 0, 9);
    cairo_new_path(c.cr());
    // The tip points inwards at 89 and the base lies at 100, so the marker sits on the band of
    // scale marks, which spans 88 to 101.
    cairo_move_to(c.cr(), 89, 0);
    cairo_line_to(c.cr(), 100, -9);
    cairo_line_to(c.cr(), 100, 9);
    cairo_close_path(c.cr());
    c.set(paint::yellow);
    cairo_fill(c.cr());
    return c.picture();
}

Picture radalt_set_knob()
{
    Canvas c(41, 41);
    knurled_knob(c, 21.5, 21.5, 19.5, paint::knob, paint::knob_light);
    return c.picture();
}

Picture radalt_flag()
{
    Canvas c(20, 55);
    c.fill(paint::red);
    cairo_save(c.cr());
    c.set(Colour{0.95, 0.92, 0.9});
    cairo_set_line_width(c.cr(), 3);
    // Each stripe drops 20 pixels over the flag's width, so the first has to begin 20 above the
    // top edge to fill the upper corner.
    for (double k = -20; k < 75; k += 10) {
        cairo_new_path(c.cr());
        cairo_move_to(c.cr(), 0, k);
        cairo_line_to(c.cr(), 20, k + 20);
        cairo_stroke(c.cr());
    }
    cairo_restore(c.cr());
    // The half-pixel offset centres the one-pixel border on the outermost pixels. On whole
    // coordinates it would blur over two rows.
    cairo_rectangle(c.cr(), 0.5, 0.5, 19, 54);
    cairo_set_line_width(c.cr(), 1);
    c.set(Colour{0.5, 0.05, 0.04});
    cairo_stroke(c.cr());
    return c.picture();
}

Picture lit_lamp(const std::string& legend, double size)
{
    // Same 24 by 24 size as the unlit lamp painted on the dial or panel, which this picture is to
    // cover. The text size must match too: 10 for DH and 8 for ALT in both places.
    Canvas c(24, 24);
    lamp(c, 0, 0, 24, 24, legend, true, size);
    return c.picture();
}

// ---- Altitude alerter ------------------------------------------------------------

// Drum windows at x 116, 134, 152, y 46, 16 x 19; cells of 20 pixels.
constexpr int alt_cell = 20;
// One pixel less than a cell, so the window shows just under one digit's full cell.
constexpr int alt_window_h = 19;

Picture altalrt_panel()
{
    Canvas c(232, 114);
    c.rounded_rect(0, 0, 232, 114, 8);
    c.set(paint::panel);
    cairo_fill(c.cr());
    c.rounded_rect(3, 3, 226, 108, 6);
    c.set(Colour{0.25, 0.265, 0.28});
    cairo_fill(c.cr());
    for (double x : {10.0, 222.0})
        for (double y : {10.0, 104.0}) screw(c, x, y, 3.5);
    c.text("SET ALTITUDE", 142, 22, 11, paint::marking);
    // Counter recess behind the three drums and the printed 00.
    c.rounded_rect(111, 42, 96, 27, 3);
    c.set(paint::bezel_dark);
    cairo_fill(c.cr());
    c.rounded_rect(114, 44, 90, 23, 2);
    c.set(paint::face);
    cairo_fill(c.cr());
    // These two zeros are printed on the panel and don't move; only the three places to their left
    // are drums.
    c.text("0", 177, 55.5, 15, paint::marking, Weight::bold, 0.9);
    c.text("0", 193, 55.5, 15, paint::marking, Weight::bold, 0.9);
    // The ALT lamp at (27, 31), unlit, and the OFF flag printed beside it.
    lamp(c, 27, 31, 24, 24, "ALT", false, 8);
    c.rounded_rect(60, 34, 34, 17, 2);
    c.set(paint::orange);
    cairo_fill(c.cr());
    c.text("OFF", 77, 42.5, 11, Colour{0.2, 0.08, 0.0});
    // The knob at the lower right, over its two click boxes.
    c.fill_circle(184, 88, 23, paint::bezel_dark);
    knurled_knob(c, 184, 88, 20, paint::knob, paint::knob_light);
    c.text("FEET", 136, 80, 9, paint::marking);
    return c.picture();
}

Picture altalrt_drum(bool first)
{
    Canvas c(15, 10 * alt_cell);
    // The first drum carries a dash where the others have 0, in the same cell, so a zero in the
    // leading place reads as a dash. Ten cells of 20 pixels give the 200 stated in the table.
    // Unlike the EPR drum, the strip doesn't repeat its first digit at the end.
    digit_strip(c, first ? "-123456789" : "0123456789", alt_cell, alt_window_h, 15);
    return c.picture();
}

Picture altalrt_window()
{
    Canvas c(16, 19);
    drum_window(c, 15, alt_window_h);
    return c.picture();
}

Picture altalrt_knob_canvas()
{
    Canvas c(36, 36);
    // A dark disc on the same centre as the knob and 1.5 pixels larger in radius, so it shows as a
    // rim round the knob drawn over it.
    c.fill_circle(18.5, 18.5, 17.5, paint::bezel_dark);
    return c.picture();
}

Picture altalrt_knob()
{
    Canvas c(36, 36);
    knurled_knob(c, 18.5, 18.5, 16, paint::knob, paint::knob_light);
    return c.picture();
}

using Ctx = const ArtContext&;

}  // namespace

const std::vector<Art>& module_art()
{
    // Built on the first call; the drawing functions run later, when they are called with the
    // context. Functions that need the needles are listed directly, the others are wrapped to
    // ignore the context. Each size repeats the canvas size in the drawing function, so the two
    // have to be changed together. Design fields that a pointer entry doesn't name keep the
    // defaults of PointerDesign.
    static const std::vector<Art> art = {
        {IDB_SOUND_CANVAS, 28, 28, 24, [](Ctx) { return black(28, 28); }},
        {IDB_SIGNS_CANVAS, 96, 51, 8, [](Ctx) { return black(96, 51); }},
        {IDB_SIGNS_SWITCH_OFF, 20, 48, 8, [](Ctx) { return signs_switch(false); }},
        {IDB_SIGNS_SWITCH_ON, 20, 48, 8, [](Ctx) { return signs_switch(true); }},
        {IDB_VSI_DIAL, 255, 254, 8, vsi_dial},
        pointer_art(IDB_VSI_POINTER,
                    148,
                    17,
                    8,
                    {.blade_half = 3.4,
                     .tip_half = 2.2,
                     .tail = paint::hub,
                     .tail_margin = 2,
                     .tail_half = 2.5,
                     .counterweight = 7.5,
                     .counterweight_at = 36,
                     .hub = 8,
                     .dot = 3}),
        {IDB_ASPD_BEZEL, 230, 232, 24, [](Ctx) { return aspd_bezel(); }},
        {IDB_ASPD_MACH_RING, 178, 178, 24, aspd_mach_ring},
        {IDB_ASPD_DIAL, 230, 232, 8, aspd_dial},
        pointer_art(IDB_ASPD_POINTER,
                    115,
                    14,
                    24,
                    {.blade_half = 3,
                     .tip_half = 2,
                     .tail = paint::hub,
                     .tail_margin = 1,
                     .tail_half = 2,
                     .hub = 6,
                     .dot = 2.2}),
        {IDB_ASPD_SELECT_MARKER, 95, 26, 24, [](Ctx) { return aspd_select_marker(); }},
        {IDB_ASPD_MARKER_2, 109, 9, 8, [](Ctx) { return aspd_marker(paint::orange); }},
        {IDB_ASPD_MARKER, 109, 9, 8, [](Ctx) { return aspd_marker(paint::marking); }},
        {IDB_N1N2_DIAL, 176, 176, 8, n1n2_dial},
        pointer_art(IDB_N1N2_POINTER,
                    98,
                    35,
                    24,
                    {.blade_half = 3.6,
                     .tip_half = 2.2,
                     .hub = 15.5,
                     .shaded_hub = true,
                     .dot = 4,
                     .dot_colour = paint::bezel_dark}),
        pointer_art(IDB_N1N2_UNITS_POINTER,
                    25,
                    9,
                    24,
                    {.blade_half = 2, .tip_half = 1.3, .tail = paint::pointer, .tail_half = 1.5, .hub = 3.5}),
        {IDB_EPR_DIAL, 169, 169, 8, epr_dial},
        pointer_art(IDB_EPR_POINTER,
                    113,
                    11,
                    24,
                    {.blade_half = 3, .tip_half = 1.8, .tail = paint::pointer, .tail_half = 2, .hub = 5, .dot = 1.8}),
        {IDB_EPR_TARGET_POINTER, 84, 11, 24, [](Ctx) { return epr_target_pointer(); }},
        {IDB_EPR_HUNDREDTHS_DRUM, 14, 231, 8, [](Ctx) { return epr_drum(); }},
        {IDB_EPR_HUNDREDTHS_WINDOW, 15, 23, 8, [](Ctx) { return epr_window(15); }},
        {IDB_EPR_TENTHS_DRUM, 14, 231, 8, [](Ctx) { return epr_drum(); }},
        {IDB_EPR_TENTHS_WINDOW, 15, 23, 8, [](Ctx) { return epr_window(15); }},
        {IDB_EPR_UNITS_DRUM, 14, 231, 8, [](Ctx) { return epr_drum(); }},
        {IDB_EPR_UNITS_WINDOW, 18, 23, 8, [](Ctx) { return epr_window(18); }},
        {IDB_EPR_KNOB_CANVAS, 41, 41, 8, [](Ctx) { return black(41, 41); }},
        {IDB_EPR_KNOB, 41, 41, 8, [](Ctx) { return epr_knob(); }},
        {IDB_RADALT_DIAL, 259, 259, 8, radalt_dial},
        {IDB_RADALT_COVER, 259, 259, 8, radalt_cover},
        pointer_art(IDB_RADALT_POINTER,
                    93,
                    34,
                    24,
                    {.blade_half = 3.4,
                     .tip_half = 2.2,
                     .hub = 12.5,
                     .shaded_hub = true,
                     .dot = 3,
                     .dot_colour = paint::bezel_dark}),
        {IDB_RADALT_DH_MARKER, 101, 19, 8, [](Ctx) { return radalt_dh_marker(); }},
        {IDB_RADALT_SET_KNOB, 41, 41, 24, [](Ctx) { return radalt_set_knob(); }},
        {IDB_RADALT_FLAG, 20, 55, 24, [](Ctx) { return radalt_flag(); }},
        {IDB_RADALT_DH_LAMP, 24, 24, 8, [](Ctx) { return lit_lamp("DH", 10); }},
        {IDB_ALTALRT_PANEL, 232, 114, 8, [](Ctx) { return altalrt_panel(); }},
        {IDB_ALTALRT_DRUM, 15, 200, 8, [](Ctx) { return altalrt_drum(false); }},
        {IDB_ALTALRT_WINDOW, 16, 19, 8, [](Ctx) { return altalrt_window(); }},
        {IDB_ALTALRT_DRUM_FIRST, 15, 200, 8, [](Ctx) { return altalrt_drum(true); }},
        {IDB_ALTALRT_FIRST_WINDOW, 16, 19, 8, [](Ctx) { return altalrt_window(); }},
        {IDB_ALTALRT_LAMP, 24, 24, 8, [](Ctx) { return lit_lamp("ALT", 8); }},
        {IDB_ALTALRT_KNOB_CANVAS, 36, 36, 8, [](Ctx) { return altalrt_knob_canvas(); }},
        {IDB_ALTALRT_KNOB, 36, 36, 8, [](Ctx) { return altalrt_knob(); }},
    };
    return art;
}

}  // namespace tovrix::artgen
