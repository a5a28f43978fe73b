/*
 * Turns the current state of gauge instances into items that hold plain positions, bitmap numbers,
 * texts and colours, and writes such a list as JSON. display_gauge() takes size and scale from
 * place_gauge(), then resolves each visible element against the instance's values and needles,
 * which are indexed like its elements. append_look() walks the same elements but appends raw bytes
 * of what decides their look, without bitmaps, placement or lighting. The two walks read the same
 * fields, so a change to one usually needs the same change in the other. The picture size
 * functions stand apart and check a size before it is used.
 */
#include "display/display_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/convert.h"
#include "sim/element_kind.h"

namespace tovrix::host {

namespace {

// Element texts are single bytes in the Windows Latin-1 range.
std::string latin1_to_utf8(const char* text, size_t size)
{
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        // Plain char may be signed, and then bytes from 0x80 up would compare as negative and pass
        // for ASCII. From 0x80 up each byte becomes two: 0xE9 turns into 0xC3 0xA9.
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A Windows colour value (0x00BBGGRR) as 0xRRGGBB.
uint32_t rgb_of_colorref(uint32_t c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

// Where a value puts a strip along one axis: the lower bound shows its start
// in the window, the upper its end; values beyond stay at the end they passed.
double strip_offset(double value, double start_value, double end_value, double travel)
{
    // Equal bounds would divide by zero, and a NaN value would pass through std::clamp, so both
    // leave the strip at its start. Bounds may also run downwards: value 5 between 10 and 0 gives
    // t = 0.5, and with a travel of 200 an offset of 100.
    if (!(start_value != end_value) || std::isnan(value)) return 0.0;
    double t = (value - start_value) / (end_value - start_value);
    return std::clamp(t, 0.0, 1.0) * travel;
}

// Copies the object as it lies in memory, pointers and byte order included, so the result has
// meaning only within the running process.
template <class T>
void append_bytes(std::string& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The icon index is held between 0 and the last icon: with three icons, a value of 7 shows icon 2.
// A count of zero or less is taken as one, because std::clamp is undefined when its upper bound
// lies below its lower.
int32_t icon_state(const ELEMENT_ICON& icon, double value)
{
    int32_t last = std::max(icon.num_icons, 1) - 1;
    return std::clamp(truncate_to_int32(value), 0, last);
}

std::string color_text(uint32_t rgb)
{
    // Room for the hash sign, six digits and the terminator; the mask below keeps the number to
    // six digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", rgb & 0xFFFFFF);
    return text;
}

}  // namespace

// The first element sets the gauge's size through its bitmap. A gauge with no elements, or with a
// text first, has no such bitmap and gets 0 x 0. The bitmap is read here if it was not already, so
// a ResourceError can come from a mere question of size.
std::pair<int, int> gauge_size(const GaugeInstance& instance, const std::string& module, Art& art)
{
    if (instance.elements.empty()) return {0, 0};
    const ELEMENT_HEADER* root = instance.elements.front();
    if (root->element_type == ELEMENT_TYPE_STRING) return {0, 0};
    const Bitmap& b = art.bitmap(module, root->resource_id);
    return {b.width, b.height};
}

// Both values must equal exactly 1.0; another nonzero value counts as off.
bool panel_lights_on(const Sim& sim)
{
    constexpr int32_t flood_lights = 10, panel_light_condition = 769;
    return sim.token(flood_lights) == 1.0 && sim.token(panel_light_condition) == 1.0;
}

// Leaves the gauge marked as not drawn and without items; display_gauge() builds on this result
// and sets the mark itself.
GaugeDisplay place_gauge(const GaugeInstance& instance, const std::string& module, Art& art, const Placement& placement)
{
    GaugeDisplay g;
    g.drawn = false;
    g.module = module;
    g.gauge = instance.gauge->gauge_name;
    std::tie(g.width, g.height) = gauge_size(instance, module, art);
    g.x = placement.x;
    g.y = placement.y;
    // A requested width of 200 on a gauge 100 wide gives scale_x 2, and scale_y follows it when no
    // height is asked for. A height alone changes only scale_y, so the gauge is stretched. A
    // natural size of zero is never divided by.
    if (placement.width && g.width > 0) g.scale_x = *placement.width / g.width;
    if (placement.height && g.height > 0)
        g.scale_y = *placement.height / g.height;
    else if (placement.width)
        g.scale_y = g.scale_x;
    return g;
}

GaugeDisplay display_gauge(const GaugeInstance& instance,
                           const std::string& module,
                           Art& art,
                           const Placement& placement,
                           bool night,
                           bool panel_lights)
{
    GaugeDisplay g = place_gauge(instance, module, art, placement);
    g.drawn = true;
    for (size_t n = 0; n < instance.elements.size(); ++n) {
        const ELEMENT_HEADER* e = instance.elements[n];
        if (e->image_flags & IMAGE_HIDDEN) continue;
        DisplayItem item;
        // The index counts hidden elements too, so it still points into instance.elements when
        // items have been left out.
        item.element = static_cast<int>(n);
        item.kind = e->element_type;
        item.flags = e->image_flags;
        item.transparent = e->image_flags & IMAGE_USE_TRANSPARENCY;
        // Bright elements stay lit at all times, luminous ones only while the panel lights are on.
        // By day nothing is dimmed, whatever the flags.
        const bool lit = (e->image_flags & IMAGE_USE_BRIGHT) || (panel_lights && (e->image_flags & IMAGE_USE_LUMINOUS));
        item.dim = night && !lit;
        item.x = e->position.x;
        item.y = e->position.y;
        const bool drawable = visit_element(
            e,
            Overloaded{
                [&](const ELEMENT_STATIC_IMAGE&) {
                    item.bitmap = e->resource_id;
                    // The returned bitmap is not needed here, but the call reads it into the cache
                    // and makes a missing one throw while the list is being built.
                    art.bitmap(module, item.bitmap);
                },
                [&](const ELEMENT_NEEDLE& needle) {
                    item.bitmap = e->resource_id;
                    art.bitmap(module, item.bitmap);
                    item.pivot_x = needle.header.ofs.x;
                    item.pivot_y = needle.header.ofs.y;
                    // Brings the angle into -180 to 180 degrees: 350 becomes -10.
                    item.angle = std::remainder(needle_angle(instance.needles[n], needle), 360.0);
                },
                [&](const ELEMENT_STRING& string) {
                    std::string_view text = element_text(string);
                    // The text ends up in JSON, whose library by default refuses to write strings
                    // that are not valid UTF-8.
                    item.text = latin1_to_utf8(text.data(), text.size());
                    // The length is bounded by the array, so a name that fills it without a
                    // terminator is not read past its end.
                    item.font.assign(string.font_name, strnlen(string.font_name, sizeof string.font_name));
                    item.box_width = string.img_size.x;
                    item.box_height = string.img_size.y;
                    item.font_size = string.img_size.y;
                    item.color = rgb_of_colorref(string.fg_color);
                    // Only a transparent text on black goes without a background; any other
                    // combination gets a filled box. The converted colour is compared, so the
                    // unused top byte of the Windows value has no say.
                    if (!(item.transparent && rgb_of_colorref(string.bg_color) == 0))
                        item.background = rgb_of_colorref(string.bg_color);
                },
                [&](const ELEMENT_ICON& icon) {
                    item.bitmap = e->resource_id + icon_state(icon, instance.values[n].value);
                    art.bitmap(module, item.bitmap);
                },
                [&](const ELEMENT_MOVING_IMAGE& moving) {
                    item.bitmap = e->resource_id;
                    // The window's bitmap is found by convention under the identifier after the
                    // strip's.
                    item.window = e->resource_id + 1;
                    const Bitmap& strip = art.bitmap(module, item.bitmap);
                    const Bitmap& window = art.bitmap(module, item.window);
                    // The window keeps the element's own position, so it must be saved before the
                    // strip is shifted below. With a strip 300 wide, a window 100 wide and a value
                    // halfway between its bounds, the travel is 200: an element at x = 50 has its
                    // strip at -50 and its window still at 50.
                    item.window_x = item.x;
                    item.window_y = item.y;
                    const ElementValue& v = instance.values[n];
                    item.x -= strip_offset(v.value_x, moving.min_x, moving.max_x, strip.width - window.width);
                    item.y -= strip_offset(v.value, moving.min_y, moving.max_y, strip.height - window.height);
                },
            });
        if (!drawable) continue;  // nothing a painter could draw
        g.items.push_back(std::move(item));
    }
    return g;
}

// Appends to `out` without clearing it, so a caller that reuses the string must empty it first.
// Nothing is read from Art, hence no ResourceError can arise here.
void append_look(const Panel& panel, std::string& out)
{
    for (const GaugeInstance& instance : panel.instances()) {
        // The gauge's address and its element count come first, so that adding or removing a gauge
        // or an element alters the bytes.
        append_bytes(out, instance.gauge);
        append_bytes(out, instance.elements.size());
        for (size_t n = 0; n < instance.elements.size(); ++n) {
            const ELEMENT_HEADER* e = instance.elements[n];
            append_bytes(out, e->element_type);
            // Written before the hidden test, so that hiding or showing an element alters the
            // bytes. What a hidden element holds is left out, as it cannot be seen.
            append_bytes(out, e->image_flags);
            if (e->image_flags & IMAGE_HIDDEN) continue;
            append_bytes(out, e->resource_id);
            append_bytes(out, e->position.x);
            append_bytes(out, e->position.y);
            visit_element(
                e,
                Overloaded{
                    [](const ELEMENT_STATIC_IMAGE&) {},
                    [&](const ELEMENT_NEEDLE& needle) {
                        // Reduced just as in display_gauge(), so equal positions a whole turn
                        // apart are not told apart by their turns.
                        append_bytes(out, std::remainder(needle_angle(instance.needles[n], needle), 360.0));
                        append_bytes(out, needle.header.ofs.x);
                        append_bytes(out, needle.header.ofs.y);
                    },
                    [&](const ELEMENT_STRING& string) {
                        const std::string_view text = element_text(string);
                        // The length goes ahead of the text so that its end cannot be confused
                        // with the bytes that follow.
                        append_bytes(out, text.size());
                        out.append(text);
                        append_bytes(out, string.fg_color);
                        append_bytes(out, string.bg_color);
                        append_bytes(out, string.img_size);
                        out.append(string.font_name, strnlen(string.font_name, sizeof string.font_name));
                    },
                    [&](const ELEMENT_ICON& icon) { append_bytes(out, icon_state(icon, instance.values[n].value)); },
                    [&](const ELEMENT_MOVING_IMAGE& moving) {
                        const ElementValue& v = instance.values[n];
                        // A travel of 1.0 gives the fraction of the way along, which stands in for
                        // the pixel offset without needing the sizes of strip and window.
                        append_bytes(out, strip_offset(v.value_x, moving.min_x, moving.max_x, 1.0));
                        append_bytes(out, strip_offset(v.value, moving.min_y, moving.max_y, 1.0));
                    },
                });
        }
    }
}

// Rounds up so that a partly covered last pixel still has room: 100.2 becomes 101. The sides stay
// floating point, so a huge scale cannot overflow an integer before picture_fits() has judged it.
PictureSize picture_size(double width, double height, double scale)
{
    return {std::ceil(width * scale), std::ceil(height * scale)};
}

// Each test is written so that NaN fails it, which makes an undefined size one that does not fit.
bool picture_fits(PictureSize size)
{
    return size.width >= 1.0 && size.width <= largest_picture_side && size.height >= 1.0 &&
           size.height <= largest_picture_side && size.width * size.height <= largest_picture_area;
}

// Meant for a size that picture_fits() has refused: anything of at least one pixel each way is
// reported as too large without a second check. Zero, negative and NaN sides get the other
// message.
std::string picture_size_problem(PictureSize size)
{
    char text[160];
    // snprintf stops at the buffer's end, so a size with hundreds of digits gives a shortened
    // message and no overrun.
    if (size.width >= 1.0 && size.height >= 1.0)
        std::snprintf(text,
                      sizeof text,
                      "%.0f x %.0f pixels, more than a picture can have (%d a side, %.0f in all)",
                      size.width,
                      size.height,
                      largest_picture_side,
                      largest_picture_area);
    else
        std::snprintf(text, sizeof text, "%.0f x %.0f pixels, less than one each way", size.width, size.height);
    return text;
}

nlohmann::json to_json(const DisplayList& list)
{
    using nlohmann::json;
    json gauges = json::array();
    for (const GaugeDisplay& g : list.gauges) {
        json items = json::array();
        for (const DisplayItem& i : g.items) {
            json item = {{"element", i.element},
                         {"kind", i.kind},
                         {"flags", i.flags},
                         {"transparent", i.transparent},
                         {"dim", i.dim},
                         {"x", i.x},
                         {"y", i.y}};
            // Every kind but text carries these three, so a reader finds a pivot and an angle on
            // elements that do not turn as well.
            if (i.kind != ELEMENT_TYPE_STRING) {
                item["bitmap"] = i.bitmap;
                item["pivot"] = {i.pivot_x, i.pivot_y};
                item["angle"] = i.angle;
            }
            // A negative number marks an item without a window; display_gauge() sets one for
            // moving images only.
            if (i.window >= 0) item["window"] = {{"bitmap", i.window}, {"x", i.window_x}, {"y", i.window_y}};
            if (i.kind == ELEMENT_TYPE_STRING) {
                item["text"] = i.text;
                item["font"] = i.font;
                item["font_size"] = i.font_size;
                item["box"] = {i.box_width, i.box_height};
                item["color"] = color_text(i.color);
                // Null tells a reader that no box is painted behind the text, as opposed to a
                // black one.
                item["background"] = i.background ? json(color_text(*i.background)) : json(nullptr);
            }
            items.push_back(std::move(item));
        }
        json gauge = {{"module", g.module},
                      {"gauge", g.gauge},
                      {"width", g.width},
                      {"height", g.height},
                      {"x", g.x},
                      {"y", g.y},
                      {"scale", {g.scale_x, g.scale_y}},
                      {"items", std::move(items)}};
        // Written only when false, so a missing key means the gauge was drawn.
        if (!g.drawn) gauge["drawn"] = false;
        gauges.push_back(std::move(gauge));
    }
    json faces = json::array();
    for (const WindowFace& f : list.faces)
        faces.push_back({{"window", f.window}, {"x", f.x}, {"y", f.y}, {"width", f.width}, {"height", f.height}});
    json out = {{"width", list.width},
                {"height", list.height},
                {"background", color_text(list.background)},
                {"night", list.night},
                {"night_level", list.night_level},
                {"faces", std::move(faces)},
                {"gauges", std::move(gauges)}};
    // Only where the host draws some: lists without them read as before.
    if (!list.shapes.empty()) {
        // Indexed by the enum's number, so the names must stay in the order in which
        // HostShape::Kind declares its values.
        static constexpr const char* kinds[] = {"disc", "ring", "line", "box", "text"};
        json shapes = json::array();
        for (const HostShape& h : list.shapes) {
            json shape = {{"kind", kinds[static_cast<int>(h.kind)]},
                          {"x", h.x},
                          {"y", h.y},
                          {"color", color_text(h.color)},
                          {"dim", h.dim}};
            switch (h.kind) {
                case HostShape::Kind::disc: shape["radius"] = h.radius; break;
                case HostShape::Kind::ring:
                    shape["radius"] = h.radius;
                    shape["line_width"] = h.line_width;
                    break;
                case HostShape::Kind::line:
                    shape["x2"] = h.x2;
                    shape["y2"] = h.y2;
                    shape["line_width"] = h.line_width;
                    break;
                case HostShape::Kind::box:
                    // A box keeps its size in the fields that hold the end point of a line, so x2
                    // and y2 are lengths here and not coordinates.
                    shape["width"] = h.x2;
                    shape["height"] = h.y2;
                    break;
                case HostShape::Kind::text:
                    shape["text"] = h.text;
                    shape["font_size"] = h.font_size;
                    break;
            }
            shapes.push_back(std::move(shape));
        }
        out["shapes"] = std::move(shapes);
    }
    return out;
}

}  // namespace tovrix::host
