/*
 * Turns key=value text into a UDP destination without copying it. Each line is cut out as a
 * begin/end pair, trimmed, split at its first equals sign and trimmed again, so the text needs no
 * terminating zero. Values gather in a local address that starts at the defaults and reaches the
 * caller only once the last line has passed; the first bad line ends the parse.
 */
#include "link/config.h"

#include <cstdio>

#include "link/packet.h"

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

struct Text {
    const char* begin;
    const char* end;

    // Both sides must end together: "port" equals neither "por" nor "ports".
    bool operator==(const char* other) const
    {
        const char* at = begin;
        for (; at < end && *other; ++at, ++other)
            if (*at != *other) return false;
        return at == end && !*other;
    }
};

Text trimmed(const char* begin, const char* end)
{
    while (begin < end && is_space(*begin)) ++begin;
    while (end > begin && is_space(end[-1])) --end;
    return {begin, end};
}

bool parse_port(Text value, uint16_t* port)
{
    unsigned number = 0;
    // Five digits keep the sum at 99999 or less, so it cannot overflow. Leading zeros count:
    // "08018" gives 8018, "008018" is refused.
    if (value.begin == value.end || value.end - value.begin > 5) return false;
    for (const char* at = value.begin; at < value.end; ++at) {
        if (*at < '0' || *at > '9') return false;
        number = number * 10 + static_cast<unsigned>(*at - '0');
    }
    if (number < 1 || number > 65535) return false;
    *port = static_cast<uint16_t>(number);
    return true;
}

}  // namespace

bool link_parse_config(const char* text, size_t length, UdpAddress* destination, char* why, size_t why_capacity)
{
    UdpAddress read = {udp_loopback, LINK_DEFAULT_PORT};
    *destination = read;
    // The caller's buffer holds one byte more than the limit, so a longer file arrives as 4097
    // bytes and is refused, not cut short.
    if (length > link_config_max_size) {
        std::snprintf(why, why_capacity, "longer than %u bytes", static_cast<unsigned>(link_config_max_size));
        return false;
    }
    const char* const end = text + length;
    int line = 0;
    for (const char* at = text; at < end;) {
        ++line;
        const char* stop = at;
        while (stop < end && *stop != '\n') ++stop;
        const Text whole = trimmed(at, stop);
        // Steps past the newline before the continue below, which would otherwise loop forever on
        // a blank line.
        at = stop < end ? stop + 1 : stop;
        if (whole.begin == whole.end || *whole.begin == '#' || *whole.begin == ';') continue;
        const char* equals = whole.begin;
        while (equals < whole.end && *equals != '=') ++equals;
        if (equals == whole.end) {
            std::snprintf(why, why_capacity, "line %d: not key=value", line);
            return false;
        }
        const Text key = trimmed(whole.begin, equals);
        const Text value = trimmed(equals + 1, whole.end);
        // The key has no terminator, so the message needs this length, capped at 40.
        const int shown = static_cast<int>(key.end - key.begin > 40 ? 40 : key.end - key.begin);
        if (key == "address") {
            if (!udp_parse_ip(value.begin, static_cast<size_t>(value.end - value.begin), &read.ip)) {
                std::snprintf(
                    why, why_capacity, "line %d: the address is not a dotted IPv4 address such as 127.0.0.1", line);
                return false;
            }
        } else if (key == "port") {
            // A repeated key overwrites the earlier value, so the last one wins.
            if (!parse_port(value, &read.port)) {
                std::snprintf(why, why_capacity, "line %d: the port is not a number from 1 to 65535", line);
                return false;
            }
        } else {
            std::snprintf(why, why_capacity, "line %d: unknown key \"%.*s\" (address or port)", line, shown, key.begin);
            return false;
        }
    }
    *destination = read;
    return true;
}
