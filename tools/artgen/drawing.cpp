/*
 * Draws the parts gauge bitmaps are built from, using Cairo: scale marks, bezels, screws, knobs,
 * needle pointers, digit strips, drum windows and lamps. The helpers paint straight into the
 * context of the Canvas they are given, so later calls cover earlier ones, and line width, colour
 * and origin carry over between calls. pointer() is the exception: it makes its own canvas,
 * composes the needle on it and returns the finished picture. blade() only lays a path, which the
 * caller must colour and fill.
 */
#include "tools/artgen/drawing.h"

#include <cmath>

namespace tovrix::artgen {

void tick(
    const Canvas& c, const Scale& s, double value, double r_inner, double r_outer, double width, const Colour& colour)
{
    const Point a = s.at(value, r_inner);
    const Point b = s.at(value, r_outer);
    cairo_new_path(c.cr());
    cairo_move_to(c.cr(), a.x, a.y);
    cairo_line_to(c.cr(), b.x, b.y);
    cairo_set_line_width(c.cr(), width);
    // A butt cap ends the tick exactly at r_inner and r_outer; a square or round one would
    // lengthen it by half the width at both ends.
    cairo_set_line_cap(c.cr(), CAIRO_LINE_CAP_BUTT);
    c.set(colour);
    cairo_stroke(c.cr());
}

void label(const Canvas& c,
           const Scale& s,
           double value,
           double radius,
           const std::string& text,
           double size,
           const Colour& colour,
           double stretch)
{
    // Only the position comes from the scale; no angle is passed on, so the text does not turn
    // with its ray.
    const Point p = s.at(value, radius);
    c.text(text, p.x, p.y, size, colour, Weight::bold, stretch);
}

void bezel(const Canvas& c, double cx, double cy, double r_inner, double r_outer)
{
    cairo_pattern_t* p = cairo_pattern_create_linear(cx - r_outer, cy - r_outer, cx + r_outer, cy + r_outer);
    cairo_pattern_add_color_stop_rgb(p, 0, paint::bezel_light.r, paint::bezel_light.g, paint::bezel_light.b);
    cairo_pattern_add_color_stop_rgb(p, 0.5, paint::bezel.r, paint::bezel.g, paint::bezel.b);
    cairo_pattern_add_color_stop_rgb(p, 1, paint::bezel_dark.r, paint::bezel_dark.g, paint::bezel_dark.b);
    cairo_new_path(c.cr());
    c.circle(cx, cy, r_outer);
    // Running the inner circle backwards cancels the outer one under Cairo's default winding rule,
    // which keeps the middle unpainted.
    cairo_arc_negative(c.cr(), cx, cy, r_inner, 2 * M_PI, 0);
    cairo_set_source(c.cr(), p);
    cairo_fill(c.cr());
    // The context holds its own reference to the pattern, so this releases only the one created
    // here.
    cairo_pattern_destroy(p);
    // A thin dark lip where the glass meets the face.
    c.ring(cx, cy, r_inner - 1.2, r_inner, paint::bezel_dark);
}

void screw(const Canvas& c, double x, double y, double r)
{
    c.shaded_disc(x, y, r, paint::bezel_light, paint::bezel_dark);
    cairo_new_path(c.cr());
    cairo_move_to(c.cr(), x - r * 0.7, y + r * 0.3);
    cairo_line_to(c.cr(), x + r * 0.7, y - r * 0.3);
    cairo_set_line_width(c.cr(), std::max(1.0, r * 0.3));
    c.set(paint::bezel_dark);
    cairo_stroke(c.cr());
}

void corner_screws(const Canvas& c, double cx, double cy, double d, double r)
{
    for (int sx : {-1, 1})
        for (int sy : {-1, 1}) screw(c, cx + sx * d, cy + sy * d, r);
}

void knurled_knob(const Canvas& c, double cx, double cy, double r, const Colour& body, const Colour& light)
{
    c.shaded_disc(cx, cy, r, light, body);
    // Knurling: short grooves round the rim.
    const int grooves = std::max(12, int(r * 2));
    cairo_set_line_width(c.cr(), std::max(0.8, r / 14));
    c.set(paint::bezel_dark);
    for (int i = 0; i < grooves; ++i) {
        // Even spacing: r = 20 gives 40 grooves 9 degrees apart, while r = 5 is raised to 12
        // grooves at 30 degrees.
        const double a = 2 * M_PI * i / grooves;
        cairo_new_path(c.cr());
        cairo_move_to(c.cr(), cx + r * 0.80 * std::cos(a), cy + r * 0.80 * std::sin(a));
        cairo_line_to(c.cr(), cx + r * 0.98 * std::cos(a), cy + r * 0.98 * std::sin(a));
        cairo_stroke(c.cr());
    }
    // The shades are swapped, so the cap is lit opposite to the rim and stands out. It ends at
    // 0.74 r, inside the grooves that begin at 0.80 r.
    c.shaded_disc(cx, cy, r * 0.74, body, light);
    // Index line.
    cairo_new_path(c.cr());
    cairo_move_to(c.cr(), cx + r * 0.15, cy);
    cairo_line_to(c.cr(), cx + r * 0.95, cy);
    cairo_set_line_width(c.cr(), std::max(1.5, r / 7));
    c.set(paint::marking);
    cairo_stroke(c.cr());
}

void blade(const Canvas& c, double length, double half, double tip_half)
{
    cairo_new_path(c.cr());
    cairo_move_to(c.cr(), 0, -half);
    // The taper ends at a shoulder short of the tip: length 60 and tip_half 2 put it at x = 53.
    // The length must exceed 2 * tip_half + 3, or the shoulder falls behind the pivot.
    cairo_line_to(c.cr(), length - 2 * tip_half - 3, -tip_half);
    cairo_line_to(c.cr(), length, 0);
    cairo_line_to(c.cr(), length - 2 * tip_half - 3, tip_half);
    cairo_line_to(c.cr(), 0, half);
    cairo_close_path(c.cr());
}

// Pixel x spans x to x + 1, hence the half. The shift adds to any transform already set.
void origin_at_pixel(const Canvas& c, int x, int y) { cairo_translate(c.cr(), x + 0.5, y + 0.5); }

Picture pointer(int width, int height, PIXPOINT pivot, const PointerDesign& d)
{
    Canvas c(width, height);
    origin_at_pixel(c, pivot.x, pivot.y);
    // Painted from back to front, so that the hub covers the blade's blunt end and the dot lies on
    // top.
    if (d.tail) {
        const double length = pivot.x - d.tail_margin;
        cairo_rectangle(c.cr(), -length, -d.tail_half, length, 2 * d.tail_half);
        c.set(*d.tail);
        cairo_fill(c.cr());
        if (d.counterweight > 0) c.fill_circle(-d.counterweight_at, 0, d.counterweight, *d.tail);
    }
    // With width 100 and pivot.x 30 the length is 69, so the tip lands at 99.5, the centre of the
    // last column.
    blade(c, width - pivot.x - 1, d.blade_half, d.tip_half);
    c.set(paint::pointer);
    cairo_fill(c.cr());
    if (d.shaded_hub)
        c.shaded_disc(0, 0, d.hub, paint::knob_light, paint::hub);
    else
        c.fill_circle(0, 0, d.hub, paint::hub);
    if (d.dot > 0) c.fill_circle(0, 0, d.dot, d.dot_colour);
    return c.picture();
}

void digit_strip(const Canvas& c, const std::string& digits, int cell, int visible, double size)
{
    c.fill(paint::face);
    for (size_t i = 0; i < digits.size(); ++i) {
        // With cell 20 and visible 16, the third character's cell starts at 40 and its centre is
        // at 48.
        const double top = double(i) * cell;
        if (digits[i] == '-') {
            // Hatched blank: diagonal stripes across the visible part of the cell.
            cairo_save(c.cr());
            cairo_rectangle(c.cr(), 1, top + 1, c.width() - 2, visible - 2);
            cairo_clip(c.cr());
            c.set(paint::marking);
            cairo_set_line_width(c.cr(), 1.6);
            // Starting at -visible covers the upper left corner, which stripes starting at 0 would
            // leave bare.
            for (double k = -double(visible); k < c.width() + visible; k += 5) {
                cairo_new_path(c.cr());
                cairo_move_to(c.cr(), k, top + visible);
                cairo_line_to(c.cr(), k + visible, top);
                cairo_stroke(c.cr());
            }
            // Drops the clip, which would otherwise hide the cells that follow.
            cairo_restore(c.cr());
        } else {
            c.text(std::string(1, digits[i]),
                   c.width() / 2.0,
                   top + visible / 2.0,
                   size,
                   paint::marking,
                   Weight::bold,
                   0.9);
        }
    }
}

void drum_window(const Canvas& c, int open_w, int open_h)
{
    c.fill(paint::panel_dark);
    cairo_rectangle(c.cr(), 0, 0, open_w, open_h);
    // Painting over cannot remove what fill() laid down; CLEAR makes the covered pixels
    // transparent whatever the source colour.
    cairo_set_operator(c.cr(), CAIRO_OPERATOR_CLEAR);
    cairo_fill(c.cr());
    // Without this, later drawing on the canvas would erase too.
    cairo_set_operator(c.cr(), CAIRO_OPERATOR_OVER);
}

void lamp(const Canvas& c, double x, double y, double w, double h, const std::string& legend, bool lit, double size)
{
    c.rounded_rect(x, y, w, h, std::min(w, h) * 0.18);
    c.set(paint::bezel_dark);
    cairo_fill(c.cr());
    // The dark rim left around the glass: w = 30 gives 2.4, and w = 10 is held at 1.5.
    const double inset = std::max(1.5, w * 0.08);
    const Colour glass = lit ? paint::amber : paint::amber_dark;
    if (lit) {
        cairo_pattern_t* p = cairo_pattern_create_radial(x + w / 2, y + h / 2, 0, x + w / 2, y + h / 2, w * 0.7);
        cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.85, 0.45);
        cairo_pattern_add_color_stop_rgb(p, 1, glass.r, glass.g, glass.b);
        c.rounded_rect(x + inset, y + inset, w - 2 * inset, h - 2 * inset, std::min(w, h) * 0.12);
        cairo_set_source(c.cr(), p);
        cairo_fill(c.cr());
        cairo_pattern_destroy(p);
    } else {
        c.rounded_rect(x + inset, y + inset, w - 2 * inset, h - 2 * inset, std::min(w, h) * 0.12);
        c.set(glass);
        cairo_fill(c.cr());
    }
    c.text(legend,
           x + w / 2,
           y + h / 2,
           size,
           lit ? Colour{0.25, 0.12, 0.0} : Colour{0.75, 0.56, 0.28},  // an unlit legend still reads
           Weight::bold,
           0.9);
}

}  // namespace tovrix::artgen
