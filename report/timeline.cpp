/*
 * Writes a flight record as one SVG document. lay_out_timeline first works out every position, and
 * the write_ functions then turn that layout into markup, going back to the record only for the
 * curves' samples. SVG paints in document order, so the order of the calls decides what lies on
 * top. Coordinates go through num, and names and labels taken from the run through escaped.
 */
#include "report/timeline.h"

#include <algorithm>
#include <cstdio>

#include "report/timeline_layout.h"

namespace tovrix::app {

namespace {

// Works on the source characters one at a time, so the ampersand of an entity it has just added is
// not escaped again. Other bytes, UTF-8 sequences included, pass through unchanged.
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

std::string num(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

void line(std::ostream& out, double x1, double y1, double x2, double y2, const std::string& attributes)
{
    out << "<line x1=\"" << num(x1) << "\" y1=\"" << num(y1) << "\" x2=\"" << num(x2) << "\" y2=\"" << num(y2) << "\" "
        << attributes << "/>";
}

// For a leftwards label anchor_x is where the text ends, hence the end anchor. The attributes go
// out as they are, so callers must pass well-formed markup; only the label's text is escaped.
void text(std::ostream& out, const TextLabel& label, const std::string& attributes)
{
    out << "<text x=\"" << num(label.anchor_x) << "\" y=\"" << num(label.baseline) << "\""
        << (label.leftwards ? " text-anchor=\"end\"" : "") << (attributes.empty() ? "" : " ") << attributes << '>'
        << escaped(label.text) << "</text>";
}

// The whole picture scales to the width of the window that shows it.
void write_head(std::ostream& out, const TimelineLayout& layout, const std::string& title)
{
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100%\" viewBox=\"0 0 " << num(layout.width) << ' '
        << num(layout.height)
        << "\" preserveAspectRatio=\"xMinYMin meet\" font-family=\"DejaVu Sans, Arial, sans-serif\">\n";
    // Rules in a style sheet outrank presentation attributes. Coloured text therefore sets its
    // fill through a style attribute, as a plain fill would lose to the #222 given here. The curve
    // class sets no stroke, so each polyline's own stroke attribute holds.
    out << "<style>text{font-size:11px;fill:#222}.axis{font-size:10px;fill:#555}.phase{font-size:10px;fill:#555}"
           ".grid{stroke:#e3e3e3;stroke-width:1}.frame{fill:none;stroke:#999}.curve{fill:none;stroke-width:1.6}</"
           "style>\n";
    out << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    out << "<text x=\"" << num(layout.plot_left) << "\" y=\"24\" style=\"font-size:15px;font-weight:bold\">"
        << escaped(title) << "</text>\n";
}

void write_legend(std::ostream& out, const TimelineLayout& layout)
{
    for (const LegendItem& item : layout.legend) {
        out << "<rect x=\"" << num(item.label.box.x) << "\" y=\"" << num(item.label.box.y + 2)
            << "\" width=\"10\" height=\"10\" style=\"fill:" << item.colour << "\"/>";
        text(out, item.label, "");
        out << '\n';
    }
}

// Vertical lines at the ticks through every plot, and their times.
void write_time_axis(std::ostream& out, const TimelineLayout& layout)
{
    for (const TimeTick& tick : layout.ticks) {
        line(out, tick.x, layout.plots_top, tick.x, layout.axis_y, "class=\"grid\"");
        out << "<text class=\"axis\" x=\"" << num(tick.x) << "\" y=\"" << num(layout.axis_y + 14)
            << "\" text-anchor=\"middle\">" << tick.text << "</text>\n";
    }
    // The times sit 14 below the axis and this caption 28 below. The phase ticks start at 31, so
    // moving either text down would run into them.
    out << "<text class=\"axis\" x=\"" << num(layout.plot_left + layout.plot_width) << "\" y=\""
        << num(layout.axis_y + 28) << "\" text-anchor=\"end\">time (min:s)</text>\n";
}

void write_lanes(std::ostream& out, const TimelineLayout& layout)
{
    // The band is painted before its spans so that the loops show on top of it. The title inside
    // the group serves as a tooltip for the whole lane.
    for (const LoopLane& lane : layout.lanes) {
        out << "<g><title>loops of " << escaped(lane.name.text) << "</title>";
        out << "<rect x=\"" << num(lane.band.x) << "\" y=\"" << num(lane.band.y) << "\" width=\""
            << num(lane.band.width) << "\" height=\"" << num(lane.band.height) << "\" fill=\"#f6f6f6\"/>";
        text(out, lane.name, "class=\"axis\"");
        for (const LoopLane::Span& span : lane.spans)
            out << "<rect class=\"loop\" x=\"" << num(span.x1) << "\" y=\"" << num(lane.band.y) << "\" width=\""
                << num(span.x2 - span.x1) << "\" height=\"" << num(lane.band.height)
                << "\" fill=\"#c0392b\" fill-opacity=\"0.55\"/>";
        out << "</g>\n";
    }
}

void write_plot(std::ostream& out, const TimelineLayout& layout, const Plot& plot, const FlightRecord& record)
{
    // Adding the step repeatedly can land a hair above the maximum; the small tolerance keeps the
    // top grid line. An axis to 100 with step 25 gets lines at 0, 25, 50, 75 and 100.
    for (double v = plot.min; v <= plot.max + 1e-9; v += plot.step) {
        line(out, plot.frame.x, plot.y_at(v), plot.frame.right(), plot.y_at(v), "class=\"grid\"");
        out << "<text class=\"axis\" x=\"" << num(plot.frame.x - 6) << "\" y=\"" << num(plot.y_at(v) + 3)
            << "\" text-anchor=\"end\">" << v << "</text>\n";
    }
    out << "<rect class=\"frame\" x=\"" << num(plot.frame.x) << "\" y=\"" << num(plot.frame.y) << "\" width=\""
        << num(plot.frame.width) << "\" height=\"" << num(plot.frame.height) << "\"/>\n";
    // The title takes the first trace's colour, so a plot must have at least one trace.
    out << "<text x=\"" << num(plot.frame.x + 6) << "\" y=\"" << num(plot.frame.y + 14)
        << "\" style=\"fill:" << plot.traces.front().colour << "\">" << escaped(plot.title) << "</text>\n";

    // Sample i stands for frame i * step + 1 (a long run keeps every step-th frame's).
    const auto& samples = record.samples();
    const int64_t step = record.sample_step();
    // Thins the curve towards two points per pixel of width: 9000 samples on a 900 pixel plot give
    // 9000 / 1800 = 5, so every fifth is drawn. With fewer samples than that the division yields
    // 0, which is raised to 1 because a zero stride would never end the loop.
    const size_t stride = std::max<size_t>(1, samples.size() / static_cast<size_t>(layout.plot_width * 2));
    for (const Trace& trace : plot.traces) {
        out << "<polyline class=\"curve\" stroke=\"" << trace.colour << "\" points=\"";
        // The index counts kept samples, not frames: with a step of 4, sample 3 is placed at the
        // time of frame 13. y_at clamps to the axis and takes a non-finite value as 0, so each
        // point has usable coordinates.
        for (size_t i = 0; i < samples.size(); i += stride)
            out << num(layout.x_at(record.seconds(static_cast<int64_t>(i) * step + 1))) << ','
                << num(plot.y_at(samples[i].*trace.value)) << ' ';
        out << "\"><title>" << trace.name << "</title></polyline>\n";
    }
}

// Every aural event: its label above the plots and a line through them.
void write_events(std::ostream& out, const TimelineLayout& layout)
{
    for (const EventLabel& e : layout.events) {
        out << "<g><title>" << escaped(e.tip) << "</title>";
        // Faint and dashed from the label down across the loop lanes, then stronger through the
        // plots, where the event is read against the curves.
        line(out,
             e.x,
             e.label.box.bottom(),
             e.x,
             layout.plots_top,
             std::string("stroke=\"") + e.colour + "\" stroke-opacity=\"0.35\" stroke-dasharray=\"2,2\"");
        line(out,
             e.x,
             layout.plots_top,
             e.x,
             layout.axis_y,
             std::string("stroke=\"") + e.colour + "\" stroke-width=\"1.2\" stroke-opacity=\"0.8\"");
        text(out, e.label, std::string("style=\"fill:") + e.colour + "\"");
        out << "</g>\n";
    }
}

// The phases of the flight, from its marks: a tick on the axis and the label
// on its row below.
void write_phases(std::ostream& out, const TimelineLayout& layout)
{
    for (const TextLabel& phase : layout.phases) {
        // Undoes the 2 pixel gap the layout puts between a mark and its text, so the tick stands
        // at the mark's own time: an anchor at 502 gives 500, or 504 if the label runs leftwards.
        const double x = phase.leftwards ? phase.anchor_x + 2 : phase.anchor_x - 2;
        line(out, x, layout.axis_y + 31, x, phase.box.y + 3, "stroke=\"#cccccc\"");
        text(out, phase, "class=\"phase\"");
        out << '\n';
    }
}

}  // namespace

// The layout must be complete before the head is written, since the viewBox needs the final
// height, which depends on how many rows of phase labels there are. Events follow the plots so
// that their lines cross over the curves.
void write_timeline_svg(std::ostream& out, const FlightRecord& record, const std::string& title)
{
    const TimelineLayout layout = lay_out_timeline(record);
    write_head(out, layout, title);
    write_legend(out, layout);
    write_time_axis(out, layout);
    write_lanes(out, layout);
    for (const Plot& plot : layout.plots) write_plot(out, layout, plot, record);
    write_events(out, layout);
    write_phases(out, layout);
    out << "</svg>\n";
}

}  // namespace tovrix::app
