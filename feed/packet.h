// The host's reading of a live-link datagram (link/packet.h writes them).
//
// decode() checks everything a datagram says against what the receiver
// knows (its variable list) before anything of it is used: a datagram from
// another program, another version or a sender with another list is
// refused with the reason, never half applied.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "link/packet.h"

namespace tovrix::feed {

enum class DecodeError {
    none,
    truncated,         // shorter than its header, or than the entries its header counts
    oversized,         // longer than LINK_MAX_DATAGRAM, or longer than its entries
    wrong_magic,       // not a link datagram at all
    wrong_version,     // a link datagram of another format version
    wrong_list,        // the sender's variable list is not ours
    bad_kind,          // neither full nor changes
    bad_part,          // no parts, or a part beyond the count
    too_many_entries,  // more entries than a datagram may hold
    bad_index,         // an entry's index beyond the list
};

// One line of text for each, "datagram truncated" and the like.
const char* describe(DecodeError error);

struct Entry {
    uint16_t index;
    double value;
};

struct Packet {
    LinkHeader header{};
    std::array<Entry, LINK_MAX_ENTRIES> entries{};  // the first header.entries are set

    std::span<const Entry> values() const { return {entries.data(), header.entries}; }
};

// The list a receiver checks datagrams against: its identifier and length.
struct ListShape {
    uint32_t id;
    size_t size;
};

// Fills out from the datagram, or says why the datagram is refused (out is
// then unspecified).
DecodeError decode(std::span<const uint8_t> datagram, ListShape list, Packet& out);

}  // namespace tovrix::feed
