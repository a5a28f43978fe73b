#include "sim/needle.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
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
    t.values.resize(count);
    for (uint32_t i = 0; i < count; ++i) t.values[i] = table[i].value;
    // Non-strict on purpose: equal neighbours make a segment the search
    // skips either way. A NaN makes the table neither.
    auto never = [&](auto before) {
        for (uint32_t i = 0; i + 1 < count; ++i)
            if (!before(t.values[i], t.values[i + 1])) return false;
        return true;
    };
    if (t.values[0] <= t.values[count - 1])
        t.order =
            never([](double a, double b) { return a <= b; }) ? NeedleTable::Order::rising : NeedleTable::Order::neither;
    else
        t.order = never([](double a, double b) { return a >= b; }) ? NeedleTable::Order::falling
                                                                   : NeedleTable::Order::neither;
    double total_cw = 0.0, total_ccw = 0.0;
    for (size_t i = 0; i + 1 < directions.size(); ++i) {
        double cw = clockwise(directions[i], directions[i + 1]);
        total_cw += cw;
        total_ccw += cw == 0.0 ? 0.0 : 360.0 - cw;
    }
    bool turns_clockwise = total_cw <= total_ccw;

    double angle = directions[0];
    for (size_t i = 0; i < directions.size(); ++i) {
        t.angles.push_back(angle);
        if (i + 1 == directions.size()) break;
        double cw = clockwise(directions[i], directions[i + 1]);
        double step = turns_clockwise ? cw : (cw == 0.0 ? 0.0 : cw - 360.0);
        t.steps.push_back(step);
        angle += step;
    }
    return t;
}

double needle_target_angle(const ELEMENT_NEEDLE& needle, const NeedleTable& t, double value)
{
    size_t segment = 0;
    return needle_target_angle(needle, t, value, segment);
}

double search_target_angle(const ELEMENT_NEEDLE&, const NeedleTable& t, double value, size_t& segment)
{
    if (std::isnan(value)) return value;
    if (t.angles.empty()) return value;
    const double* values = t.values.data();
    const size_t count = t.angles.size();
    if (count == 1) return t.angles[0];
    auto between = [&](size_t i) {
        const double from = values[i], to = values[i + 1];
        return t.angles[i] + t.steps[i] * (value - from) / (to - from);
    };

    // The segment is the first one, from != to, with the value between its
    // ends (at either end included), in the table's direction: the one
    // before the first point at or beyond the value (the first point
    // excepted, which stands for values before it). Where the values never
    // turn back that point is found by bisection; the segment before it then
    // has distinct ends, and no earlier one holds the value.
    auto walk = [&](auto before) {
        if (before(value, values[0])) return t.angles[0];
        for (size_t i = 0; i + 1 < count; ++i) {
            double from = values[i], to = values[i + 1];
            if (from != to && before(value, to) && before(from, value)) return between(i);
        }
        return t.angles[count - 1];  // beyond the last point
    };
    // The segment before that point is kept for the next value.
    auto bisect = [&](auto before) {
        if (before(value, values[0])) return t.angles[0];
        const double* at =
            std::partition_point(values + 1, values + count, [&](double v) { return !before(value, v); });
        if (at == values + count) return t.angles[count - 1];  // beyond the last point
        segment = static_cast<size_t>(at - values) - 1;
        return between(segment);
    };
    auto rising = [](double a, double b) { return a <= b; };
    auto falling = [](double a, double b) { return a >= b; };
    switch (t.order) {
        case NeedleTable::Order::rising: return bisect(rising);
        case NeedleTable::Order::falling: return bisect(falling);
        case NeedleTable::Order::neither: break;
    }
    if (values[0] <= values[count - 1]) return walk(rising);
    return walk(falling);
}

double needle_target_angle(const ELEMENT_NEEDLE& needle, double value)
{
    return needle_target_angle(needle, needle_table(needle), value);
}

namespace {

[[gnu::noinline]] void read_table(NeedleState& state, const ELEMENT_NEEDLE& needle)
{
    state.table = needle_table(needle);
    state.table_ready = true;
}

}  // namespace

void turn_needle(NeedleState& state, const ELEMENT_NEEDLE& needle)
{
    if (!state.table_ready) [[unlikely]]
        read_table(state, needle);
    const double value = needle.readout_goal;
    NeedleState::TargetCache& cache = state.target;
    if (!cache.known || std::bit_cast<uint64_t>(value) != std::bit_cast<uint64_t>(cache.value)) {
        cache.angle = needle_target_angle(needle, state.table, value, cache.segment);
        cache.value = value;
        cache.known = true;
    }
    const double target = cache.angle;
    state.at_rest = false;
    if (!std::isfinite(target)) return;
    double limit = needle.max_degrees_per_tick;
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
    state.at_rest = state.angle == target;
}

// Before the first placement this shows the target without changing the state.
double needle_angle(const NeedleState& state, const ELEMENT_NEEDLE& needle)
{
    if (state.placed) return state.angle;
    double target = needle_target_angle(needle, needle.readout_goal);
    return std::isfinite(target) ? target : 0.0;
}

}  // namespace tovrix::host
