#pragma once

#include <string>
#include <string_view>

namespace tovrix::host {

// A number as the event log prints it: shortest text that reads back to the
// same double; NaN and infinities as the strings "nan", "inf", "-inf".
void append_number(std::string& out, double value);

// A JSON string literal, quotes and escapes included. Appending into a
// string that already has the room allocates nothing, so the event log
// stays allocation-free once its line buffer has grown.
void append_quoted(std::string& out, std::string_view text);

}  // namespace tovrix::host
