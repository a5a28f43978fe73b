// Where everything of a run's timeline picture goes, in the picture's own
// units (SVG user units, one per pixel at the size it is laid out for):
// a legend, the aural events' labels in rows that never overlap, one lane
// per looping identifier, four plots over a shared time axis with ticks on
// round minutes, and the phases of the flight in rows below it. Text widths
// are estimated from the character count, generously for the fonts used.
#pragma once

#include <string>
#include <vector>

#include "report/flight_record.h"

namespace tovrix::app {

struct Box {
    double x = 0, y = 0, width = 0, height = 0;

    double right() const { return x + width; }
    double bottom() const { return y + height; }
    bool overlaps(const Box& other) const
    {
        return x < other.right() && other.x < right() && y < other.bottom() && other.y < bottom();
    }
};

// A line of text at (anchor_x, baseline), starting there or, near the right
// edge, ending there; `box` is the room it takes.
struct TextLabel {
    std::string text;
    double anchor_x = 0, baseline = 0;
    bool leftwards = false;
    Box box;
};

struct EventLabel {
    TextLabel label;
    double x = 0;  // where the event happens
    std::string tip;
    const char* colour = "";
};

// A looping identifier: every time a loop of it sounded, as x ranges.
struct LoopLane {
    std::string id;
    Box band;
    TextLabel name;
    struct Span {
        double x1, x2;
    };
    std::vector<Span> spans;
};

// One quantity drawn over time, read from each sample.
struct Trace {
    const char* name;
    const char* colour;
    float FlightSample::*value;
};

struct Plot {
    std::string title;
    Box frame;
    double min = 0, max = 1, step = 1;  // the axis, in the traces' unit
    std::vector<Trace> traces;

    double y_at(double value) const;
};

struct TimeTick {
    double seconds, x;
    std::string text;
};

struct LegendItem {
    const char* colour;
    TextLabel label;
};

struct TimelineLayout {
    double width = 0, height = 0;
    double plot_left = 0, plot_width = 0, duration = 1;
    std::vector<LegendItem> legend;
    std::vector<EventLabel> events;  // in rows above the lanes; their lines run down through the plots
    std::vector<LoopLane> lanes;
    std::vector<Plot> plots;           // top to bottom
    double plots_top = 0, axis_y = 0;  // the first plot's top; the time axis, under the last plot
    std::vector<TimeTick> ticks;
    std::vector<TextLabel> phases;  // below the time axis

    double x_at(double seconds) const;
};

TimelineLayout lay_out_timeline(const FlightRecord& record);

}  // namespace tovrix::app
