/*
 * Checks the altitude alerter from its digits to its controls. The digit functions split an
 * altitude for display, the step functions move a selection within 0 to 95200, and the band
 * function decides whether the alert is lit. The last test drives the mouse handlers, which change
 * the shared selectedAltitude, so its calls build on each other and their order matters.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "flight/altitude_alerter.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

TEST(AltitudeDigits, GiveTheDecimalDigitsOfEverySelectableAltitude)
{
    // The expected digits come from integer arithmetic, which would expose a digit lost to
    // floating-point rounding. For 95200: 95200 / 10000 = 9, 95 % 10 = 5 and 952 % 10 = 2.
    for (uint32_t a = 0; a <= 95200; a += 100) {
        double altitude = a;
        EXPECT_EQ(ten_thousands_digit(altitude), static_cast<int32_t>(a / 10000)) << a;
        EXPECT_EQ(thousands_digit(altitude), static_cast<int32_t>(a / 1000 % 10)) << a;
        EXPECT_EQ(hundreds_digit(altitude), static_cast<int32_t>(a / 100 % 10)) << a;
    }
}

TEST(AltitudeDigits, NamedAltitudes)
{
    struct Case {
        double altitude;
        int32_t digits[3];
    } const cases[] = {
        {12500, {1, 2, 5}},
        {9900, {0, 9, 9}},
        {95200, {9, 5, 2}},
        {0, {0, 0, 0}},
        {10000, {1, 0, 0}},
        {19900, {1, 9, 9}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ten_thousands_digit(c.altitude), c.digits[0]) << c.altitude;
        EXPECT_EQ(thousands_digit(c.altitude), c.digits[1]) << c.altitude;
        EXPECT_EQ(hundreds_digit(c.altitude), c.digits[2]) << c.altitude;
    }
}

TEST(AltitudeDigits, AnyDoubleGivesADefinedInteger)
{
    // Not a number gives 0; beyond the integer range the whole part clamps and
    // the fraction of an infinity is not a number.
    for (double a : {std::nan(""), -std::nan("")}) {
        EXPECT_EQ(ten_thousands_digit(a), 0);
        EXPECT_EQ(thousands_digit(a), 0);
        EXPECT_EQ(hundreds_digit(a), 0);
    }
    EXPECT_EQ(ten_thousands_digit(inf), INT32_MAX);
    EXPECT_EQ(ten_thousands_digit(-inf), INT32_MIN);
    EXPECT_EQ(ten_thousands_digit(1e300), INT32_MAX);
    EXPECT_EQ(thousands_digit(inf), 0);
    EXPECT_EQ(hundreds_digit(-inf), 0);
    // A double this large has no fractional part, so the digit taken from the fraction is 0.
    EXPECT_EQ(thousands_digit(1e300), 0);
}

// A step that would pass an end stops on it: 94300 + 1000 gives 95200. Going down, 500 - 1000 must
// give 0 and not wrap to a huge unsigned number.
TEST(AltitudeSteps, StopAtTheEndsOfTheRange)
{
    struct Case {
        uint32_t from, step, up, down;
    } const cases[] = {
        {0, 100, 100, 0},
        {0, 1000, 1000, 0},
        {500, 1000, 1500, 0},
        {1000, 1000, 2000, 0},
        {95100, 100, 95200, 95000},
        {95200, 100, 95200, 95100},
        {94300, 1000, 95200, 93300},
        {94200, 1000, 95200, 93200},
        {94100, 1000, 95100, 93100},
        {12500, 100, 12600, 12400},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(altitude_step_up(c.from, c.step), c.up) << c.from << " + " << c.step;
        EXPECT_EQ(altitude_step_down(c.from, c.step), c.down) << c.from << " - " << c.step;
    }
}

// Both edges are dark: 300 and 900 ft away do not light, 300.1 and 899.9 do. With 500 selected,
// 100 ft is expected dark and 1000 ft lit.
TEST(AltitudeAlertBand, LightsBetween300And900FeetAway)
{
    struct Case {
        uint32_t selected;
        double altitude;
        bool lit;
    } const cases[] = {
        {10000, 9400, true},
        {10000, 10301, true},
        {10000, 10899, true},
        {10000, 9100, false},
        {10000, 9700, false},
        {10000, 9800, false},
        {10000, 10000, false},
        {10000, 10300, false},
        {10000, 10900, false},
        {10000, 9699.9, true},
        {10000, 9100.1, true},
        {500, 100, false},
        {500, 1000, true},
        {900, 0, false},
        {900, 0.5, true},
        {0, 500, true},
        {10000, std::nan(""), false},
        {10000, inf, false},
        {0, -inf, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(altitude_alert_band(c.selected, c.altitude), c.lit) << c.selected << " at " << c.altitude;
}

// The host passes exactly one button; any other flags leave the selection.
TEST(AltitudeSelect, StepsOnlyForExactlyOneButton)
{
    // Some of these values contain a button bit together with others, so a handler has to compare
    // the whole word and not test single bits.
    const uint32_t others[] = {0, 0x20200000, 0xA0000000, 0xA0200000, 0x00200000, 0x40000000};
    // Set here because the selection is a global that other code may have changed.
    selectedAltitude = 5000;
    for (uint32_t flags : others) {
        alt_select_up(nullptr, flags);
        alt_select_down(nullptr, flags);
        alt_knob_turn(nullptr, flags);
        EXPECT_EQ(selectedAltitude, 5000u) << std::hex << flags;
    }
    // One flag steps up by 100 and the other by 1000. For the knob, the flag that means 1000 above
    // steps down by 100: 6100 becomes 6000.
    alt_select_up(nullptr, 0x20000000);
    EXPECT_EQ(selectedAltitude, 5100u);
    alt_select_up(nullptr, 0x80000000);
    EXPECT_EQ(selectedAltitude, 6100u);
    alt_knob_turn(nullptr, 0x80000000);
    EXPECT_EQ(selectedAltitude, 6000u);
}

}  // namespace
