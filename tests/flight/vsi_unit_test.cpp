/*
 * Checks the conversion of token 65 to feet per minute for the vertical speed needle, with its
 * limits at 6000 up and down.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "flight/vsi.h"

namespace {

TEST(VsiNeedle, ConvertsAndLimitsTokenToFeetPerMinute)
{
    struct Case {
        const char* name;
        double token65;
        double fpm;
    } const cases[] = {
        {"level", 0, 0},
        {"climb", 1000, 768.94},
        {"descent", -1000, -768.94},
        {"beyond climb end", 10000, 6000},
        {"beyond descent end", -10000, -6000},
        {"infinite climb", std::numeric_limits<double>::infinity(), 6000},
        {"infinite descent", -std::numeric_limits<double>::infinity(), -6000},
        {"just inside", 7802.9, 7802.9 * 0.76894},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(vsi_fpm(c.token65), c.fpm) << c.name;
}

TEST(VsiNeedle, LimitsAreNotCrossedByExactEnds)
{
    // 6000 / 0.76894 lands on the end within rounding; the strict tests keep it.
    EXPECT_EQ(vsi_fpm(6000 / 0.76894), (6000 / 0.76894) * 0.76894);
}

TEST(VsiNeedle, NotANumberPassesUnchanged) { EXPECT_TRUE(std::isnan(vsi_fpm(std::nan("")))); }

}  // namespace
