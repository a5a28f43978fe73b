/*
 * Turns a needle's value into an angle and moves the needle towards it. The needle's points become
 * a run of continuous angles, a value is interpolated between them, and the state steps towards
 * the result by a limited amount per call. Angles are in degrees and may leave the 0 to 360 range.
 */
#include "sim/needle.h"

#include <cmath>
#include <numbers>

namespace tovrix::host {

namespace {

constexpr uint32_t max_table_points = 1024;  // a longer count is taken as corrupt

// An offset of (10, 0) gives 0 and (0, 10) gives 90, so angles grow clockwise where y points down.
double direction(const ELEMENT_NEEDLE& needle, const NONLINEARITY& point)
{
    double dx = static_cast<double>(point.pt.x) - needle.header.position.x;
    double dy = static_cast<double>(point.pt.y) - needle.header.position.y;
    return std::atan2(dy, dx) * 180.0 / std::numbers::pi;
}

// The clockwise turn from a to b, in [0, 360).
double clockwise(double a, double b)
{
    // fmod keeps the sign of its first operand: from 350 to 10 it gives -340, which becomes 20.
    double d = std::fmod(b - a, 360.0);
    return d < 0.0 ? d + 360.0 : d;
}

}  // namespace

NeedleTable needle_table(const ELEMENT_NEEDLE& needle)
{
    NeedleTable t;
    uint32_t count = needle.nonlinearity_table ? needle.nonlinearity_table_size : 0;
    if (count == 0) return t;
    if (count > max_table_points) count = max_table_points;
    const NONLINEARITY* table = needle.nonlinearity_table;

    std::vector<double> directions(count);
    for (uint32_t i = 0; i < count; ++i) directions[i] = direction(needle, table[i]);
    // The whole table turns one way, whichever needs less turning in total; a tie goes clockwise.
    // Directions 0, 200, 220 need 220 clockwise against 500 the other way, so the 200 degree step
    // survives although the short way round is 160.
    double total_cw = 0.0, total_ccw = 0.0;
    for (size_t i = 0; i + 1 < directions.size(); ++i) {
        double cw = clockwise(directions[i], directions[i + 1]);
        total_cw += cw;
        // Equal directions must count as no turn, not as a full circle.
        total_ccw += cw == 0.0 ? 0.0 : 360.0 - cw;
    }
    bool turns_clockwise = total_cw <= total_ccw;

    double angle = directions[0];
    for (size_t i = 0; i < directions.size(); ++i) {
        t.angles.push_back(angle);
        if (i + 1 == directions.size()) break;
        double cw = clockwise(directions[i], directions[i + 1]);
        // Counter-clockwise from 90 to 0, cw is 270 and the step -90.
        double step = turns_clockwise ? cw : (cw == 0.0 ? 0.0 : cw - 360.0);
        t.steps.push_back(step);
        angle += step;
    }
    return t;
}

// The table t must have been built from this same needle, whose values are read here by t's
// indices. Without points, the value itself is the angle.
double needle_target_angle(const ELEMENT_NEEDLE& needle, const NeedleTable& t, double value)
{
    if (std::isnan(value)) return value;
    if (t.angles.empty()) return value;
    const NONLINEARITY* table = needle.nonlinearity_table;
    const size_t count = t.angles.size();
    if (count == 1) return t.angles[0];

    // The walk is written once per direction of the table, so that it
    // compares without asking which way at every point.
    auto walk = [&](auto before) {
        if (before(value, table[0].value)) return t.angles[0];
        for (size_t i = 0; i + 1 < count; ++i) {
            double from = table[i].value, to = table[i + 1].value;
            // Excluding equal values avoids a division by zero. For values 0 to 100 over a 90
            // degree step, 50 adds 45. Where two points share a value, the earlier one's angle
            // applies at exactly that value.
            if (from != to && before(value, to) && before(from, value))
                return t.angles[i] + t.steps[i] * (value - from) / (to - from);
        }
        return t.angles[count - 1];  // beyond the last point
    };
    // The first and last values alone decide whether the table counts as rising or falling.
    if (table[0].value <= table[count - 1].value) return walk([](double a, double b) { return a <= b; });
    return walk([](double a, double b) { return a >= b; });
}

double needle_target_angle(const ELEMENT_NEEDLE& needle, double value)
{
    return needle_target_angle(needle, needle_table(needle), value);
}

// The angles are computed once and kept, so a state must stay with one needle.
void advance_needle(NeedleState& state, const ELEMENT_NEEDLE& needle)
{
    if (!state.table_ready) {
        state.table = needle_table(needle);
        state.table_ready = true;
    }
    double target = needle_target_angle(needle, state.table, needle.readout_goal);
    // A NaN or infinite target leaves the needle where it is.
    if (!std::isfinite(target)) return;
    double limit = needle.max_degrees_per_tick;
    // The first placement jumps straight to the target, as does a limit of zero or less.
    // Otherwise, with limit 6, going from 10 to 30 takes 16, 22, 28, 30.
    if (!state.placed || !(limit > 0.0)) {
        state.angle = target;
    } else if (target > state.angle + limit) {
        state.angle += limit;
    } else if (target < state.angle - limit) {
        state.angle -= limit;
    } else {
        state.angle = target;
    }
    state.placed = true;
}

// Before the first placement this shows the target without changing the state.
double needle_angle(const NeedleState& state, const ELEMENT_NEEDLE& needle)
{
    if (state.placed) return state.angle;
    double target = needle_target_angle(needle, needle.readout_goal);
    return std::isfinite(target) ? target : 0.0;
}

}  // namespace tovrix::host
