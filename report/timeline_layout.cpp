#include "report/timeline_layout.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "report/aural_catalog.h"
#include "report/aural_table.h"

namespace tovrix::app {

namespace {

// Layout, in pixels.
constexpr double left = 110, right_margin = 40;
constexpr double pixels_per_second = 3, min_plot_width = 900, max_plot_width = 6000;
constexpr double legend_top = 46;
constexpr double label_row = 14, label_gap = 6;
constexpr double lane_height = 13, lane_gap = 2;
constexpr double plot_gap = 28, min_tick_spacing = 120;
constexpr double phase_row = 13;
// Widest average glyph of the fonts used, per character: event labels and
// legend (11 px), phase labels (10 px).
constexpr double label_char = 6.6, phase_char = 6.0;

constexpr const char* loop_colour = "#c0392b";

// How wide a text is drawn, from its characters (UTF-8 continuation bytes
// take no room of their own).
double text_width(const std::string& text, double per_char)
{
    double chars = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++chars;
    return chars * per_char;
}

// A label at x on the first row where it clears the labels already placed;
// near the right edge of the picture it ends at x instead. Rows are added as
// needed, so no two labels ever share room.
class RowPacker {
public:
    RowPacker(double top, double row_height, double right_edge) : m_top(top), m_row(row_height), m_right(right_edge) {}

    TextLabel place(std::string text, double x, double per_char)
    {
        const double width = text_width(text, per_char) + 4;
        const bool leftwards = x + width > m_right;
        const double start = leftwards ? x - width : x;
        size_t row = 0;
        while (row < m_ends.size() && m_ends[row] + label_gap > start) ++row;
        if (row == m_ends.size()) m_ends.push_back(0);
        m_ends[row] = start + width;
        const double y = m_top + m_row * static_cast<double>(row);
        return {std::move(text), leftwards ? x - 2 : x + 2, y + m_row - 3, leftwards, {start, y, width, m_row}};
    }

    // The room the rows take (at least one row).
    double height() const { return m_row * static_cast<double>(std::max<size_t>(m_ends.size(), 1)); }

private:
    double m_top, m_row, m_right;
    std::vector<double> m_ends;
};

const char* colour(const AuralEvent& e, const AuralSound& sound)
{
    switch (e.heard) {
        case audio::Heard::loop_start:
        case audio::Heard::loop_stop: return loop_colour;
        case audio::Heard::silenced: return "#777777";
        case audio::Heard::refused: return "#8e44ad";
        default: return !sound.heard.empty() && sound.heard.front() == '"' ? "#1f5fbf" : "#2e7d4f";
    }
}

std::string event_text(const AuralEvent& e, const AuralSound& sound)
{
    if (e.heard == audio::Heard::silenced) return "all sounds end";
    std::string text(sound.name);
    if (!sound.heard.empty()) text.append(" ").append(sound.heard);
    if (e.heard == audio::Heard::loop_start) text += " (loop)";
    if (e.heard == audio::Heard::refused) text += " (refused)";
    return text;
}

// A round step for an axis spanning `span` with about `count` ticks.
double nice_step(double span, double count)
{
    double raw = span / count, power = std::pow(10, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * power >= raw) return m * power;
    return 10 * power;
}

// Round minutes once a minute has room; shorter runs tick on round seconds.
double time_step(double pixels_per_s)
{
    constexpr std::array steps = {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0, 3600.0};
    for (double s : steps)
        if (s * pixels_per_s >= min_tick_spacing) return s;
    return steps.back() * std::ceil(min_tick_spacing / pixels_per_s / steps.back());
}

void place_legend(TimelineLayout& layout)
{
    struct Entry {
        const char* colour;
        const char* text;
    } const entries[] = {
        {"#1f5fbf", "spoken callout or warning"},
        {"#2e7d4f", "tone, chime or click"},
        {loop_colour, "loop (band in its lane)"},
        {"#777777", "all sounds end"},
        {"#8e44ad", "refused by GaugeSound"},
    };
    double x = layout.plot_left;
    for (const Entry& e : entries) {
        const double width = 14 + text_width(e.text, label_char);
        layout.legend.push_back({e.colour, {e.text, x + 14, legend_top + 10, false, {x, legend_top, width, 13}}});
        x += width + 18;
    }
}

// Each place_ function lays out from `top` down and returns where it ends.
double place_events(TimelineLayout& layout, const FlightRecord& record, double top)
{
    RowPacker rows(top, label_row, layout.width - 4);
    for (const AuralEvent& e : record.events()) {
        if (e.heard == audio::Heard::loop_stop) continue;  // drawn as the end of its span
        const AuralSound sound = aural_sound(e.file);
        const double x = layout.x_at(record.seconds(e.frame));
        EventLabel label{rows.place(event_text(e, sound), x, label_char), x, {}, colour(e, sound)};
        label.tip = clock_time(record.seconds(e.frame)) + "  " + label.label.text + ": " + std::string(sound.cause);
        if (!e.problem.empty()) label.tip += " [" + e.problem + "]";
        layout.events.push_back(std::move(label));
    }
    return top + rows.height();
}

// Each loop from its start to its stop, the terminate that ends every sound,
// or the end of the run; in the lane of its identifier, lanes in the order
// they first sound.
double place_lanes(TimelineLayout& layout, const FlightRecord& record, double top)
{
    const auto& events = record.events();
    for (size_t i = 0; i < events.size(); ++i) {
        const AuralEvent& e = events[i];
        if (e.heard != audio::Heard::loop_start) continue;
        double end = layout.duration;
        for (size_t j = i + 1; j < events.size(); ++j)
            if ((events[j].heard == audio::Heard::loop_stop && events[j].id == e.id) ||
                events[j].heard == audio::Heard::silenced) {
                end = record.seconds(events[j].frame);
                break;
            }
        auto lane =
            std::find_if(layout.lanes.begin(), layout.lanes.end(), [&](const LoopLane& l) { return l.id == e.id; });
        if (lane == layout.lanes.end()) {
            const double y = top + static_cast<double>(layout.lanes.size()) * (lane_height + lane_gap);
            std::string name = e.id.empty() ? "(no identifier)" : e.id;
            const double width = text_width(name, label_char) + 4;
            TextLabel text{name,
                           layout.plot_left - 6,
                           y + lane_height - 3,
                           true,
                           {layout.plot_left - 6 - width, y, width, lane_height}};
            layout.lanes.push_back({e.id, {layout.plot_left, y, layout.plot_width, lane_height}, std::move(text), {}});
            lane = layout.lanes.end() - 1;
        }
        const double x1 = layout.x_at(record.seconds(e.frame));
        lane->spans.push_back({x1, std::max(layout.x_at(end), x1 + 1)});
    }
    return layout.lanes.empty() ? top : layout.lanes.back().band.bottom();
}

double place_plots(TimelineLayout& layout, const FlightRecord& record, double top)
{
    struct Spec {
        const char* title;
        double height;
        bool symmetric;  // around zero
        double least;    // the axis reaches at least this far
        std::vector<Trace> traces;
    } const specs[] = {
        // The record keeps the extremes of every frame, kept sample or not.
        {"radio altitude (ft)",
         220,
         false,
         std::max(100.0, double(record.highest_radio_altitude_ft())),
         {{"radio altitude", "#0b6e99", &FlightSample::radio_altitude_ft}}},
        {"vertical speed (ft/min)",
         160,
         true,
         std::max(1000.0, double(record.fastest_vertical_speed_fpm())),
         {{"vertical speed", "#b35900", &FlightSample::vertical_speed_fpm}}},
        {"indicated airspeed (kt)", 130, false, 100, {{"airspeed", "#6a3d9a", &FlightSample::airspeed_kt}}},
        {"N1 (%): engine 1, engine 2",
         130,
         false,
         100,
         {{"N1 engine 1", "#2e7d4f", &FlightSample::n1_engine1_percent},
          {"N1 engine 2", "#a0522d", &FlightSample::n1_engine2_percent}}},
    };
    layout.plots_top = top;
    for (const Spec& spec : specs) {
        double extent = spec.least;
        for (const FlightSample& s : record.samples())
            for (const Trace& t : spec.traces) {
                const double v = s.*t.value;
                if (std::isfinite(v)) extent = std::max(extent, spec.symmetric ? std::fabs(v) : v);
            }
        const double step = nice_step(extent, spec.symmetric ? 2 : 4);
        extent = std::ceil(extent / step) * step;
        layout.plots.push_back({spec.title,
                                {layout.plot_left, top, layout.plot_width, spec.height},
                                spec.symmetric ? -extent : 0,
                                extent,
                                step,
                                spec.traces});
        top += spec.height + plot_gap;
    }
    layout.axis_y = top - plot_gap;
    return layout.axis_y;
}

void place_ticks(TimelineLayout& layout)
{
    const double step = time_step(layout.plot_width / layout.duration);
    for (double t = 0; t <= layout.duration + 1e-9; t += step) {
        const std::string clock = clock_time(t);
        layout.ticks.push_back({t, layout.x_at(t), clock.substr(0, clock.size() - 3)});
    }
}

// Below the time axis's times and caption.
void place_phases(TimelineLayout& layout, const FlightRecord& record, double top)
{
    RowPacker rows(top, phase_row, layout.width - 4);
    for (const PhaseMark& m : record.marks())
        layout.phases.push_back(rows.place(m.label, layout.x_at(record.seconds(m.frame)), phase_char));
    layout.height = top + rows.height() + 14;
}

}  // namespace

double Plot::y_at(double value) const
{
    if (!std::isfinite(value)) value = 0;
    return frame.y + frame.height * (1 - (std::clamp(value, min, max) - min) / (max - min));
}

double TimelineLayout::x_at(double seconds) const
{
    return plot_left + plot_width * std::clamp(seconds / duration, 0.0, 1.0);
}

TimelineLayout lay_out_timeline(const FlightRecord& record)
{
    TimelineLayout layout;
    layout.duration = std::max(record.seconds(record.frames()), 1.0);
    layout.plot_left = left;
    layout.plot_width = std::clamp(layout.duration * pixels_per_second, min_plot_width, max_plot_width);
    layout.width = left + layout.plot_width + right_margin;
    place_legend(layout);
    double y = place_events(layout, record, legend_top + 26);
    y = place_lanes(layout, record, y + 12);
    y = place_plots(layout, record, y + 12);
    place_ticks(layout);
    place_phases(layout, record, y + 36);
    return layout;
}

}  // namespace tovrix::app
