// What the bench checks of a request before acting on it, and the names it
// gives what it sends.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "bench/request_checks.h"

namespace {

using namespace tovrix::app;

// Checks the small functions that judge a request by its text: nesting depth, origin, content
// type, token and cookie, speed and window list, along with the names given to recordings. Each is
// called directly, without a server, mostly from tables that put accepted texts beside near
// misses. The functions that return an optional answer nullopt for what they do not accept.
TEST(BenchRequestChecks, Nesting)
{
    struct Case {
        const char* name;
        std::string text;
        bool within;
    } cases[] = {
        {"a set step", R"({"tokens": {"614": 1}, "named": {"X": 2}})", true},
        {"at the bound", "[[[[]]]]", true},
        {"one past it", "[[[[[]]]]]", false},
        {"brackets in strings do not count", R"({"a": "[[[[[[[[[[{{{{{"})", true},
        {"an escaped quote keeps the string open", R"(["\"[[[[[[[["])", true},
        {"closed and opened again", "[[[]][[[]]]]", true},
        {"unclosed, deep", std::string(100000, '['), false},
    };
    // The bound is 4 for every row and applies to brackets open at one time, objects and arrays
    // alike: "closed and opened again" opens six but never more than four together.
    for (const Case& c : cases) EXPECT_EQ(nesting_within(c.text, 4), c.within) << c.name;
}

TEST(BenchRequestChecks, OriginAndContent)
{
    struct Case {
        const char* origin;
        const char* host;
        bool own;
    } origins[] = {
        {"", "127.0.0.1:8017", true},  // no page's
        {"http://127.0.0.1:8017", "127.0.0.1:8017", true},
        {"http://localhost:8017", "127.0.0.1:8017", false},
        {"http://127.0.0.1:8018", "127.0.0.1:8017", false},
        {"http://evil.example", "127.0.0.1:8017", false},
        {"null", "127.0.0.1:8017", false},
        {"http://127.0.0.1:8017", "", false},
    };
    // The origin has to match the host as text, port included, so localhost does not pass for
    // 127.0.0.1. An absent origin is accepted, but an empty host matches no page's origin.
    for (const Case& c : origins) EXPECT_EQ(own_origin(c.origin, c.host), c.own) << c.origin << " for " << c.host;
    // Case and parameters after the semicolon are ignored, yet the type must match whole:
    // application/jsonp fails although it begins like the right one.
    for (const char* yes : {"application/json", "application/json; charset=utf-8", "Application/JSON"})
        EXPECT_TRUE(json_content(yes)) << yes;
    for (const char* no : {"",
                           "text/plain",
                           "application/x-www-form-urlencoded",
                           "multipart/form-data",
                           "application/jsonp",
                           "text/plain; application/json"})
        EXPECT_FALSE(json_content(no)) << no;
}

TEST(BenchRequestChecks, Tokens)
{
    const std::string token = new_token();
    EXPECT_EQ(token.size(), 32u);
    EXPECT_NE(token, new_token());
    EXPECT_TRUE(same_token(token, token));
    // Wrong in turn by being empty, one character short, one too long, and of the right length
    // with other contents.
    for (const std::string& other : {std::string(), token.substr(1), token + "0", std::string(32, '0')})
        EXPECT_FALSE(same_token(other, token)) << other;
    EXPECT_EQ(cookie_value("a=1; tovrix_token=abc; b=2", "tovrix_token"), "abc");
    // The cookie's name must match in full: neither a longer name ending in it nor one starting
    // with it will do.
    EXPECT_EQ(cookie_value("xtovrix_token=abc", "tovrix_token"), std::nullopt);
    EXPECT_EQ(cookie_value("tovrix_tokens=abc", "tovrix_token"), std::nullopt);
    EXPECT_EQ(cookie_value("", "tovrix_token"), std::nullopt);
}

TEST(BenchRequestChecks, SpeedsAndNames)
{
    for (double s : {0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0}) EXPECT_EQ(offered_speed(s), s);
    // Speeds are matched against the offered ones, not rounded or clamped: 0.3 does not become
    // 0.25, nor 17 become 16.
    for (double s : {0.0, 3.0, 0.3, 17.0, -1.0, 32.0}) EXPECT_EQ(offered_speed(s), std::nullopt) << s;
    std::string name = recording_name("default_flight.json", 0);
    EXPECT_TRUE(name.starts_with("default_flight-19")) << name;  // 1970, or the last day of 1969 west of Greenwich
    EXPECT_TRUE(name.ends_with(".json")) << name;
    EXPECT_TRUE(recording_name("", 0).starts_with("live-"));
    // The blank and each quote become an underscore, so `my "flight"` turns into my__flight_
    // before the dash and the date.
    EXPECT_TRUE(recording_name("my \"flight\".json", 0).starts_with("my__flight_-")) << "no quotes in a header";
}

TEST(BenchRequestChecks, WindowLists)
{
    using Windows = std::optional<std::set<size_t>>;
    // An empty text is a valid list of no windows and gives an empty set, unlike nullopt, which
    // rejects the whole text even if only one item is bad. With six windows the valid numbers are
    // 0 to 5.
    struct Case {
        const char* name;
        const char* text;
        Windows windows;  // of a panel of six windows
    } cases[] = {
        {"none", "", std::set<size_t>{}},
        {"one", "0", std::set<size_t>{0}},
        {"several, in any order and twice", "5,0,3,0", std::set<size_t>{0, 3, 5}},
        {"beyond the panel's windows", "6", std::nullopt},
        {"a leading zero", "03", std::nullopt},
        {"a sign", "+1", std::nullopt},
        {"a blank", "0, 1", std::nullopt},
        {"an empty item", "0,,1", std::nullopt},
        {"a trailing comma", "1,", std::nullopt},
        {"not a number", "main", std::nullopt},
        {"too large for any count", "99999999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(window_list(c.text, 6), c.windows) << c.name;
}

}  // namespace
