#pragma once

#include <optional>
#include <string>

#include "tools/artgen/canvas.h"
#include "tools/artgen/scale.h"

namespace tovrix::artgen {

// Scale marks, placed by a needle's scale so that the needle given `value`
// points along them: a radial tick from r_inner to r_outer and a label
// centred at `radius`.
void tick(
    const Canvas& c, const Scale& s, double value, double r_inner, double r_outer, double width, const Colour& colour);
void label(const Canvas& c,
           const Scale& s,
           double value,
           double radius,
           const std::string& text,
           double size,
           const Colour& colour,
           double stretch = 1.0);

// A round instrument bezel: a ring from r_inner to r_outer, lit from the top left.
void bezel(const Canvas& c, double cx, double cy, double r_inner, double r_outer);
// Four screw heads at the corners of a square of half side `d` around (cx, cy).
void corner_screws(const Canvas& c, double cx, double cy, double d, double r);
void screw(const Canvas& c, double x, double y, double r);
// A knurled round knob with a white index line pointing at angle 0 (three
// o'clock), so that turning the bitmap shows as a turn of the index.
void knurled_knob(const Canvas& c, double cx, double cy, double r, const Colour& body, const Colour& light);

// The outline of a pointer along the x axis from the pivot (0, 0): a blade
// of half width `half` at the pivot narrowing to a point at x = length.
void blade(const Canvas& c, double length, double half, double tip_half);

// How a needle pointer looks: a blade from the pivot to the bitmap's right
// edge and what stands around the pivot. The bitmap's size and the pivot are
// not part of it: they are the module's (its table and its needle's
// declaration).
struct PointerDesign {
    double blade_half;             // the blade's half width at the pivot...
    double tip_half;               // ...and at its tip
    std::optional<Colour> tail{};  // a counterweight bar to the left, or none
    double tail_margin = 0;        // where the bar stops short of the left edge
    double tail_half = 0;          // the bar's half width
    double counterweight = 0;      // a disc of this radius on the bar (0: none)...
    double counterweight_at = 0;   // ...this far left of the pivot
    double hub = 0;                // the hub's radius
    bool shaded_hub = false;       // a shaded knob-like hub, else a plain dark one
    double dot = 0;                // a centre dot of this radius (0: none)
    Colour dot_colour = paint::bezel_light;
};

// A pointer bitmap of `width` x `height` turning about `pivot`.
Picture pointer(int width, int height, PIXPOINT pivot, const PointerDesign& design);

// Moves the origin to the centre of pixel (x, y).
void origin_at_pixel(const Canvas& c, int x, int y);

// A digit strip: `cells` cells of `cell` pixels, each with `digits[i]`
// centred in its upper `visible` rows; '-' draws a hatched blank cell.
void digit_strip(const Canvas& c, const std::string& digits, int cell, int visible, double size);

// A drum window: see-through `open_w` x `open_h` at the top left, the rest a frame.
void drum_window(const Canvas& c, int open_w, int open_h);

// A lamp lens, lit or dark, with its legend.
void lamp(const Canvas& c, double x, double y, double w, double h, const std::string& legend, bool lit, double size);

}  // namespace tovrix::artgen
