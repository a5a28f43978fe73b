// A float is m * 2^e with m below 2^24. With e >= 0 it is a whole number of at
// most 128 bits, written by long division in 32-bit limbs. With e < 0, value
// * 10^N is m * 10^N / 2^-e, below 2^54 before the shift, so its rounding is
// exact in 64 bits.
#include "frame/text_format.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr uint32_t billion = 1000000000;
// clang-format off
constexpr uint64_t powers_of_ten[] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000,
    10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000, 1000000000000000,
    10000000000000000, 100000000000000000, 1000000000000000000, 10000000000000000000u,
};
// clang-format on

// Writes the last `count` decimal digits of n (zeros in front) at `at`,
// straight to their places from the last, in 32-bit arithmetic once what is
// left fits; returns the end.
char* put_digits(char* at, uint64_t n, int count)
{
    char* const end = at + count;
    char* p = end;
    for (; n > UINT32_MAX && p > at; n /= 10) *--p = static_cast<char>('0' + n % 10);
    for (auto rest = static_cast<uint32_t>(n); p > at; rest /= 10) *--p = static_cast<char>('0' + rest % 10);
    return end;
}

// Writes `digits` decimal digits of n (zeros in front), or all of them when
// digits is 0, at `at`; returns the end.
char* put_decimal(char* at, uint64_t n, int digits)
{
    int count = 1;
    while (count < 20 && n >= powers_of_ten[count]) ++count;
    return put_digits(at, n, count < digits ? digits : count);
}

// The whole number m * 2^e (e from 0 to 104) in decimal.
char* put_whole(char* at, uint32_t m, int e)
{
    uint32_t limbs[5] = {};  // least significant first
    const uint64_t shifted = static_cast<uint64_t>(m) << (e % 32);
    limbs[e / 32] = static_cast<uint32_t>(shifted);
    limbs[e / 32 + 1] = static_cast<uint32_t>(shifted >> 32);

    uint32_t chunks[6];  // nine digits each, least significant first
    int count = 0;
    for (bool left = true; left;) {
        uint64_t rest = 0;
        left = false;
        for (int i = 4; i >= 0; --i) {
            const uint64_t part = (rest << 32) | limbs[i];
            limbs[i] = static_cast<uint32_t>(part / billion);
            rest = part % billion;
            left = left || limbs[i] != 0;
        }
        chunks[count++] = static_cast<uint32_t>(rest);
    }
    at = put_decimal(at, chunks[--count], 0);
    while (count > 0) at = put_digits(at, chunks[--count], 9);
    return at;
}

// The number's text without the format's text: at most "-", 39 digits, ".",
// 9 decimals.
size_t put_number(char* text, float value, int decimals)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    char* at = text;
    if (bits >> 31) *at++ = '-';
    const uint32_t exponent = (bits >> 23) & 0xFF, fraction = bits & 0x7FFFFF;
    if (exponent == 0xFF) {
        std::memcpy(at, fraction ? "nan" : "inf", 3);
        return static_cast<size_t>(at + 3 - text);
    }
    const uint32_t m = exponent ? fraction | 0x800000 : fraction;
    const int e = exponent ? static_cast<int>(exponent) - 150 : -149;

    if (e >= 0) {
        at = put_whole(at, m, e);
        if (decimals > 0) {
            *at++ = '.';
            std::memset(at, '0', static_cast<size_t>(decimals));
            at += decimals;
        }
        return static_cast<size_t>(at - text);
    }

    // value * 10^decimals, rounded to a whole number, ties to even.
    const int shift = -e;
    const uint64_t scaled = m * powers_of_ten[decimals];  // below 2^54
    uint64_t q = 0;
    if (shift < 64) {
        q = scaled >> shift;
        const uint64_t rest = scaled & ((uint64_t{1} << shift) - 1), half = uint64_t{1} << (shift - 1);
        if (rest > half || (rest == half && (q & 1))) ++q;
    }
    at = put_decimal(at, q / powers_of_ten[decimals], 0);
    if (decimals > 0) {
        *at++ = '.';
        at = put_digits(at, q % powers_of_ten[decimals], decimals);
    }
    return static_cast<size_t>(at - text);
}

}  // namespace

namespace {

// The texts last written, by buffer. A gauge writes the same value into the
// same buffer frame after frame: when the buffer still holds exactly what
// was written there for the same size, format text and value bits, writing
// again would change no byte, so nothing is written. Formats and texts too
// long for a slot are not kept.
struct Written {
    char* out;  // null: the slot keeps nothing
    size_t size;
    const char* format;
    uint32_t bits;
    size_t length;         // what format_fixed returned
    char format_text[32];  // the format as it was, its NUL included
    char text[64];         // the bytes written to out, the NUL included
    size_t text_bytes;
};
constexpr size_t written_slots = 64;
Written written[written_slots];

// Each buffer has two slots it may be kept in, picked by two parts of its
// address's Fibonacci hash, so two buffers rarely push each other out.
Written& written_slot(const char* out, int choice)
{
    const uint64_t hash = reinterpret_cast<uintptr_t>(out) * uint64_t{0x9E3779B97F4A7C15};
    return written[(choice == 0 ? hash >> 58 : hash >> 52) % written_slots];
}

// The slot holding what was last written to `out`, or null.
Written* written_to(const char* out)
{
    for (int choice = 0; choice < 2; ++choice)
        if (Written& w = written_slot(out, choice); w.out == out) return &w;
    return nullptr;
}

// Where to keep what is written to `out`: the slot already keeping it, else
// a free one of its two, else the first.
Written& slot_for(const char* out)
{
    if (Written* w = written_to(out)) return *w;
    Written& first = written_slot(out, 0);
    Written& second = written_slot(out, 1);
    return !first.out || second.out ? first : second;
}

// The longest number put_number writes: "-", 39 digits, ".", 9 decimals.
constexpr size_t longest_number = 50;

size_t write_fixed(char* out, size_t size, const char* format, float value)
{
    const char* percent = std::strchr(format, '%');
    const size_t text_length = percent ? static_cast<size_t>(percent - format) : std::strlen(format);

    int decimals = -1;  // a form it does not know: no number
    if (percent) {
        const char* spec = percent + 1;
        if (*spec == '0') ++spec;
        if (spec[0] == '.' && spec[1] >= '0' && spec[1] <= '9' && spec[2] == 'f' && spec[3] == '\0')
            decimals = spec[1] - '0';
    }

    // Where any number fits, it is written in place.
    if (size > text_length + longest_number) {
        std::memcpy(out, format, text_length);
        const size_t number_length = decimals >= 0 ? put_number(out + text_length, value, decimals) : 0;
        out[text_length + number_length] = '\0';
        return text_length + number_length;
    }

    char number[64];
    const size_t number_length = decimals >= 0 ? put_number(number, value, decimals) : 0;
    if (size > 0) {
        size_t at = text_length < size - 1 ? text_length : size - 1;
        std::memcpy(out, format, at);
        const size_t room = size - 1 - at;
        const size_t copied = number_length < room ? number_length : room;
        std::memcpy(out + at, number, copied);
        out[at + copied] = '\0';
    }
    return text_length + number_length;
}

// Whether the `bytes` bytes at `a` and `b` are the same: a kept text (most
// are 4 to 16 bytes) as two words that may overlap, inline; others by memcmp.
bool same_bytes(const char* a, const char* b, size_t bytes)
{
    if (bytes >= 8 && bytes <= 16) return same_words<uint64_t>(a, b, bytes);
    if (bytes >= 4 && bytes < 8) return same_words<uint32_t>(a, b, bytes);
    return std::memcmp(a, b, bytes) == 0;
}

// format_fixed when the buffer does not hold what was last written there:
// written, and what was written kept.
[[gnu::noinline]] size_t write_and_keep(char* out, size_t size, const char* format, float value, uint32_t bits)
{
    const size_t length = write_fixed(out, size, format, value);
    Written& w = slot_for(out);
    const size_t format_bytes = std::strlen(format) + 1;
    const size_t text_bytes = (length < size - 1 ? length : size - 1) + 1;
    if (format_bytes <= sizeof w.format_text && text_bytes <= sizeof w.text) {
        w.out = out;
        w.size = size;
        w.format = format;
        w.bits = bits;
        w.length = length;
        w.text_bytes = text_bytes;
        std::memcpy(w.format_text, format, format_bytes);
        std::memcpy(w.text, out, text_bytes);
    } else {
        w.out = nullptr;
    }
    return length;
}

}  // namespace

// The kept text is checked here, the writing out of line.
size_t format_fixed(char* out, size_t size, const char* format, float value)
{
    if (size == 0) return write_fixed(out, size, format, value);
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (const Written* k = written_to(out))
        if (k->size == size && k->format == format && k->bits == bits && std::strcmp(k->format_text, format) == 0 &&
            same_bytes(out, k->text, k->text_bytes)) [[likely]]
            return k->length;
    return write_and_keep(out, size, format, value, bits);
}

size_t format_fixed_and_keep(KeptText& kept, char* out, size_t size, const char* format, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (kept.out == out && kept.size == size && kept.bits == bits && size > 0 &&
        std::memcmp(out, kept.text, kept.text_bytes) == 0)
        return kept.length;  // a text the inline check leaves here, unchanged
    const size_t length = write_fixed(out, size, format, value);
    const size_t text_bytes = size > 0 ? (length < size - 1 ? length : size - 1) + 1 : 0;
    if (size > 0 && text_bytes <= sizeof kept.text) {
        kept.out = out;
        kept.size = size;
        std::memcpy(&kept.bits, &value, sizeof kept.bits);
        kept.length = length;
        kept.text_bytes = text_bytes;
        std::memcpy(kept.text, out, text_bytes);
    } else {
        kept.out = nullptr;
        kept.size = 0;
    }
    return length;
}
