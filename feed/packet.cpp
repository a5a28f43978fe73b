/*
 * Turns one received datagram into a header and a list of index and value pairs, or into the
 * reason for refusing it, which can then be put into words for a message. The checks run from the
 * outside in, and the first that fails decides the error.
 */
#include "feed/packet.h"

namespace tovrix::feed {

const char* describe(DecodeError error)
{
    switch (error) {
        case DecodeError::none: return "datagram read";
        case DecodeError::truncated: return "datagram truncated";
        case DecodeError::oversized: return "datagram oversized";
        case DecodeError::wrong_magic: return "not a link datagram (wrong magic)";
        case DecodeError::wrong_version: return "link datagram of another version";
        case DecodeError::wrong_list: return "link datagram of another variable list";
        case DecodeError::bad_kind: return "link datagram of unknown kind";
        case DecodeError::bad_part: return "link datagram with a bad part number";
        case DecodeError::too_many_entries: return "link datagram with too many entries";
        case DecodeError::bad_index: return "link datagram with an index beyond the variable list";
    }
    // Reached by a value that has no case above, so the caller still gets a usable string.
    return "link datagram refused";
}

DecodeError decode(std::span<const uint8_t> datagram, ListShape list, Packet& out)
{
    if (datagram.size() > LINK_MAX_DATAGRAM) return DecodeError::oversized;
    // The magic first, so that a short foreign datagram is named as foreign.
    if (datagram.size() >= 4 && link_get_u32(datagram.data()) != LINK_MAGIC) return DecodeError::wrong_magic;
    // A datagram under four bytes skips the magic check and ends here as truncated.
    if (datagram.size() < LINK_HEADER_SIZE) return DecodeError::truncated;
    const uint8_t* in = datagram.data();
    if (link_get_u16(in + 4) != LINK_VERSION) return DecodeError::wrong_version;
    // Filled in place before the checks below, so after a refusal out may hold a refused header
    // and some entries; use it only on none.
    LinkHeader& h = out.header;
    h.kind = in[6];
    h.part = in[7];
    h.parts = in[8];
    h.entries = link_get_u16(in + 10);
    h.sequence = link_get_u32(in + 12);
    h.frame = link_get_u32(in + 16);
    h.list_id = link_get_u32(in + 20);
    h.rate_hz = link_get_f64(in + 24);
    if (h.list_id != list.id) return DecodeError::wrong_list;
    if (h.kind != LINK_KIND_FULL && h.kind != LINK_KIND_CHANGES) return DecodeError::bad_kind;
    if (h.parts == 0 || h.part >= h.parts) return DecodeError::bad_part;
    // The count comes from the datagram and drives the writes to out.entries, so it is capped
    // before the loop.
    if (h.entries > LINK_MAX_ENTRIES) return DecodeError::too_many_entries;
    const size_t size = link_datagram_size(h.entries);
    // The size must match the entry count exactly, which lets the loop read without bounds checks
    // of its own.
    if (datagram.size() < size) return DecodeError::truncated;
    if (datagram.size() > size) return DecodeError::oversized;
    for (size_t i = 0; i < h.entries; ++i) {
        const uint8_t* entry = in + link_datagram_size(i);
        const uint16_t index = link_get_u16(entry);
        if (index >= list.size) return DecodeError::bad_index;
        out.entries[i] = {index, link_get_f64(entry + 2)};
    }
    return DecodeError::none;
}

}  // namespace tovrix::feed
