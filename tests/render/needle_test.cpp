// Needle geometry: the angle a value asks for, and the turn of one update,
// alone and through the panel with the real vertical speed indicator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <random>
#include <vector>

#include "sim/needle.h"
#include "sim/panel.h"
#include "sim/runner.h"
#include "sim/scenario.h"

namespace {

using namespace tovrix::host;

double toward(int x, int y, PIXPOINT from)
{
    return std::atan2(double(y - from.y), double(x - from.x)) * 180.0 / std::numbers::pi;
}

ELEMENT_NEEDLE needle(PIXPOINT at, NONLINEARITY* table, uint32_t count, int32_t limit = 0)
{
    ELEMENT_NEEDLE n{.header = {.element_type = ELEMENT_TYPE_NEEDLE, .resource_id = 1, .position = at},
                     .nonlinearity_table = table,
                     .nonlinearity_table_size = count,
                     .max_degrees_per_tick = limit};
    return n;
}

// A dial running clockwise from nine o'clock over the top to three (ft/min).
NONLINEARITY climb[] = {{{0, 50}, -1000, 0}, {{50, 0}, 0, 0}, {{90, 50}, 2000, 0}};
// The same points declared by falling value.
NONLINEARITY falling[] = {{{90, 50}, 2000, 0}, {{50, 0}, 0, 0}, {{0, 50}, -1000, 0}};
// One turn in two half turns: 0 at twelve, 5 at six, 9.99 just short of twelve.
NONLINEARITY units[] = {{{59, 28}, 0.0, 0}, {{61, 73}, 5.0, 0}, {{56, 28}, 9.99, 0}};

TEST(Needle, AimsAtTheTablePointOfItsValueAndBetweenPointsByValue)
{
    const PIXPOINT centre{50, 50};
    struct Case {
        const char* name;
        NONLINEARITY* table;
        double value, angle;
    } cases[] = {
        {"first point", climb, -1000, 180},
        {"middle point", climb, 0, 270},
        {"last point", climb, 2000, 360},
        {"between, by value", climb, 500, 270 + 90 * 0.25},
        {"before the first point", climb, -5000, 180},
        {"beyond the last point", climb, 1e300, 360},
        {"minus infinity", climb, -INFINITY, 180},
        {"falling table, a point", falling, 0, -90},
        {"falling table, between", falling, -500, -135},
        {"falling table, beyond", falling, -9999, -180},
    };
    for (const Case& c : cases) {
        ELEMENT_NEEDLE n = needle(centre, c.table, 3);
        double got = needle_target_angle(n, c.value);
        // Both tables sweep the same half turn; the frame may differ by a whole turn.
        EXPECT_NEAR(std::remainder(got - c.angle, 360.0), 0.0, 1e-9) << c.name;
    }
    ELEMENT_NEEDLE n = needle(centre, climb, 3);
    EXPECT_NEAR(needle_target_angle(n, 2000) - needle_target_angle(n, -1000), 180.0, 1e-9) << "over the top";
}

TEST(Needle, TurnsOneWayThroughAHalfTurnStep)
{
    ELEMENT_NEEDLE n = needle({60, 50}, units, 3);
    double zero = needle_target_angle(n, 0.0);
    EXPECT_NEAR(zero, toward(59, 28, {60, 50}), 1e-9);
    // Clockwise (growing angles) all the way, the first step a little over half a turn.
    double to_six = toward(61, 73, {60, 50}) - zero;
    double to_end = toward(56, 28, {60, 50}) + 360 - zero;
    ASSERT_GT(to_six, 180);
    EXPECT_NEAR(needle_target_angle(n, 2.5) - zero, to_six / 2, 1e-9);
    EXPECT_NEAR(needle_target_angle(n, 5.0) - zero, to_six, 1e-9);
    EXPECT_NEAR(needle_target_angle(n, 9.99) - zero, to_end, 1e-9);
}

TEST(Needle, WithoutTableTheValueIsTheAngle)
{
    ELEMENT_NEEDLE n = needle({0, 0}, nullptr, 0);
    EXPECT_EQ(needle_target_angle(n, 69), 69);
    EXPECT_EQ(needle_target_angle(n, -30), -30);
    EXPECT_TRUE(std::isnan(needle_target_angle(n, NAN)));
}

// The segment found point by point, as a table that turns back must be
// searched: the first one (from != to) whose ends hold the value.
double walked_angle(const NeedleTable& t, double value)
{
    const std::vector<double>& v = t.values;
    const size_t count = v.size();
    if (count == 1) return t.angles[0];
    const bool rising = v[0] <= v[count - 1];
    auto before = [&](double a, double b) { return rising ? a <= b : a >= b; };
    if (before(value, v[0])) return t.angles[0];
    for (size_t i = 0; i + 1 < count; ++i)
        if (v[i] != v[i + 1] && before(value, v[i + 1]) && before(v[i], value))
            return t.angles[i] + t.steps[i] * (value - v[i]) / (v[i + 1] - v[i]);
    return t.angles[count - 1];
}

// Bisection over a table that never turns back finds, bit for bit, what the
// walk finds: at every point, just either side of it, between points, beyond
// both ends, and anywhere at random; equal neighbours included. The same with
// the segment of the last value kept and tried first.
TEST(Needle, SearchFindsWhatTheWalkFinds)
{
    auto points = [](std::vector<double> values) {
        std::vector<NONLINEARITY> table;
        for (size_t i = 0; i < values.size(); ++i)
            table.push_back({{static_cast<int32_t>(100 + 40 * std::cos(0.3 * double(i))),
                              static_cast<int32_t>(100 + 40 * std::sin(0.3 * double(i)))},
                             values[i],
                             0});
        return table;
    };
    struct Case {
        const char* name;
        std::vector<double> values;
        NeedleTable::Order order;
    } cases[] = {
        {"rising", {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 105}, NeedleTable::Order::rising},
        {"rising, equal neighbours", {6, 106, 106, 206, 306, 306, 306, 506}, NeedleTable::Order::rising},
        {"falling", {40000, 37500, 35000, 30000, 2500, 0}, NeedleTable::Order::falling},
        {"falling, equal neighbours", {5, 5, 3, 3, 1, -2, -2}, NeedleTable::Order::falling},
        {"all equal", {7, 7, 7}, NeedleTable::Order::rising},
        {"turns back", {0, 10, 5, 20, 15, 30}, NeedleTable::Order::neither},
        {"turns back, falling overall", {30, 10, 25, 0}, NeedleTable::Order::neither},
        {"two points", {-6000, 6000}, NeedleTable::Order::rising},
    };
    std::mt19937_64 random(20261218);
    for (const Case& c : cases) {
        std::vector<NONLINEARITY> table = points(c.values);
        ELEMENT_NEEDLE n = needle({100, 100}, table.data(), static_cast<uint32_t>(table.size()));
        NeedleTable t = needle_table(n);
        EXPECT_EQ(t.order, c.order) << c.name;
        std::vector<double> values = {-INFINITY, INFINITY, -1e300, 1e300, 0.0, -0.0};
        for (double v : c.values)
            for (double d : {-1.0, -1e-9, 0.0, 1e-9, 1.0})
                values.insert(values.end(), {v + d, std::nextafter(v, -INFINITY), std::nextafter(v, INFINITY)});
        for (size_t i = 0; i + 1 < c.values.size(); ++i) values.push_back((c.values[i] + c.values[i + 1]) / 2);
        std::uniform_real_distribution<double> anywhere(-50000, 50000);
        for (int i = 0; i < 2000; ++i) values.push_back(anywhere(random));
        for (double v : values) EXPECT_EQ(needle_target_angle(n, t, v), walked_angle(t, v)) << c.name << ", " << v;
        // The same values one after another with the segment kept from each
        // to the next, as a needle asks: in the order above (mostly jumps)
        // and sorted (mostly the same segment or the next), from a segment
        // beyond the table.
        for (bool sorted : {false, true}) {
            if (sorted) std::sort(values.begin(), values.end());
            size_t segment = 1000;
            for (double v : values)
                EXPECT_EQ(needle_target_angle(n, t, v, segment), walked_angle(t, v))
                    << c.name << ", " << v << (sorted ? ", sorted" : ", kept segment");
        }
    }
}

TEST(Needle, TurnsAtMostItsLimitPerUpdate)
{
    ELEMENT_NEEDLE n = needle({0, 0}, nullptr, 0, 8);
    NeedleState s;
    n.readout_goal = 10;
    advance_needle(s, n);
    EXPECT_EQ(s.angle, 10) << "the first update places it";
    n.readout_goal = 35;
    for (double expected : {18.0, 26.0, 34.0, 35.0, 35.0}) {
        advance_needle(s, n);
        EXPECT_EQ(s.angle, expected);
    }
    n.readout_goal = 30;
    advance_needle(s, n);
    EXPECT_EQ(s.angle, 30) << "within the limit: there at once";
    n.readout_goal = NAN;
    advance_needle(s, n);
    EXPECT_EQ(s.angle, 30) << "no number: stays";
    n.readout_goal = INFINITY;
    advance_needle(s, n);
    EXPECT_EQ(s.angle, 30) << "no finite angle: stays";
    n.max_degrees_per_tick = 0;
    n.readout_goal = 300;
    advance_needle(s, n);
    EXPECT_EQ(s.angle, 300) << "no limit";
}

// The table and target caches give what the plain computation gives: a
// needle without a limit stands at the angle needle_target_angle gives for
// each value in turn, the same value again, a value of other bits (-0.0),
// and values with no finite angle between.
TEST(Needle, StandsWhereThePlainComputationAimsItValueAfterValue)
{
    for (NONLINEARITY* table : {climb, falling, units}) {
        ELEMENT_NEEDLE n = needle({50, 50}, table, 3);
        NeedleState s;
        double expected = 0.0;
        for (double value : std::initializer_list<double>{
                 0.0, 0.0, -0.0, 1500.0, 1500.0, NAN, 1500.0, -800.0, INFINITY, 3.0, 3.0, 9.0, -0.0}) {
            n.readout_goal = value;
            advance_needle(s, n);
            if (const double aim = needle_target_angle(n, value); std::isfinite(aim)) expected = aim;
            EXPECT_EQ(s.angle, expected) << value;
        }
    }
}

TEST(Needle, UnplacedNeedleShowsItsCurrentValue)
{
    ELEMENT_NEEDLE n = needle({50, 50}, climb, 3, 8);
    n.readout_goal = 0;
    EXPECT_NEAR(std::remainder(needle_angle(NeedleState{}, n), 360.0), -90, 1e-9);
    n.readout_goal = NAN;
    EXPECT_EQ(needle_angle(NeedleState{}, n), 0);
}

// The panel turns the real VSI pointer 8 degrees per frame towards a jump.
TEST(Needle, PanelTurnsEachPlacementOncePerFrame)
{
    Scenario s = parse_scenario(R"({"gauges": ["TOVRIXVSI", "TOVRIXVSI"], "tokens": {"65": 0},
                                    "steps": [{"frames": 1}, {"set": {"tokens": {"65": 10000}}}, {"frames": 30}]})",
                                "needle test");
    std::vector<std::vector<double>> angles(2);
    RunOptions options{TOVRIX_TEST_MODULE_DIR, nullptr, false, [&](const Checkpoint& c) {
                           for (size_t i = 0; i < 2; ++i) angles[i].push_back(c.panel.instances()[i].needles[1].angle);
                           return false;
                       }};
    run_scenario(s, options);
    ASSERT_EQ(angles[0].size(), 31u);
    EXPECT_NEAR(angles[0][0], toward(23, 127, {127, 127}), 1e-9) << "zero: nine o'clock at once";
    double end = toward(230, 109, {127, 127}) + 360;  // 6000 ft/min, reached clockwise over the top
    for (size_t f = 1; f < 31; ++f) {
        EXPECT_NEAR(angles[0][f], std::min(angles[0][0] + 8.0 * static_cast<double>(f), end), 1e-9)
            << "frame " << f + 1;
        EXPECT_EQ(angles[1][f], angles[0][f]) << "frame " << f + 1;
    }
}

}  // namespace
