// Fixed-point texts of 32-bit floats, as the C library's printf writes them,
// without it: the gauges' texts are a few fixed forms, and a printf is most of
// a Windows module's code and most of a frame's time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Writes what snprintf(out, size, format, (double)value) writes, for a
// format of plain text (no '%') followed by one "%.Nf" or "%0.Nf" with N a
// single digit, at its end: the text, then value rounded to N decimals (ties
// to even, on the float's exact value), "-" for a negative value, negative
// zero included, "inf" and "nan" with their sign. At most size - 1
// characters and a terminating NUL when size > 0. Returns the length of the
// whole text. A format of another form writes its text up to the '%'.
size_t format_fixed(char* out, size_t size, const char* format, float value);

// The kept-text cache of one call site of the format_fixed below: what it
// wrote last, and where (see format_fixed for when it stands).
struct FormattedTextCache {
    char* out = nullptr;  // null: nothing kept
    size_t size = 0;
    uint32_t bits = 0;      // the value's
    size_t length = 0;      // what format_fixed returned
    size_t text_bytes = 0;  // the bytes written to out, the NUL included
    char text[64] = {};
};

// format_fixed(kept, ...) below out of line: a text its inline check leaves
// here is compared whole, and written when it differs.
size_t format_fixed_and_keep(FormattedTextCache& kept, char* out, size_t size, const char* format, float value);

// Whether the `bytes` bytes at `a` and `b` are the same, for sizeof(Word)
// to twice as many bytes: two words each, which may overlap.
template <typename Word>
bool same_words(const char* a, const char* b, size_t bytes)
{
    Word a0, b0, a1, b1;
    std::memcpy(&a0, a, sizeof a0);
    std::memcpy(&b0, b, sizeof b0);
    std::memcpy(&a1, a + bytes - sizeof a1, sizeof a1);
    std::memcpy(&b1, b + bytes - sizeof b1, sizeof b1);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

// format_fixed for a call site that passes one constant format text on
// every call and keeps its own record of what it wrote: when the buffer
// still holds exactly that text, for the same size and value bits, writing
// again would change no byte, so nothing is written. A kept text of 4 to 16
// bytes (most are) is checked inline; others, and the writing, out of line.
inline size_t format_fixed(FormattedTextCache& kept, char* out, size_t size, const char* format, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (kept.out == out && kept.size == size && kept.bits == bits && size > 0) [[likely]] {
        const size_t bytes = kept.text_bytes;
        if (bytes >= 8 && bytes <= 16 ? same_words<uint64_t>(out, kept.text, bytes)
            : bytes >= 4 && bytes < 8 ? same_words<uint32_t>(out, kept.text, bytes)
                                      : false)
            return kept.length;
    }
    return format_fixed_and_keep(kept, out, size, format, value);
}
