// The warning computer's radio-altitude readout text.
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "aural/gpws.h"
#include "frame/standard_routines.h"

namespace {

// The value is narrowed to float before it is printed, and the cases show where that changes the
// text: 0.005 becomes slightly less than 0.005 and prints 0.00, while 16777217, one above 2 to the
// 24th, falls to 16777216.
TEST(RadioAltitudeReadout, PrintsMetresThroughAFloatWithTwoDecimals)
{
    struct Case {
        const char* name;
        double metres;
        const char* text;
    } const cases[] = {
        {"typical", 152.4, "152.40"},
        {"float rounding decides", 0.005, "0.00"},
        {"beyond float precision", 16777217, "16777216.00"},
        {"negative", -2.5, "-2.50"},
        {"beyond float range", 1e300, "inf"},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const Case& c : cases) {
        char text[text_field_length];
        format_radio_altitude(text, sizeof text, c.metres);
        EXPECT_STREQ(text, c.text) << c.name;
    }
}

TEST(RadioAltitudeReadout, NeverWritesBeyondItsBuffer)
{
    // The largest float prints 42 characters; a shorter buffer takes what fits.
    char text[12];
    // The filler makes an overrun visible: a size of 8 holds seven characters and the terminating
    // null, so text[8] must still be x.
    std::memset(text, 'x', sizeof text);
    format_radio_altitude(text, 8, -3.4e38);
    EXPECT_STREQ(text, "-339999");
    EXPECT_EQ(text[8], 'x');
}

}  // namespace
