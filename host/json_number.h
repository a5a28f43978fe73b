#pragma once

#include <string>

namespace tovrix::host {

// A number as the event log prints it: shortest text that reads back to the
// same double; NaN and infinities as the strings "nan", "inf", "-inf".
std::string format_number(double value);

// A JSON string literal, quotes and escapes included.
std::string quote(const std::string& text);

}  // namespace tovrix::host
