/*
 * Draws a flight record as one SVG document, written front to back to a stream. All layout is
 * worked out first: event labels are packed into rows, and the number of rows pushes the two
 * plots, the time axis and the phase labels down the page. The drawing then follows in painting
 * order, since later SVG elements cover earlier ones: grid, loop bands, plot frames, curves, event
 * lines and phases. Everything shares one mapping from seconds to x, so events, curves and phases
 * line up.
 */
#include "apps/tovrix/timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "apps/tovrix/aural_catalog.h"
#include "apps/tovrix/aural_table.h"

namespace tovrix::app {

namespace {

// Layout, in pixels.
constexpr double left = 80, right_margin = 40;
// At 3 pixels a second, runs under 300 s are stretched to 900 pixels and runs over 2000 s are
// squeezed into 6000.
constexpr double pixels_per_second = 3, min_plot_width = 900, max_plot_width = 6000;
constexpr double label_top = 44, label_row = 14, max_label_rows = 30;
constexpr double plot_gap = 34, radio_height = 230, speed_height = 190;
// Estimated widths per character, as no font is measured here; they decide when labels collide and
// how much room the phases get.
constexpr double label_char = 6.4, phase_char = 5.6, max_phase_band = 420;

// Works character by character, so the ampersands it writes are not escaped again. Text from the
// record and the title must pass through it, or a stray < would break the XML.
std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// One decimal, so 12.34 becomes 12.3: a tenth of a pixel is enough and keeps the file small.
std::string num(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// A round step for an axis spanning `span` with about `count` ticks.
double nice_step(double span, double count)
{
    // Rounds the raw step up to 1, 2, 2.5, 5 or 10 times a power of ten: a span of 1000 with 3
    // ticks gives 333.3, power 100 and a step of 500. The span must be above zero for the
    // logarithm, which the callers ensure with their minimums.
    double raw = span / count, power = std::pow(10, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * power >= raw) return m * power;
    // Reached only if rounding in log10 or pow leaves the power too small.
    return 10 * power;
}

// Returns string literals, so a Label can keep the bare pointer. Sounds whose heard text opens
// with a quotation mark are blue, other plain sounds green.
const char* colour(const AuralEvent& e, const AuralSound& sound)
{
    switch (e.heard) {
    case audio::Heard::loop_start:
    case audio::Heard::loop_stop: return "#c0392b";
    case audio::Heard::silenced: return "#777777";
    case audio::Heard::refused: return "#8e44ad";
    default: return !sound.heard.empty() && sound.heard.front() == '"' ? "#1f5fbf" : "#2e7d4f";
    }
}

}  // namespace

void write_timeline_svg(std::ostream& out, const FlightRecord& record, const std::string& title)
{
    const int64_t frames = record.frames();
    // At least one second, so that an empty record does not divide by zero in x_at.
    const double duration = std::max(record.seconds(frames), 1.0);
    const double plot_width = std::clamp(duration * pixels_per_second, min_plot_width, max_plot_width);
    auto x_at = [&](double seconds) { return left + plot_width * std::clamp(seconds / duration, 0.0, 1.0); };

    // Event labels, each on the first row where it does not run into the one before.
    struct Label {
        double x;
        bool leftwards;  // near the right edge the text ends at its line
        int row;
        std::string text, tip;
        const char* colour;
    };
    std::vector<Label> labels;
    // For each label row, the x where its last label ends.
    std::vector<double> row_end;
    for (const AuralEvent& e : record.events()) {
        if (e.heard == audio::Heard::loop_stop) continue;  // drawn as the end of its band
        AuralSound sound = aural_sound(e.file);
        std::string text = e.heard == audio::Heard::silenced ? "all sounds end" : std::string(sound.name);
        if (e.heard != audio::Heard::silenced && !sound.heard.empty()) text.append(" ").append(sound.heard);
        if (e.heard == audio::Heard::loop_start) text += " (loop)";
        if (e.heard == audio::Heard::refused) text += " (refused)";
        // A text of 20 characters counts as 20 * 6.4 + 8 = 136 pixels. On a 900 pixel plot the
        // limit is 80 + 900 + 40 = 1020, so at x = 900 it would reach 1036 and is turned
        // leftwards, starting at 764.
        double x = x_at(record.seconds(e.frame)), width = static_cast<double>(text.size()) * label_char + 8;
        bool leftwards = x + width > left + plot_width + right_margin;
        double start = leftwards ? x - width : x;
        // Takes the first row that is free at the label's start, or opens a new one. Once all 30
        // rows exist, the row ending furthest left is reused, and labels may then overlap.
        size_t row = 0;
        while (row < row_end.size() && row_end[row] > start) ++row;
        if (row == row_end.size()) {
            if (static_cast<double>(row_end.size()) < max_label_rows)
                row_end.push_back(0);
            else
                row = static_cast<size_t>(std::min_element(row_end.begin(), row_end.end()) - row_end.begin());
        }
        // A leftward label ends at its own line, plus a small gap.
        row_end[row] = leftwards ? x + 4 : x + width;
        std::string tip = clock_time(record.seconds(e.frame)) + "  " + text + ": " + std::string(sound.cause);
        if (!e.problem.empty()) tip += " [" + e.problem + "]";
        labels.push_back({x, leftwards, static_cast<int>(row), text, tip, colour(e, sound)});
    }

    // One row is reserved even without events, which puts the radio plot at 44 + 14 + 16 = 74.
    const double radio_top = label_top + label_row * static_cast<double>(std::max<size_t>(row_end.size(), 1)) + 16;
    const double speed_top = radio_top + radio_height + plot_gap;
    const double axis_y = speed_top + speed_height;
    size_t longest_phase = 0;
    for (const PhaseMark& m : record.marks()) longest_phase = std::max(longest_phase, m.label.size());
    // Phase labels are rotated, so the longest one sets the height of the band: 20 characters need
    // 20 * 5.6 + 10 = 122 pixels.
    const double phase_band = std::min(static_cast<double>(longest_phase) * phase_char + 10, max_phase_band);
    const double width = left + plot_width + right_margin, height = axis_y + 40 + phase_band + 10;
    // The inverse of the band formula: 410 / 5.6 gives 73 characters, the longest label that fits
    // the capped band.
    const auto max_phase_chars = static_cast<size_t>((max_phase_band - 10) / phase_char);

    double radio_max = std::max<double>(100, record.highest_radio_altitude_ft());
    double speed_max = std::max<double>(1000, record.fastest_vertical_speed_fpm());
    const double radio_step = nice_step(radio_max, 5), speed_step = nice_step(speed_max, 3);
    // Rounded up to whole steps so that the top grid line falls on the frame: a highest altitude
    // of 2600 ft gives a step of 1000 and a scale to 3000.
    radio_max = std::ceil(radio_max / radio_step) * radio_step;
    speed_max = std::ceil(speed_max / speed_step) * speed_step;
    // SVG's y grows downwards, hence the 1 minus. Values off the scale are held at the frame, so
    // altitudes below zero lie on the bottom line.
    auto radio_y = [&](double ft) { return radio_top + radio_height * (1 - std::clamp(ft, 0.0, radio_max) / radio_max); };
    // Zero is at mid-height; the full positive speed reaches the top and the full negative speed
    // the bottom.
    auto speed_y = [&](double fpm) { return speed_top + speed_height / 2 * (1 - std::clamp(fpm, -speed_max, speed_max) / speed_max); };

    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << num(width) << "\" height=\"" << num(height) << "\" viewBox=\"0 0 "
        << num(width) << ' ' << num(height) << "\" font-family=\"DejaVu Sans, Arial, sans-serif\">\n";
    out << "<style>text{font-size:11px;fill:#222}.axis{font-size:10px;fill:#555}.phase{font-size:9.5px;fill:#666}"
           ".grid{stroke:#e3e3e3;stroke-width:1}.frame{fill:none;stroke:#999}.curve{fill:none;stroke-width:1.6}</style>\n";
    out << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    out << "<text x=\"" << num(left) << "\" y=\"24\" style=\"font-size:15px;font-weight:bold\">" << escaped(title) << "</text>\n";

    // Time grid and axis.
    const double time_step = nice_step(duration, plot_width / 90);
    // The small tolerance keeps the last grid line when repeated addition overshoots the end by a
    // rounding error.
    for (double t = 0; t <= duration + 1e-9; t += time_step) {
        double x = x_at(t);
        out << "<line class=\"grid\" x1=\"" << num(x) << "\" y1=\"" << num(radio_top) << "\" x2=\"" << num(x) << "\" y2=\"" << num(axis_y)
            << "\"/>\n";
        out << "<text class=\"axis\" x=\"" << num(x) << "\" y=\"" << num(axis_y + 14) << "\" text-anchor=\"middle\">"
            << clock_time(t).substr(0, clock_time(t).size() - 3) << "</text>\n";
    }
    out << "<text class=\"axis\" x=\"" << num(left + plot_width) << "\" y=\"" << num(axis_y + 28) << "\" text-anchor=\"end\">time (min:s)</text>\n";

    // Loops as bands from their start to their stop (or the end of the run).
    const auto& events = record.events();
    for (size_t i = 0; i < events.size(); ++i) {
        const AuralEvent& e = events[i];
        if (e.heard != audio::Heard::loop_start) continue;
        // A loop ends at the first later stop with its own id or at the first silencing, which
        // ends every loop. This relies on the events being in time order.
        double end = duration;
        for (size_t j = i + 1; j < events.size(); ++j)
            if ((events[j].heard == audio::Heard::loop_stop && events[j].id == e.id) || events[j].heard == audio::Heard::silenced) {
                end = record.seconds(events[j].frame);
                break;
            }
        // At least one pixel wide, so that a very short loop still shows.
        double x1 = x_at(record.seconds(e.frame)), x2 = std::max(x_at(end), x1 + 1);
        out << "<rect x=\"" << num(x1) << "\" y=\"" << num(radio_top) << "\" width=\"" << num(x2 - x1) << "\" height=\"" << num(axis_y - radio_top)
            << "\" fill=\"#c0392b\" fill-opacity=\"0.13\"/>\n";
    }

    // The two plots.
    for (double v = 0; v <= radio_max + 1e-9; v += radio_step) {
        out << "<line class=\"grid\" x1=\"" << num(left) << "\" y1=\"" << num(radio_y(v)) << "\" x2=\"" << num(left + plot_width) << "\" y2=\""
            << num(radio_y(v)) << "\"/>\n";
        out << "<text class=\"axis\" x=\"" << num(left - 6) << "\" y=\"" << num(radio_y(v) + 3) << "\" text-anchor=\"end\">" << v << "</text>\n";
    }
    // speed_max is a whole number of steps, so one of these lines falls on zero.
    for (double v = -speed_max; v <= speed_max + 1e-9; v += speed_step) {
        out << "<line class=\"grid\" x1=\"" << num(left) << "\" y1=\"" << num(speed_y(v)) << "\" x2=\"" << num(left + plot_width) << "\" y2=\""
            << num(speed_y(v)) << "\"/>\n";
        out << "<text class=\"axis\" x=\"" << num(left - 6) << "\" y=\"" << num(speed_y(v) + 3) << "\" text-anchor=\"end\">" << v << "</text>\n";
    }
    out << "<rect class=\"frame\" x=\"" << num(left) << "\" y=\"" << num(radio_top) << "\" width=\"" << num(plot_width) << "\" height=\""
        << num(radio_height) << "\"/>\n";
    out << "<rect class=\"frame\" x=\"" << num(left) << "\" y=\"" << num(speed_top) << "\" width=\"" << num(plot_width) << "\" height=\""
        << num(speed_height) << "\"/>\n";
    out << "<text x=\"" << num(left + 6) << "\" y=\"" << num(radio_top + 14) << "\" style=\"fill:#0b6e99\">radio altitude (ft)</text>\n";
    out << "<text x=\"" << num(left + 6) << "\" y=\"" << num(speed_top + 14) << "\" style=\"fill:#b35900\">vertical speed (ft/min)</text>\n";

    // About two points per pixel at most: 36000 frames on 900 pixels give 36000 / 1800 = every
    // 20th frame. Short runs would give 0, which the minimum of 1 prevents, as the loop would then
    // never advance.
    const int64_t stride = std::max<int64_t>(1, frames / static_cast<int64_t>(plot_width * 2));
    auto curve = [&](const char* colour, auto value, auto y_of) {
        out << "<polyline class=\"curve\" stroke=\"" << colour << "\" points=\"";
        for (int64_t i = 0; i < frames; i += stride) {
            // Samples are numbered from 1, so index i stands for frame i + 1.
            double v = value(record.sample_at(i + 1));
            // clamp() lets a NaN through, and it would end up as text in the point list.
            if (!std::isfinite(v)) v = 0;
            out << num(x_at(record.seconds(i + 1))) << ',' << num(y_of(v)) << ' ';
        }
        out << "\"/>\n";
    };
    curve("#0b6e99", [](const FlightSample& s) { return static_cast<double>(s.radio_altitude_ft); }, radio_y);
    curve("#b35900", [](const FlightSample& s) { return static_cast<double>(s.vertical_speed_fpm); }, speed_y);

    // Every aural event: a line through both plots, its label above them.
    for (const Label& l : labels) {
        double y = label_top + label_row * l.row;
        // Viewers show the title of a group as its tooltip, here with the time, the cause and any
        // problem.
        out << "<g><title>" << escaped(l.tip) << "</title>";
        out << "<line x1=\"" << num(l.x) << "\" y1=\"" << num(y + 3) << "\" x2=\"" << num(l.x) << "\" y2=\"" << num(radio_top)
            << "\" stroke=\"" << l.colour << "\" stroke-opacity=\"0.35\" stroke-dasharray=\"2,2\"/>";
        out << "<line x1=\"" << num(l.x) << "\" y1=\"" << num(radio_top) << "\" x2=\"" << num(l.x) << "\" y2=\"" << num(axis_y) << "\" stroke=\""
            << l.colour << "\" stroke-width=\"1.2\"/>";
        out << "<text x=\"" << num(l.leftwards ? l.x - 2 : l.x + 2) << "\" y=\"" << num(y) << "\"" << (l.leftwards ? " text-anchor=\"end\"" : "")
            << " style=\"fill:" << l.colour << "\">" << escaped(l.text) << "</text></g>\n";
    }

    // The phases of the flight, from its marks.
    for (const PhaseMark& m : record.marks()) {
        // Starts 40 pixels below the axis, clear of the tick labels at 14 and the axis caption at
        // 28.
        double x = x_at(record.seconds(m.frame)), y = axis_y + 40;
        // The three dots count towards the limit, so a cut label keeps its first 70 characters.
        std::string label = m.label.size() > max_phase_chars ? m.label.substr(0, max_phase_chars - 3) + "..." : m.label;
        out << "<line x1=\"" << num(x) << "\" y1=\"" << num(axis_y) << "\" x2=\"" << num(x) << "\" y2=\"" << num(y - 4)
            << "\" stroke=\"#bbbbbb\"/>";
        // Moved first and then rotated, so the text runs down the page from its mark.
        out << "<text class=\"phase\" transform=\"translate(" << num(x + 3) << ',' << num(y) << ") rotate(90)\">" << escaped(label)
            << "</text>\n";
    }
    out << "</svg>\n";
}

}  // namespace tovrix::app
