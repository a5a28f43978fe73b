/*
 * Checks the text of numbers and strings in the event log by parsing it back with a JSON library.
 * Numbers must also match an exact spelling, the shortest that gives the same double.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "formats/json_number.h"

namespace {

using tovrix::host::append_number;
using tovrix::host::append_quoted;

TEST(EventLogText, NumbersReadBackToTheSameDouble)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // 1000 * 0.76894 differs from 768.94 in its last bits, so it needs its own longer text. JSON
    // has no NaN or infinity, so these are written as quoted strings.
    struct Case {
        double value;
        const char* text;
    } const cases[] = {
        {0, "0"},
        {251, "251"},
        {768.94, "768.94"},
        {1000 * 0.76894, "768.9399999999999"},
        {-0.5, "-0.5"},
        {1e21, "1e+21"},
        {5e-324, "5e-324"},
        {std::nan(""), "\"nan\""},
        {inf, "\"inf\""},
        {-inf, "\"-inf\""},
    };
    for (const Case& c : cases) {
        std::string out;
        append_number(out, c.value);
        EXPECT_EQ(out, c.text);
        // The quoted values are left out: they parse as strings, and NaN would not equal itself.
        if (std::isfinite(c.value)) {
            EXPECT_EQ(nlohmann::json::parse(out).get<double>(), c.value) << out;
        }
    }
}

TEST(EventLogText, StringsAreValidJsonLiterals)
{
    // The explicit length of 5 keeps the zero byte inside the string.
    const std::string texts[] = {"",
                                 "sound\\TOVRIX\\ZV4500.wav",
                                 "say \"minimums\"",
                                 "tab\tnew\nline",
                                 std::string("nul\0x", 5),
                                 "\x01\x1f",
                                 "caf\xc3\xa9"};
    for (const std::string& t : texts) {
        std::string out;
        append_quoted(out, t);
        EXPECT_EQ(nlohmann::json::parse(out).get<std::string>(), t) << out;
    }
}

}  // namespace
