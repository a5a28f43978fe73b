// Needle geometry: where a needle points for a value, and how far it may
// turn in one update.
//
// Angles are in degrees, clockwise on the screen (y grows downwards), 0 along
// the needle bitmap's own x axis: a needle turned by 0 lies as drawn.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/gauge.h"

namespace tovrix::host {

// The angle a needle's value asks for. With a calibration table: the
// direction from the needle's position to the table point of that value,
// between neighbouring points interpolated by value, at the end point beyond
// either end. A table turns one way throughout, the way of the shorter total
// sweep, so a step of half a turn between two points is still taken the way
// its neighbours go. Without a table the value is the angle. NaN for a value
// that is not a number.
double needle_target_angle(const ELEMENT_NEEDLE& needle, double value);

// A calibration table read once (at a needle's first update): the value and
// angle of each point, and the turn from each point to the next, in table
// order. A table whose values never fall (or never rise) is searched by
// bisection, any other point by point; both find the same segment.
struct NeedleTable {
    enum class Order { rising, falling, neither };
    std::vector<double> values;
    std::vector<double> angles;
    std::vector<double> steps;
    Order order = Order::neither;
};
NeedleTable needle_table(const ELEMENT_NEEDLE& needle);

// needle_target_angle with the table's angles already worked out.
double needle_target_angle(const ELEMENT_NEEDLE& needle, const NeedleTable& table, double value);
// The same for a needle's next value: in a table that never turns back the
// segment the last value was found in (`segment`, any number the first time)
// is tried first, and the one found is kept there. Only that segment holds
// the values it is found for (its first end before the value, its second
// not; never a value that is not a number), so the angle is the same, bit
// for bit. The kept segment inline, the search out of line.
double search_target_angle(const ELEMENT_NEEDLE& needle, const NeedleTable& table, double value, size_t& segment);
inline double needle_target_angle(const ELEMENT_NEEDLE& needle, const NeedleTable& table, double value, size_t& segment)
{
    if (segment + 1 < table.values.size()) {
        const double from = table.values[segment], to = table.values[segment + 1];
        const bool holds = table.order == NeedleTable::Order::rising    ? from < value && value <= to
                           : table.order == NeedleTable::Order::falling ? from > value && value >= to
                                                                        : false;
        if (holds) return table.angles[segment] + table.steps[segment] * (value - from) / (to - from);
    }
    return search_target_angle(needle, table, value, segment);
}

// Where a needle stands between updates, and what it keeps to get there
// without working the same things out again.
struct NeedleState {
    double angle = 0.0;
    bool placed = false;  // false until the first update that gave it a target
    // The table cache: the calibration table read at the first update, so
    // frames do no trigonometry (the panel system reads a needle's table
    // once too).
    bool table_ready = false;
    NeedleTable table;
    // The target cache: the latest value and the angle it asked for (the
    // same value, bit for bit, asks for the same angle again), and the
    // segment of the table it was found in, where the next value is looked
    // for first.
    struct TargetCache {
        bool known = false;
        double value = 0.0;
        double angle = 0.0;
        size_t segment = 0;
    } target;
    // Placed, and standing at the angle target.value asked for: what
    // turn_needle left, kept for the frame's test of every needle.
    bool at_rest = false;
};

// One update: turns towards the angle of the needle's latest value (its
// readout_goal), at most
// its movement limit (none when the limit is 0). The first target places the
// needle at once; a value without a finite angle (NaN, or an infinite value
// without a table) leaves it where it is.
void turn_needle(NeedleState& state, const ELEMENT_NEEDLE& needle);

// The same, with the common case inline: a needle standing at the angle
// its unchanged value (bit for bit) asked for stays where it is.
inline void advance_needle(NeedleState& state, const ELEMENT_NEEDLE& needle)
{
    if (state.at_rest && std::bit_cast<uint64_t>(needle.readout_goal) == std::bit_cast<uint64_t>(state.target.value))
        return;
    turn_needle(state, needle);
}

// The angle to draw: the state's once placed, else that of the current value
// (or 0 when that has no finite angle).
double needle_angle(const NeedleState& state, const ELEMENT_NEEDLE& needle);

}  // namespace tovrix::host
