// The main panel's layouts: where the captain's and the first officer's
// panels have their instruments, in the two layouts the flood pictures come
// in. The flood pictures (flood_art.cpp) and the panel faces under the
// instruments (panel_art.cpp) are drawn from the same tables, so that by
// night and by day the holes lie in the same places.
#pragma once

#include <string>
#include <vector>

namespace tovrix::artgen {

// A hole in the panel for an instrument: round or square, with its legend
// below. `own` names an instrument of the aircraft's own, which this
// cockpit does not provide ("" for one of ours; a new line, '\n', may split
// it); the day face shows a blank plate there saying so.
struct Hole {
    bool round;
    double x, y, w, h;
    const char* legend;
    const char* own = "";
};

// Lettering on the panel itself, centred on (x, y).
struct Caption {
    double x, y;
    const char* text;
};

struct Layout {
    std::vector<Hole> holes;
    std::vector<double> seams;        // x of the joints between panel sections
    std::vector<Caption> captions{};  // the day face's lettering beside the switches
};

constexpr int panel_w = 1024, panel_h = 512;

Layout captain_layout();
Layout first_officer_layout();
Layout captain_layout_2();
Layout first_officer_layout_2();

// The layout a flood gauge shows, by the gauge's name; null for any other.
const Layout* flood_gauge_layout(const std::string& gauge);

}  // namespace tovrix::artgen
