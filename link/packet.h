// The live link's datagram, as the TOVRIX_LINK module writes it.
//
// A datagram is a 32-byte header and then entries of 10 bytes, an index into
// the link's variable list and that variable's value, all little-endian
// whatever the machine (docs/link.md draws the layout). Plain free functions
// that write into the caller's buffer: nothing allocates, nothing fails once
// the buffer holds LINK_MAX_DATAGRAM bytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

enum : uint32_t {
    LINK_MAGIC = 0x4C585654u,  // the bytes "TVXL"
};
enum : uint16_t {
    LINK_VERSION = 1,
    LINK_DEFAULT_PORT = 8018,  // UDP
};
enum : uint8_t {
    LINK_KIND_FULL = 1,     // every variable the sender could read this frame
    LINK_KIND_CHANGES = 2,  // only those whose value changed since the last datagram
};
enum : size_t {
    LINK_HEADER_SIZE = 32,
    LINK_ENTRY_SIZE = 10,  // index (2 bytes), value (float64)
    // What fits in one Ethernet frame without IP fragmentation: 1500 less
    // the IPv4 and UDP headers.
    LINK_MAX_DATAGRAM = 1472,
    LINK_MAX_ENTRIES = (LINK_MAX_DATAGRAM - LINK_HEADER_SIZE) / LINK_ENTRY_SIZE,  // 144
    // A frame is sent in at most this many datagrams (its parts).
    LINK_MAX_PARTS = 255,
};

// What a header says. The field order is the wire's.
struct LinkHeader {
    uint8_t kind;       // LINK_KIND_FULL or LINK_KIND_CHANGES
    uint8_t part;       // this datagram's place among its frame's, from 0
    uint8_t parts;      // how many datagrams the frame was sent in, 1 or more
    uint16_t entries;   // entries that follow, at most LINK_MAX_ENTRIES
    uint32_t sequence;  // counts every datagram the sender sent, from 0, wrapping
    uint32_t frame;     // the panel frame the values were read in, from 1
    uint32_t list_id;   // names the variable list the indexes point into
    double rate_hz;     // panel frames a second the sender measured, 0 before it knows
};

// On a little-endian machine (x86, every Windows) a value is its own bytes.
inline void link_put_u16(uint8_t* out, uint16_t value)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &value, sizeof value);
    } else {
        out[0] = static_cast<uint8_t>(value);
        out[1] = static_cast<uint8_t>(value >> 8);
    }
}

inline void link_put_u32(uint8_t* out, uint32_t value)
{
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(out, &value, sizeof value);
    else
        for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void link_put_f64(uint8_t* out, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(out, &bits, sizeof bits);
    else
        for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

inline uint16_t link_get_u16(const uint8_t* in) { return static_cast<uint16_t>(in[0] | in[1] << 8); }

inline uint32_t link_get_u32(const uint8_t* in)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(in[i]) << (8 * i);
    return value;
}

inline double link_get_f64(const uint8_t* in)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(in[i]) << (8 * i);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The datagram's length for this many entries.
constexpr size_t link_datagram_size(size_t entries) { return LINK_HEADER_SIZE + entries * LINK_ENTRY_SIZE; }

// Writes the header at the start of the datagram.
inline void link_put_header(uint8_t* datagram, const LinkHeader& header)
{
    link_put_u32(datagram + 0, LINK_MAGIC);
    link_put_u16(datagram + 4, LINK_VERSION);
    datagram[6] = header.kind;
    datagram[7] = header.part;
    datagram[8] = header.parts;
    datagram[9] = 0;  // reserved
    link_put_u16(datagram + 10, header.entries);
    link_put_u32(datagram + 12, header.sequence);
    link_put_u32(datagram + 16, header.frame);
    link_put_u32(datagram + 20, header.list_id);
    link_put_f64(datagram + 24, header.rate_hz);
}

// Writes entry number slot (from 0; below LINK_MAX_ENTRIES) of the datagram.
inline void link_put_entry(uint8_t* datagram, size_t slot, uint16_t index, double value)
{
    uint8_t* out = datagram + link_datagram_size(slot);
    link_put_u16(out, index);
    link_put_f64(out + 2, value);
}

// The list identifier: FNV-1a (32 bits) over the list's text, each variable
// as "t" and its token number in decimal or "n" and its name, each followed
// by a newline, in list order. Two ends of the link with different lists
// have different identifiers (but for a hash collision) and refuse each
// other's datagrams.
constexpr uint32_t link_hash_text(uint32_t hash, const char* text)
{
    for (; *text; ++text) hash = (hash ^ static_cast<uint8_t>(*text)) * 16777619u;
    return hash;
}
constexpr uint32_t link_hash_start = 2166136261u;
constexpr uint32_t link_hash_token(uint32_t hash, int32_t token)
{
    char digits[12] = {};
    int n = 0;
    uint32_t value = static_cast<uint32_t>(token);
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    hash = link_hash_text(hash, "t");
    while (n > 0) {
        const char digit[2] = {digits[--n], 0};
        hash = link_hash_text(hash, digit);
    }
    return link_hash_text(hash, "\n");
}
constexpr uint32_t link_hash_named(uint32_t hash, const char* name)
{
    return link_hash_text(link_hash_text(link_hash_text(hash, "n"), name), "\n");
}
