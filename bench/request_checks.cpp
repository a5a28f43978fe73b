/*
 * Small checks on request text, and the makers of tokens and file names. The functions share no
 * state and do not call one another, so they can be used in any order. A refusal is a plain false
 * or nullopt, leaving the choice of answer to the caller.
 */
#include "bench/request_checks.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <random>

namespace tovrix::app {

// Counts both kinds of bracket together and stops at the first one too deep: with depth 2, "[[["
// fails at its third character. A bracket inside a string does not count, and `escaped` keeps \"
// from ending the string early. Whether brackets match is left to the parser.
bool nesting_within(std::string_view text, int depth)
{
    int open = 0;
    bool in_string = false, escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++open > depth) return false;
        } else if (c == ']' || c == '}') {
            --open;
        }
    }
    return true;
}

bool own_origin(const std::string& origin, const std::string& host)
{
    // The Host text includes any port, so the port must match too. With no Host, an Origin that is
    // present is refused.
    return origin.empty() || (!host.empty() && origin == "http://" + host);
}

bool json_content(const std::string& content_type)
{
    // Without a semicolon find gives npos and the whole text is kept. "Application/JSON ;
    // charset=utf-8" comes out as "application/json" after the trim and the lowering.
    std::string type = content_type.substr(0, content_type.find(';'));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return type == "application/json";
}

bool same_token(std::string_view given, std::string_view token)
{
    // A difference in length is noted here instead of returned at once, and the loop runs over the
    // whole of `token` whatever was given, with 0 for missing characters. Two empty strings count
    // as the same, so a caller with no token set must decide that case first.
    unsigned char diff = given.size() == token.size() ? 0 : 1;
    for (size_t n = 0; n < token.size(); ++n)
        diff |= static_cast<unsigned char>(token[n] ^ (n < given.size() ? given[n] : 0));
    return diff == 0;
}

std::optional<std::string> cookie_value(const std::string& header, const std::string& name)
{
    size_t at = 0;
    while (at < header.size()) {
        size_t end = header.find(';', at);
        if (end == std::string::npos) end = header.size();
        std::string_view pair(header.data() + at, end - at);
        while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
        // The '=' must follow the name directly, so a cookie whose name merely begins with this
        // one is passed over.
        if (pair.starts_with(name) && pair.size() > name.size() && pair[name.size()] == '=')
            return std::string(pair.substr(name.size() + 1));
        at = end + 1;
    }
    return std::nullopt;
}

std::string new_token()
{
    std::random_device random;
    static constexpr char hex[] = "0123456789abcdef";
    std::string token;
    for (int n = 0; n < 4; ++n) {
        uint32_t r = random();
        // Each draw gives eight digits, lowest four bits first: a draw of 1 adds "10000000".
        for (int k = 0; k < 8; ++k, r >>= 4) token += hex[r & 15];
    }
    return token;
}

std::optional<std::set<size_t>> window_list(std::string_view text, size_t count)
{
    std::set<size_t> windows;
    if (text.empty()) return windows;
    for (size_t at = 0;;) {
        // The last number has no comma after it, and min turns npos into the end of the text.
        // "0,3" gives {0, 3}; "1," leaves an empty number after the comma and is refused. A
        // repeated number is kept once.
        const size_t end = std::min(text.find(',', at), text.size());
        const std::string_view number = text.substr(at, end - at);
        size_t window = 0;
        const auto [rest, ec] = std::from_chars(number.data(), number.data() + number.size(), window);
        // Digits only: no sign, no blank, no leading zero but 0 itself.
        if (number.empty() || ec != std::errc() || rest != number.data() + number.size() ||
            (number.size() > 1 && number[0] == '0') || number[0] == '+' || window >= count)
            return std::nullopt;
        windows.insert(window);
        if (end == text.size()) return windows;
        at = end + 1;
    }
}

std::optional<double> offered_speed(double speed)
{
    static constexpr std::array offered = {0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0};
    // Returns the table's own value, not the one given: 1.0000000001 becomes 1.0, while 3 matches
    // none.
    for (double s : offered)
        if (std::abs(speed - s) < 1e-9) return s;
    return std::nullopt;
}

std::string recording_name(const std::string& scenario, std::time_t when)
{
    std::string stem = scenario.empty() ? "live" : scenario.substr(0, scenario.rfind(".json"));
    // The name ends up inside a quoted header value, where a quote would end it, so other
    // characters become underscores: "my flight.json" gives "my_flight".
    for (char& c : stem)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') c = '_';
    std::tm local{};
#ifdef _WIN32
    // The two platforms take these arguments in opposite order.
    localtime_s(&local, &when);
#else
    localtime_r(&when, &local);
#endif
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M", &local);
    return stem + "-" + stamp + ".json";
}

}  // namespace tovrix::app
