#pragma once

#include <string>

#include "tools/artgen/canvas.h"
#include "tools/artgen/scale.h"

namespace tovrix::artgen {

// Scale marks, placed by a needle's scale so that the needle given `value`
// points along them: a radial tick from r_inner to r_outer and a label
// centred at `radius`.
void tick(const Canvas& c, const Scale& s, double value, double r_inner, double r_outer, double width,
          const Colour& colour);
void label(const Canvas& c, const Scale& s, double value, double radius, const std::string& text, double size,
           const Colour& colour, double stretch = 1.0);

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

// Moves the origin to the centre of pixel (x, y).
void origin_at_pixel(const Canvas& c, int x, int y);

// A digit strip: `cells` cells of `cell` pixels, each with `digits[i]`
// centred in its upper `visible` rows; '-' draws a hatched blank cell.
void digit_strip(const Canvas& c, const std::string& digits, int cell, int visible, double size);

// A drum window: see-through `open_w` x `open_h` at the top left, the rest a frame.
void drum_window(const Canvas& c, int open_w, int open_h);

// A lamp lens, lit or dark, with its legend.
void lamp(const Canvas& c, double x, double y, double w, double h, const std::string& legend, bool lit,
          double size);

}  // namespace tovrix::artgen
