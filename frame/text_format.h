// Fixed-point texts of 32-bit floats, as the C library's printf writes them,
// without it: the gauges' texts are a few fixed forms, and a printf is most of
// a Windows module's code and most of a frame's time.
#pragma once

#include <cstddef>

// Writes what snprintf(out, size, format, (double)value) writes, for a
// format of plain text (no '%') followed by one "%.Nf" or "%0.Nf" with N a
// single digit, at its end: the text, then value rounded to N decimals (ties
// to even, on the float's exact value), "-" for a negative value, negative
// zero included, "inf" and "nan" with their sign. At most size - 1
// characters and a terminating NUL when size > 0. Returns the length of the
// whole text. A format of another form writes its text up to the '%'.
size_t format_fixed(char* out, size_t size, const char* format, float value);
