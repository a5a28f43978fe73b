/*
 * Formats doubles and strings as JSON text that can be pasted into a larger line.
 */
#include "host/json_number.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

namespace tovrix::host {

std::string format_number(double value)
{
    if (std::isnan(value)) return "\"nan\"";
    if (std::isinf(value)) return value > 0 ? "\"inf\"" : "\"-inf\"";
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Invalid UTF-8 becomes the replacement character, where dump's default handler would throw.
std::string quote(const std::string& text) { return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

}  // namespace tovrix::host
