/*
 * Checks three conversions behind the airspeed indicator: metres to feet for the Mach ring, knots
 * limited to the dial, and the whole number that seeds the speed selection. The first two pass NaN
 * through, while the seed turns it into 0.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "flight/airspeed.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// The limit applies after the conversion: 12192 m gives 40000.00128 ft, which is cut to 40000.
TEST(MachRing, ConvertsMetresToFeetWithinTheRing)
{
    struct Case {
        const char* name;
        double metres;
        double feet;
    } const cases[] = {
        {"sea level", 0, 0},
        {"10000 ft", 3048, 3048 * 3.28084},
        {"just above the top", 12192, 40000},
        {"below sea level", -10, 0},
        {"infinitely high", inf, 40000},
        {"infinitely low", -inf, 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(mach_ring_feet(c.metres), c.feet) << c.name;
    EXPECT_TRUE(std::isnan(mach_ring_feet(std::nan(""))));
}

// Both scale ends belong to the range, so 400 stays 400 and 450 stops there.
TEST(AirspeedDial, LimitsKnotsToTheScale)
{
    struct Case {
        const char* name;
        double knots;
        double shown;
    } const cases[] = {
        {"stopped", 0, 0},
        {"in range", 250.7, 250.7},
        {"scale end", 400, 400},
        {"beyond", 450, 400},
        {"negative", -0.5, 0},
        {"infinite", inf, 400},
        {"minus infinite", -inf, 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(dial_knots(c.knots), c.shown) << c.name;
    EXPECT_TRUE(std::isnan(dial_knots(std::nan(""))));
}

// Only exactly 400 maps to 0; 400.5 is cut to 400 and 399.99 to 399. Negative values must not wrap
// in the unsigned result.
TEST(SpeedSelect, SeedsFromTheSelectedAirspeed)
{
    struct Case {
        const char* name;
        double token116;
        uint32_t seed;
    } const cases[] = {
        {"fraction truncates", 250.7, 250},
        {"exactly 400 stands as 0", 400, 0},
        {"just above 400 truncates", 400.5, 400},
        {"just below 400 truncates", 399.99, 399},
        {"zero", 0, 0},
        {"negative fraction", -0.5, 0},
        {"negative clamps to 0", -50, 0},
        {"not a number gives 0", std::nan(""), 0},
        {"beyond 32 bits clamps", 1e12, UINT32_MAX},
        {"infinite clamps", inf, UINT32_MAX},
        {"minus infinite clamps", -inf, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(speed_select_seed(c.token116), c.seed) << c.name;
}

}  // namespace
