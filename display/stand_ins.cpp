#include "display/stand_ins.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "modules/main_tokens.h"

namespace tovrix::host {

namespace {

// A palette of their own: a blue-grey, unlike the modules' black dials.
constexpr uint32_t bezel = 0x1c2530, face = 0x34414f, marking = 0xdfe6ee, pointer = 0xf2f2f2;
constexpr uint32_t sky = 0x3f7fbf, ground = 0x7a5632, lamp_off = 0x22272c, lamp_green = 0x35d05a, lamp_red = 0xe03a2e;
constexpr double gear_down = 16383;  // token value, down and locked

// Where a point at `angle` degrees (clockwise from twelve o'clock) and
// `distance` from (cx, cy) lies.
std::pair<double, double> at(double cx, double cy, double angle, double distance)
{
    // Picture y grows downwards, hence the minus before the cosine: angle 0 lies straight above
    // the centre and 90 to its right.
    const double a = angle * std::numbers::pi / 180.0;
    return {cx + distance * std::sin(a), cy - distance * std::cos(a)};
}

// Collects shapes in the order of the calls, which callers use to put pointers after the dial
// beneath them.
class Drawing {
public:
    // HostShape is filled by position: kind, x, y, then an end point or a width and height,
    // radius, stroke width, colour, text and text size. Fields a kind has no use for are given as
    // 0, or 1 for the stroke.
    void disc(double x, double y, double r, uint32_t c) { add({HostShape::Kind::disc, x, y, 0, 0, r, 1, c, {}, 0}); }
    void ring(double x, double y, double r, double w, uint32_t c)
    {
        add({HostShape::Kind::ring, x, y, 0, 0, r, w, c, {}, 0});
    }
    void line(double x, double y, double x2, double y2, double w, uint32_t c)
    {
        add({HostShape::Kind::line, x, y, x2, y2, 0, w, c, {}, 0});
    }
    void box(double x, double y, double w, double h, uint32_t c)
    {
        add({HostShape::Kind::box, x, y, w, h, 0, 1, c, {}, 0});
    }
    void text(double x, double y, std::string s, double size, uint32_t c = marking)
    {
        add({HostShape::Kind::text, x, y, 0, 0, 0, 1, c, std::move(s), size});
    }
    // A needle from the centre, `length` long, at `angle`.
    void needle(double cx, double cy, double angle, double length, double w)
    {
        const auto [x, y] = at(cx, cy, angle, length);
        line(cx, cy, x, y, w, pointer);
    }
    // Ticks between radius r1 and r2 every `step` degrees from `from` to `to`.
    void ticks(double cx, double cy, double r1, double r2, double from, double to, double step, double w)
    {
        // The small allowance keeps the last tick when repeated adding has drifted slightly above
        // `to`. Full circles end short of 360, so the tick at 0 is not drawn twice.
        for (double a = from; a <= to + 1e-9; a += step) {
            const auto [x1, y1] = at(cx, cy, a, r1);
            const auto [x2, y2] = at(cx, cy, a, r2);
            line(x1, y1, x2, y2, w, marking);
        }
    }
    // Moves the shapes out, so it is the last call on a Drawing.
    std::vector<HostShape> take() { return std::move(m_shapes); }

private:
    void add(HostShape s) { m_shapes.push_back(std::move(s)); }
    std::vector<HostShape> m_shapes;
};

void altimeter(Drawing& d, double cx, double cy, double r, const Sim& sim)
{
    // Fifty fine ticks, each 20 feet for the long needle; the ten heavy ones below stand at the
    // digits, 100 feet apart for the long needle and 1000 for the short.
    d.ticks(cx, cy, r * 0.80, r * 0.92, 0, 358, 7.2, 1);
    d.ticks(cx, cy, r * 0.72, r * 0.92, 0, 324, 36, 2);
    for (int n = 0; n < 10; ++n) {
        const auto [x, y] = at(cx, cy, n * 36.0, r * 0.58);
        d.text(x, y, std::to_string(n), r * 0.2);
    }
    d.text(cx, cy + r * 0.34, "ALT", r * 0.13);
    const double feet = sim.token(TOKEN_ALTITUDE);
    // A token that is not finite is shown as 0, which keeps NaN out of the shapes' coordinates.
    const double shown = std::isfinite(feet) ? feet : 0.0;
    // The short needle turns once in 10000 feet, the long one once in 1000. At 12500 feet they
    // stand at 90 and 180 degrees. fmod keeps the sign, so below zero both turn backwards from the
    // top.
    d.needle(cx, cy, std::fmod(shown, 10000.0) / 10000.0 * 360.0, r * 0.45, r * 0.07);
    d.needle(cx, cy, std::fmod(shown, 1000.0) / 1000.0 * 360.0, r * 0.82, r * 0.035);
}

void attitude(Drawing& d, double cx, double cy, double r)
{
    const double face_r = r * 0.9;
    // The sky covers the whole disc first; the ground is then laid over its lower half.
    d.disc(cx, cy, face_r, sky);
    // Level flight: the ground fills the lower half, one chord a pixel.
    for (double y = 0.5; y < face_r; y += 1.0) {
        const double half = std::sqrt(face_r * face_r - y * y);
        d.line(cx - half, cy + y, cx + half, cy + y, 1.2, ground);
    }
    d.line(cx - face_r, cy, cx + face_r, cy, 2, pointer);
    // Pitch marks at 0.025 of the radius for each degree: 10 lies a quarter of the radius from the
    // horizon, 20 half of it and drawn longer.
    for (double p : {-20.0, -10.0, 10.0, 20.0}) {
        const double half = r * (std::abs(p) == 10.0 ? 0.16 : 0.26);
        d.line(cx - half, cy - p * r * 0.025, cx + half, cy - p * r * 0.025, 1, pointer);
    }
    d.ticks(cx, cy, face_r * 0.86, face_r, -60, 60, 30, 2);
    // The aircraft symbol, fixed.
    d.line(cx - r * 0.42, cy, cx - r * 0.14, cy, r * 0.05, 0xf0c020);
    d.line(cx + r * 0.14, cy, cx + r * 0.42, cy, r * 0.05, 0xf0c020);
    d.disc(cx, cy, r * 0.04, 0xf0c020);
}

void heading(Drawing& d, double cx, double cy, double r)
{
    // The card does not turn: north stays at the top whatever the aircraft's heading.
    d.ticks(cx, cy, r * 0.78, r * 0.9, 0, 355, 5, 1);
    d.ticks(cx, cy, r * 0.70, r * 0.9, 0, 330, 30, 2);
    // Tens of degrees at every 30, with letters at the four cardinal points, where n is a multiple
    // of 3 and the text is larger.
    const char* names[] = {"N", "3", "6", "E", "12", "15", "S", "21", "24", "W", "30", "33"};
    for (int n = 0; n < 12; ++n) {
        const auto [x, y] = at(cx, cy, n * 30.0, r * 0.56);
        d.text(x, y, names[n], r * (n % 3 == 0 ? 0.17 : 0.12));
    }
    // Lubber line and the aircraft at the centre.
    d.line(cx, cy - r * 0.92, cx, cy - r * 0.74, 3, 0xf0c020);
    d.line(cx, cy - r * 0.3, cx, cy + r * 0.3, r * 0.05, pointer);
    d.line(cx - r * 0.22, cy - r * 0.05, cx + r * 0.22, cy - r * 0.05, r * 0.05, pointer);
    d.line(cx - r * 0.1, cy + r * 0.26, cx + r * 0.1, cy + r * 0.26, r * 0.04, pointer);
}

// The clock at ten past ten when the flight starts, its hands running with
// the flight's time; the second hand steps each whole second.
constexpr double clock_start = (10 * 60 + 10) * 60.0;  // seconds past twelve

void clock(Drawing& d, double cx, double cy, double r, double seconds)
{
    d.ticks(cx, cy, r * 0.80, r * 0.9, 0, 354, 6, 1);
    d.ticks(cx, cy, r * 0.68, r * 0.9, 0, 330, 30, 2);
    for (int n : {12, 3, 6, 9}) {
        const auto [x, y] = at(cx, cy, n * 30.0, r * 0.52);
        d.text(x, y, std::to_string(n), r * 0.2);
    }
    // Negative or non-finite times count as 0, and the sum wraps after twelve hours. At the start
    // t is 36600, which puts the hour hand at 305 degrees and the minute hand at 60.
    const double t = std::fmod(clock_start + (std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0), 12 * 3600.0);
    d.needle(cx, cy, t / 3600.0 * 30.0, r * 0.45, r * 0.07);
    d.needle(cx, cy, std::fmod(t, 3600.0) / 60.0 * 6.0, r * 0.75, r * 0.04);
    // floor makes the second hand step; the other two hands move smoothly.
    const auto [sx, sy] = at(cx, cy, std::floor(std::fmod(t, 60.0)) * 6.0, r * 0.8);
    d.line(cx, cy, sx, sy, std::max(1.0, r * 0.015), 0xf0c020);
}

void flaps(Drawing& d, double cx, double cy, double r, const Sim& sim)
{
    // The detents the flap lever has, spread over 270 degrees.
    constexpr double detents[] = {0, 1, 5, 15, 25, 40, 50};
    constexpr double from = -135, span = 270;
    auto angle = [&](double flap) {
        // Limited to the scale's ends, so the needle cannot leave the marks; a value that is not
        // finite reads as 0.
        const double f = std::clamp(std::isfinite(flap) ? flap : 0.0, 0.0, 50.0);
        // Evenly between neighbouring detents, as the lever's marks stand.
        size_t k = 0;
        while (k + 2 < std::size(detents) && f > detents[k + 1]) ++k;
        // Flap 10 lies halfway between detents 5 and 15, so k is 2, part is 0.5 and the angle is
        // -135 + 270 * 2.5 / 6 = -22.5. The loop stops k at the last but one detent, so k + 1
        // stays inside the table.
        const double part = (f - detents[k]) / (detents[k + 1] - detents[k]);
        return from + span * (double(k) + std::clamp(part, 0.0, 1.0)) / double(std::size(detents) - 1);
    };
    // The marks use the same function as the needle, so the two agree at each detent.
    for (double detent : detents) {
        const double a = angle(detent);
        const auto [x1, y1] = at(cx, cy, a, r * 0.74);
        const auto [x2, y2] = at(cx, cy, a, r * 0.9);
        d.line(x1, y1, x2, y2, 2, marking);
        const auto [tx, ty] = at(cx, cy, a, r * 0.55);
        d.text(tx, ty, detent == 0 ? "UP" : std::to_string(int(detent)), r * 0.16);
    }
    d.text(cx, cy + r * 0.7, "FLAPS", r * 0.14);
    d.needle(cx, cy, angle(sim.token(TOKEN_FLAPS)), r * 0.8, r * 0.06);
}

// The gear panel: a lamp for each gear (green down and locked, red in
// transit, dark up) and the lever, up or down as the gear goes.
void gear(Drawing& d, const PanelStandIn& s, double top, const Sim& sim)
{
    const double x = s.x, y = top + s.y, w = s.width, h = s.height;
    d.box(x, y, w, h, bezel);
    d.box(x + 4, y + 4, w - 8, h - 8, face);
    const double gears[] = {sim.token(TOKEN_GEAR_1), sim.token(TOKEN_GEAR_2)};
    const char* names[] = {"LEFT", "RIGHT"};
    const double lamp_r = std::min(w * 0.16, h * 0.07);
    for (int k = 0; k < 2; ++k) {
        const double lx = x + w * (k ? 0.72 : 0.28), ly = y + h * 0.12;
        const double g = std::isfinite(gears[k]) ? gears[k] : 0.0;
        // Green begins one unit below the full value. Anything above 0 but short of that is red.
        d.disc(lx, ly, lamp_r, g >= gear_down - 1 ? lamp_green : g > 0 ? lamp_red : lamp_off);
        d.ring(lx, ly, lamp_r, 1.5, 0x101418);
        d.text(lx, ly + lamp_r + h * 0.04, names[k], w * 0.11);
    }
    // The knob follows the gear that is further down, from half travel on. With tokens of 10000
    // and 0 the knob is down while the lamps are red and dark.
    const bool down = std::max(gears[0], gears[1]) >= gear_down / 2;
    // The lever's slot, its knob at the lower end when down.
    const double cx = x + w / 2, slot_top = y + h * 0.40, slot_bottom = y + h * 0.84;
    d.line(cx, slot_top, cx, slot_bottom, w * 0.08, 0x101418);
    d.text(cx, slot_top - h * 0.035, "UP", w * 0.12);
    d.text(cx, slot_bottom + h * 0.045, "DOWN", w * 0.12);
    // Keeps the knob's centre a little inside the end of the slot.
    const double knob_y = down ? slot_bottom - w * 0.12 : slot_top + w * 0.12;
    d.disc(cx, knob_y, w * 0.16, 0xe8e8e8);
    d.ring(cx, knob_y, w * 0.16, 1.5, 0x808890);
    d.text(cx + w * 0.3, y + h * 0.58, down ? "DN" : "UP", w * 0.1, down ? lamp_green : marking);
}

// Two test switches, as the aircraft's own warning test panel has them.
void warning_tests(Drawing& d, const PanelStandIn& s, double top)
{
    const double x = s.x, y = top + s.y, w = s.width, h = s.height;
    d.box(x, y, w, h, bezel);
    d.box(x + 3, y + 3, w - 6, h - 6, face);
    const char* names[] = {"GPWS TEST", "WARN TEST"};
    for (int k = 0; k < 2; ++k) {
        const double bx = x + w * (k ? 0.75 : 0.25), by = y + h * 0.38;
        d.disc(bx, by, h * 0.17, 0xc8ccd0);
        d.ring(bx, by, h * 0.17, 1.5, 0x101418);
        d.text(bx, y + h * 0.8, names[k], h * 0.2);
    }
}

}  // namespace

// Gear and warning tests fill their rectangle and return early. The other kinds share a round
// dial; a kind that matches none of them gives a blank one.
std::vector<HostShape> draw_stand_in(const PanelStandIn& s, double top, const Sim& sim, double seconds)
{
    Drawing d;
    if (s.kind == "gear") {
        gear(d, s, top, sim);
        return d.take();
    }
    if (s.kind == "warning_tests") {
        warning_tests(d, s, top);
        return d.take();
    }
    // The largest circle that fits, centred in the box: 80 by 60 gives a radius of 30 with its
    // centre 40 from the left.
    const double r = std::min(s.width, s.height) / 2.0;
    const double cx = s.x + s.width / 2.0, cy = top + s.y + s.height / 2.0;
    d.disc(cx, cy, r, bezel);
    d.disc(cx, cy, r * 0.93, face);
    if (s.kind == "altimeter") altimeter(d, cx, cy, r, sim);
    if (s.kind == "attitude") attitude(d, cx, cy, r);
    if (s.kind == "heading") heading(d, cx, cy, r);
    if (s.kind == "clock") clock(d, cx, cy, r, seconds);
    if (s.kind == "flaps") flaps(d, cx, cy, r, sim);
    // The hub comes last so that it lies over the needles' inner ends.
    d.disc(cx, cy, r * 0.05, 0x101418);
    return d.take();
}

}  // namespace tovrix::host
