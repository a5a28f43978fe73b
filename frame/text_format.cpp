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

// The longest number put_number writes: "-", 39 digits, ".", 9 decimals.
constexpr size_t longest_number = 50;

}  // namespace

size_t format_fixed(char* out, size_t size, const char* format, float value)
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

size_t format_fixed_and_keep(FormattedTextCache& kept, char* out, size_t size, const char* format, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (kept.out == out && kept.size == size && kept.bits == bits && size > 0 &&
        std::memcmp(out, kept.text, kept.text_bytes) == 0)
        return kept.length;  // a text the inline check leaves here, unchanged
    const size_t length = format_fixed(out, size, format, value);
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
