// format_fixed against the C library's snprintf, value by value, over the
// forms the gauges print: every float near a rounding boundary of the
// decimals, every exact tie, whole numbers as the cockpit sound link's values
// come, random bit patterns (NaN, infinities, huge and subnormal values among
// them), and texts cut short by small buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "frame/text_format.h"

namespace {

float from_bits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Counts the values that differ and keeps the first.
struct Differences {
    int64_t checked = 0;
    int64_t count = 0;
    std::string first;

    void check(const char* format, float value, size_t size = 64)
    {
        char ours[64], theirs[64];
        std::memset(ours, 'x', sizeof ours);
        std::memset(theirs, 'x', sizeof theirs);
        const size_t length = format_fixed(ours, size, format, value);
        const int expected = std::snprintf(theirs, size, format, static_cast<double>(value));
        ++checked;
        if (length != static_cast<size_t>(expected) || std::memcmp(ours, theirs, sizeof ours) != 0) {
            if (count++ == 0) {
                uint32_t bits;
                std::memcpy(&bits, &value, sizeof bits);
                char hex[16];
                std::snprintf(hex, sizeof hex, "%08x", bits);
                first = std::string(format) + " of bits " + hex + ", size " + std::to_string(size) + ": \"" +
                        std::string(ours, strnlen(ours, sizeof ours)) + "\" (" + std::to_string(length) +
                        "), snprintf \"" + std::string(theirs, strnlen(theirs, sizeof theirs)) + "\" (" +
                        std::to_string(expected) + ")";
            }
        }
    }
};

const char* const radio_altitude = "%0.2f";        // the warning computer's readout
const char* const kept_value = "XMLSmoke = %.0f";  // the cockpit sound link's texts

TEST(TextFormat, WritesEveryFloatNearARoundingBoundaryAsSnprintf)
{
    Differences d;
    // Around (k + 1/2) / 100 for k up to 400,000: the floats just below, at
    // and above each boundary of two decimals, both signs.
    for (int64_t k = 0; k < 400000; ++k) {
        const float boundary = static_cast<float>((static_cast<double>(k) + 0.5) / 100.0);
        for (float f : {std::nextafter(boundary, 0.0f), boundary, std::nextafter(boundary, 1e30f)}) {
            d.check(radio_altitude, f);
            if (k % 4 == 0) d.check(radio_altitude, -f);
        }
    }
    // Exact ties: n + 1/8, 3/8, 5/8, 7/8 have a 5 in the third decimal and
    // nothing after it; n + 1/2 is a tie with no decimals.
    for (uint32_t n = 0; n < (1u << 17); ++n)
        for (float part : {0.125f, 0.375f, 0.625f, 0.875f}) {
            d.check(radio_altitude, static_cast<float>(n) + part);
            d.check("%.0f", static_cast<float>(n) + 0.5f);
        }
    EXPECT_EQ(d.count, 0) << d.first;
    EXPECT_GT(d.checked, 2000000);
}

TEST(TextFormat, WritesWholeNumbersAndRandomBitPatternsAsSnprintf)
{
    Differences d;
    // The cockpit sound link prints int32 values through a float.
    for (int32_t n = -(1 << 19); n <= (1 << 19); ++n) d.check(kept_value, static_cast<float>(n));
    for (int64_t n :
         {int64_t{INT32_MIN}, int64_t{INT32_MAX}, int64_t{1} << 24, (int64_t{1} << 24) + 1, (int64_t{1} << 24) - 1})
        d.check(kept_value, static_cast<float>(n));

    std::mt19937 random(15);
    for (int i = 0; i < 250000; ++i) {
        const uint32_t bits = static_cast<uint32_t>(random());
        d.check(radio_altitude, from_bits(bits));
        d.check(kept_value, static_cast<float>(static_cast<int32_t>(bits)));
        d.check("%.0f", from_bits(bits));
        d.check("%.1f", from_bits(bits));
        if (i % 10 == 0) d.check("%.9f", from_bits(bits));
    }

    const float limits = std::numeric_limits<float>::max();
    const float specials[] = {0.0f,
                              -0.0f,
                              limits,
                              -limits,
                              std::numeric_limits<float>::min(),
                              std::numeric_limits<float>::denorm_min(),
                              -std::numeric_limits<float>::denorm_min(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(),
                              -std::numeric_limits<float>::quiet_NaN(),
                              from_bits(0x7f800001),
                              from_bits(0xffc00001),
                              0.005f,
                              -0.005f,
                              0.004999f,
                              1e-3f,
                              8388608.5f,
                              16777216.0f,
                              1e20f,
                              3.4e38f};
    for (float f : specials)
        for (const char* format : {radio_altitude, kept_value, "%.0f", "%.1f", "%.9f", "%0.0f"}) d.check(format, f);
    EXPECT_EQ(d.count, 0) << d.first;
    EXPECT_GT(d.checked, 2000000);
}

// Bounded like snprintf: the text cut at size - 1 and terminated; nothing
// written at size 0; the length of the whole text returned. Up to the size
// where the longest number of all ("-", 39 digits, ".", 9 decimals) fits
// behind the format's text, and beyond.
TEST(TextFormat, CutsTheTextAtTheBufferAsSnprintf)
{
    Differences d;
    const float values[] = {0.0f,
                            -0.0f,
                            1.0f,
                            -12.345f,
                            987654.3f,
                            3.4e38f,
                            -3.4028235e38f,
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    for (float f : values)
        for (size_t size = 0; size <= 64; ++size)
            for (const char* format : {radio_altitude, kept_value, "%.9f", "Bus %.9f"}) d.check(format, f, size);
    EXPECT_EQ(d.count, 0) << d.first;
}

// The forms it does not know write their text and no number.
TEST(TextFormat, WritesOnlyTheTextOfAFormItDoesNotKnow)
{
    struct Case {
        const char* format;
        const char* text;
    } const cases[] = {
        {"plain", "plain"},
        {"a = %d", "a = "},
        {"%.2f and more", ""},
        {"%.10f", ""},
        {"%5.2f", ""},
    };
    for (const Case& c : cases) {
        char out[32];
        EXPECT_EQ(format_fixed(out, sizeof out, c.format, 1.5f), std::strlen(c.text)) << c.format;
        EXPECT_STREQ(out, c.text) << c.format;
    }
}

// The same value into the same buffer again: the same text and length,
// also after the buffer was written over, the format's text changed in
// place, the size or the value changed (negative zero against zero).
TEST(TextFormat, WritesAgainWhateverChangedSinceTheLastText)
{
    char format[] = "XMLBus = %.0f";
    char out[32];
    auto expect = [&](size_t size, float value, const char* text, const char* what) {
        const size_t length = format_fixed(out, size, format, value);
        char theirs[32];
        const int expected = std::snprintf(theirs, size, format, static_cast<double>(value));
        EXPECT_EQ(length, static_cast<size_t>(expected)) << what;
        EXPECT_STREQ(out, text) << what;
    };
    expect(sizeof out, 1.0f, "XMLBus = 1", "first");
    expect(sizeof out, 1.0f, "XMLBus = 1", "again");
    out[0] = 'Y';
    expect(sizeof out, 1.0f, "XMLBus = 1", "after the buffer was written over");
    out[10] = 'x';
    out[11] = '\0';
    expect(sizeof out, 1.0f, "XMLBus = 1", "after a character was added");
    format[0] = 'Y';
    expect(sizeof out, 1.0f, "YMLBus = 1", "after the format changed in place");
    expect(6, 1.0f, "YMLBu", "a smaller size");
    expect(sizeof out, 0.0f, "YMLBus = 0", "zero");
    expect(sizeof out, -0.0f, "YMLBus = -0", "negative zero");
}

// Every byte of the text written over is written again, its terminator too,
// whatever its length.
TEST(TextFormat, WritesAgainWhicheverByteOfTheTextWasWrittenOver)
{
    for (const char* format : {"%.0f", "Bus %.0f", "XMLBus = %.0f", "XMLStalltst value = %.2f"}) {
        char expected[40];
        std::snprintf(expected, sizeof expected, format, 1.0);
        const size_t bytes = std::strlen(expected) + 1;
        char out[40];
        for (size_t at = 0; at < bytes; ++at) {
            format_fixed(out, sizeof out, format, 1.0f);
            out[at] = static_cast<char>(out[at] ^ 0x20);
            format_fixed(out, sizeof out, format, 1.0f);
            EXPECT_STREQ(out, expected) << format << ", byte " << at;
        }
    }
}

// A call site's own record: the same value into the same buffer again gives
// the same text and length, and anything changed since (the buffer written
// over or lengthened, another buffer, size or value, negative zero against
// zero, a text too long to keep) is written again.
TEST(TextFormat, AKeptTextIsWrittenAgainWhenAnythingChangedSince)
{
    const char* const format = "XMLBus, the bus sound trigger = %.0f";
    FormattedTextCache kept;
    char out[96], other[96];
    struct Step {
        const char* what;
        char* buffer;
        size_t size;
        float value;
        int overwrite;  // -1: none, else the byte to change first
    } const steps[] = {
        {"first", out, 64, 1.0f, -1},
        {"again", out, 64, 1.0f, -1},
        {"after the buffer was written over", out, 64, 1.0f, 0},
        {"after its terminator was written over", out, 64, 1.0f, 33},
        {"another buffer", other, 64, 1.0f, -1},
        {"a smaller size", other, 6, 1.0f, -1},
        {"zero", other, 64, 0.0f, -1},
        {"negative zero", other, 64, -0.0f, -1},
        {"a text longer than a record keeps", other, 96, 3e38f, -1},
        {"the long text again", other, 96, 3e38f, -1},
        {"the long text written over", other, 96, 3e38f, 70},
        {"back to the first buffer", out, 64, -0.0f, -1},
    };
    for (const Step& step : steps) {
        if (step.overwrite >= 0) step.buffer[step.overwrite] = 'x';
        const size_t length = format_fixed(kept, step.buffer, step.size, format, step.value);
        char theirs[96];
        const int expected = std::snprintf(theirs, step.size, format, static_cast<double>(step.value));
        EXPECT_EQ(length, static_cast<size_t>(expected)) << step.what;
        EXPECT_STREQ(step.buffer, theirs) << step.what;
    }
    EXPECT_EQ(std::strlen(other), 71u);  // the long text did not fit a record
}

// Every byte of a call site's kept text counts too, its terminator
// included, for texts of 2 to 22 bytes (compared in words of 4 or 8 bytes
// that may overlap, or byte by byte).
TEST(TextFormat, AKeptTextIsWrittenAgainWhicheverByteWasWrittenOver)
{
    const std::string prefix = "XMLStalltst value = ";
    for (size_t n = 0; n <= prefix.size(); ++n) {
        const std::string format = prefix.substr(0, n) + "%.0f";
        char expected[40];
        std::snprintf(expected, sizeof expected, format.c_str(), 7.0);
        const size_t bytes = std::strlen(expected) + 1;
        FormattedTextCache kept;
        char out[40];
        for (size_t at = 0; at < bytes; ++at) {
            format_fixed(kept, out, sizeof out, format.c_str(), 7.0f);
            out[at] = static_cast<char>(out[at] ^ 0x20);
            EXPECT_EQ(format_fixed(kept, out, sizeof out, format.c_str(), 7.0f), bytes - 1);
            EXPECT_STREQ(out, expected) << format << ", byte " << at;
        }
    }
}

}  // namespace
