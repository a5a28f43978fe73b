/*
 * Appends numbers and strings as JSON text to the end of a caller's buffer, leaving what it
 * already holds in place.
 */
#include "formats/json_number.h"

#include <charconv>
#include <cmath>

namespace tovrix::host {

void append_number(std::string& out, double value)
{
    // JSON has no literal for NaN or the infinities, hence the quoted strings.
    if (std::isnan(value)) {
        out += "\"nan\"";
    } else if (std::isinf(value)) {
        out += value > 0 ? "\"inf\"" : "\"-inf\"";
    } else {
        // The shortest form of a double needs at most 24 characters, as in
        // -2.2250738585072014e-308, so the conversion cannot run out of room.
        char buffer[32];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out.append(buffer, result.ptr);
    }
}

void append_quoted(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        // Compared as unsigned, since a UTF-8 byte in a signed char would be negative and pass for
        // a control character.
        auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (u < 0x20) {
                    out += "\\u00";
                    out += hex[u >> 4];
                    out += hex[u & 0xF];
                } else {
                    out += c;  // UTF-8 passes through; the gauges' texts are ASCII
                }
        }
    }
    out += '"';
}

}  // namespace tovrix::host
