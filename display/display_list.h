// Display lists: what every placed gauge shows, element by element, as plain
// data. The host computes them from the element trees and the latest update;
// painters only draw them (the Cairo painter in render/, others from JSON).
//
// Coordinates are gauge pixels inside a gauge (its root bitmap's pixels,
// origin top-left, y down) and picture pixels outside; angles are degrees
// clockwise on the picture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "display/art.h"
#include "sim/panel.h"

namespace tovrix::host {

// One drawn element.
struct DisplayItem {
    int element = 0;           // place along the gauge's element chain, root 0
    int32_t kind = 0;          // element kind (ELEMENT_TYPE_*)
    uint32_t flags = 0;        // image flags as they stood
    bool transparent = false;  // pure black (0,0,0) is see-through
    bool dim = false;          // drawn dimmed: night, and the element is neither bright nor lit (display_gauge)

    // An image: bitmap `bitmap` of the gauge's module, its pixel
    // (pivot_x, pivot_y) put at (x, y) and turned by `angle` about it.
    int32_t bitmap = -1;
    double x = 0.0, y = 0.0;
    double pivot_x = 0.0, pivot_y = 0.0;
    double angle = 0.0;

    // A moving image is seen through its window: bitmap `window` with its
    // top-left at (window_x, window_y). Nothing of the strip shows outside
    // the window's rectangle, and the window is drawn over the strip, its
    // pure black see-through.
    int32_t window = -1;
    double window_x = 0.0, window_y = 0.0;

    // A string (bitmap -1): `text` (UTF-8) from the top-left (x, y) of a box
    // of box_width x box_height, in `font` with an em of font_size pixels.
    std::string text;
    std::string font;
    double font_size = 0.0;
    double box_width = 0.0, box_height = 0.0;
    uint32_t color = 0;                  // 0xRRGGBB
    std::optional<uint32_t> background;  // 0xRRGGBB box fill; none: see-through
};

// One placed gauge: its items in drawing order, within its own size, put on
// the picture at (x, y) and stretched by (scale_x, scale_y). Nothing of it is
// drawn outside its own size.
struct GaugeDisplay {
    std::string module;
    std::string gauge;
    int width = 0, height = 0;  // its root bitmap's size
    double x = 0.0, y = 0.0;
    double scale_x = 1.0, scale_y = 1.0;
    std::vector<DisplayItem> items;
    // False: a gauge of a window not drawn this time, which keeps its place
    // in the list with its place on the picture and no items.
    bool drawn = true;
};

// A panel window's background bitmap, stretched over the window's rectangle
// under its gauges, with pure black see-through and dimmed at night: bitmap 0
// of `module` (file_module of the bitmap file).
struct WindowFace {
    size_t window = 0;  // the panel file's window, counted from 0
    std::string module;
    double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
};

// A shape the host draws itself, not a gauge, in picture pixels: the
// stand-ins for the aircraft's own instruments (stand_ins.h) and a sheet's
// window titles. Over the faces, under the gauges.
struct HostShape {
    enum class Kind { disc, ring, line, box, text };
    Kind kind = Kind::disc;
    double x = 0.0, y = 0.0;    // centre (disc, ring, text), start (line), top-left (box)
    double x2 = 0.0, y2 = 0.0;  // end (line), width and height (box)
    double radius = 0.0;        // disc, ring
    double line_width = 1.0;    // ring, line
    uint32_t color = 0xffffff;  // 0xRRGGBB
    std::string text;           // text: centred on (x, y), font_size pixels to the em, bold
    double font_size = 0.0;
    bool dim = false;  // drawn dimmed: night, and a stand-in while the panel's lights are off
};

struct DisplayList {
    double width = 0.0, height = 0.0;  // the picture, before any painter's scale
    uint32_t background = 0x2b2e31;    // 0xRRGGBB under every gauge (dimmed at night)
    bool night = false;
    double night_level = 0.3;          // brightness of dimmed colours, 0 to 1
    std::vector<WindowFace> faces;     // drawn over the background, under the gauges
    std::vector<HostShape> shapes;     // drawn over the faces, under the gauges
    std::vector<GaugeDisplay> gauges;  // in drawing order
};

// Where a gauge goes on the picture: its top-left, and the size it is
// stretched to (only a width: the height keeps its proportions; neither: its
// own size).
struct Placement {
    double x = 0.0, y = 0.0;
    std::optional<double> width, height;
};

// What one placed gauge shows now. Hidden elements give no item (their
// children still do). Bitmap sizes come from `art` (ResourceError when one
// is missing or cannot be read). At night every element is dimmed but the
// bright ones (0x4) and, with the panel's lights on, the luminous ones
// (0x4000), which the panel system then draws lit.
// Where a placed gauge goes, without its items (drawn false): what
// display_gauge gives but for the elements, without reading a bitmap but the
// root's size.
GaugeDisplay place_gauge(const GaugeInstance& instance,
                         const std::string& module,
                         Art& art,
                         const Placement& placement);

GaugeDisplay display_gauge(const GaugeInstance& instance,
                           const std::string& module,
                           Art& art,
                           const Placement& placement,
                           bool night,
                           bool panel_lights = false);

// What the placed gauges show, appended to `out` as bytes: those of two
// moments are the same exactly when every placed gauge's display list is,
// whatever the art (the elements' kinds, flags, bitmaps and places, the
// needles' angles, the icons' states, the moving images' places along their
// strips, the strings' texts and colours), without reading a bitmap.
void append_look(const Panel& panel, std::string& out);

// Whether the panel's lights are on, as the flood overlays take them: the
// flood lighting (token 10) and the panel light condition (token 769) both
// exactly 1.
bool panel_lights_on(const Sim& sim);

// The size a gauge is drawn at without stretching: its root bitmap's.
std::pair<int, int> gauge_size(const GaugeInstance& instance, const std::string& module, Art& art);

// The largest picture a painter makes: at most largest_picture_side pixels
// each way (Cairo's image surfaces end there) and largest_picture_area in all
// (512 MiB of picture).
inline constexpr int largest_picture_side = 32767;
inline constexpr double largest_picture_area = 1 << 27;

// The whole pixels of a picture of width x height at `scale`, each side
// rounded up.
struct PictureSize {
    double width, height;
};
PictureSize picture_size(double width, double height, double scale = 1.0);

// Whether such a picture is at least a pixel each way and within the limits.
bool picture_fits(PictureSize size);

// What is wrong with a picture that does not fit, for the message refusing
// it: "12992 x 30272 pixels, more than a picture can have (32767 a side,
// 134217728 in all)", or "0 x 5 pixels, less than one each way".
std::string picture_size_problem(PictureSize size);

nlohmann::json to_json(const DisplayList& list);

}  // namespace tovrix::host
