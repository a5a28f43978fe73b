/*
 * Checks the link's datagram format from both ends: the link_put_ functions write the bytes and
 * decode reads them back against a ListShape. Most tests build a datagram from the changes()
 * header, and the refusal table then spoils one thing at a time to see which DecodeError comes
 * back. The last test leaves datagrams aside and checks at compile time how a list's identifier is
 * hashed from its text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "feed/packet.h"

namespace {

using tovrix::feed::decode;
using tovrix::feed::DecodeError;
using tovrix::feed::describe;
using tovrix::feed::ListShape;
using tovrix::feed::Packet;

// Forty variables, so 39 is the last good index and 40 the first bad one; the tests use both.
constexpr ListShape list = {0x12345678u, 40};

// Sizes the buffer by the entries given, not by header.entries, so a test can make a header whose
// count disagrees with the bytes that follow.
std::vector<uint8_t> datagram(const LinkHeader& header, std::vector<std::pair<uint16_t, double>> entries)
{
    std::vector<uint8_t> out(link_datagram_size(entries.size()));
    link_put_header(out.data(), header);
    for (size_t i = 0; i < entries.size(); ++i) link_put_entry(out.data(), i, entries[i].first, entries[i].second);
    return out;
}

// A valid header for the tests to alter. The rate 18.5 is exact in binary, so it can be compared
// with plain equality after the round trip.
LinkHeader changes(uint16_t entries)
{
    return {.kind = LINK_KIND_CHANGES,
            .part = 0,
            .parts = 1,
            .entries = entries,
            .sequence = 7,
            .frame = 9,
            .list_id = list.id,
            .rate_hz = 18.5};
}

TEST(LinkPacket, EncodesLittleEndianAsDocumented)
{
    // 42 bytes are the 32 of the header and 10 for one entry: a two-byte index and an eight-byte
    // double.
    const std::vector<uint8_t> bytes = datagram(changes(1), {{0x0102, 1.0}});
    ASSERT_EQ(bytes.size(), 42u);
    // The first 24 header bytes: sequence 7 begins at offset 12, frame 9 at 16 and the list
    // identifier at 20, lowest byte first. The other eight are not compared here.
    const uint8_t head[] = {'T', 'V', 'X',  'L',  1,    0,   LINK_KIND_CHANGES, 0, 1, 0, 1, 0, 7, 0, 0, 0, 9, 0,
                            0,   0,   0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(std::memcmp(bytes.data(), head, sizeof head), 0);
    const uint8_t entry[] = {0x02, 0x01, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f};  // 1.0 is 0x3ff0000000000000
    EXPECT_EQ(std::memcmp(bytes.data() + 32, entry, sizeof entry), 0);
}

TEST(LinkPacket, ReadsBackWhatWasWritten)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Infinity and NaN are values like any other to the decoder. Index 39 is the last that the
    // list of 40 allows.
    const std::vector<uint8_t> bytes = datagram(changes(4), {{0, -0.5}, {39, 1e300}, {3, inf}, {5, std::nan("")}});
    Packet packet;
    ASSERT_EQ(decode(bytes, list, packet), DecodeError::none);
    EXPECT_EQ(packet.header.sequence, 7u);
    EXPECT_EQ(packet.header.frame, 9u);
    EXPECT_EQ(packet.header.rate_hz, 18.5);
    ASSERT_EQ(packet.values().size(), 4u);
    EXPECT_EQ(packet.values()[0].value, -0.5);
    EXPECT_EQ(packet.values()[1].index, 39);
    EXPECT_EQ(packet.values()[1].value, 1e300);
    EXPECT_EQ(packet.values()[2].value, inf);
    // NaN is unequal even to itself, so EXPECT_EQ could not check this one.
    EXPECT_TRUE(std::isnan(packet.values()[3].value));
}

TEST(LinkPacket, RefusesWhatItCannotTrust)
{
    const std::vector<uint8_t> good = datagram(changes(2), {{1, 2.0}, {2, 3.0}});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        DecodeError error;
    };
    // A copy of the good datagram with one byte replaced; good itself stays as it was for the next
    // row.
    auto with = [&](size_t at, uint8_t byte) {
        std::vector<uint8_t> b = good;
        b[at] = byte;
        return b;
    };
    // Alters the header but still writes two entries, so a row may announce a count that its bytes
    // do not hold.
    auto header = [&](auto change) {
        LinkHeader h = changes(2);
        change(h);
        return datagram(h, {{1, 2.0}, {2, 3.0}});
    };
    std::vector<uint8_t> most(LINK_MAX_DATAGRAM + 1, 0);
    std::memcpy(most.data(), good.data(), good.size());
    // Some rows also fix the order of the checks. "hello\n" is shorter than a header yet gives
    // wrong_magic, so the magic is judged as soon as four bytes are there. A count of
    // LINK_MAX_ENTRIES + 1 over two entries gives too_many_entries, not truncated, so the count's
    // limit comes before the length.
    const Case cases[] = {
        {"empty: nothing to read", {}, DecodeError::truncated},
        {"three bytes: no room even for the magic", {'T', 'V', 'X'}, DecodeError::truncated},
        {"half a header", std::vector<uint8_t>(good.begin(), good.begin() + 20), DecodeError::truncated},
        {"the last entry cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), DecodeError::truncated},
        {"a byte beyond the counted entries",
         [&] {
             auto b = good;
             b.push_back(0);
             return b;
         }(),
         DecodeError::oversized},
        {"longer than any datagram may be", most, DecodeError::oversized},
        {"someone else's datagram", {'h', 'e', 'l', 'l', 'o', '\n'}, DecodeError::wrong_magic},
        {"magic one bit off", with(3, 'M'), DecodeError::wrong_magic},
        {"format version 2", with(4, 2), DecodeError::wrong_version},
        {"another variable list", header([](LinkHeader& h) { h.list_id ^= 1; }), DecodeError::wrong_list},
        {"kind 0", header([](LinkHeader& h) { h.kind = 0; }), DecodeError::bad_kind},
        {"kind 3", header([](LinkHeader& h) { h.kind = 3; }), DecodeError::bad_kind},
        {"no parts", header([](LinkHeader& h) { h.parts = 0; }), DecodeError::bad_part},
        {"part 2 of 2",
         header([](LinkHeader& h) {
             // Parts count from 0, so of two parts the last is 1.
             h.part = 2;
             h.parts = 2;
         }),
         DecodeError::bad_part},
        {"more entries than fit",
         header([](LinkHeader& h) { h.entries = LINK_MAX_ENTRIES + 1; }),
         DecodeError::too_many_entries},
        {"index just beyond the list", datagram(changes(1), {{40, 0.0}}), DecodeError::bad_index},
    };
    for (const Case& c : cases) {
        Packet packet;
        EXPECT_EQ(decode(c.bytes, list, packet), c.error) << c.name << ": " << describe(decode(c.bytes, list, packet));
    }
}

TEST(LinkPacket, AFullDatagramOfTheMostEntriesIsTaken)
{
    LinkHeader h = changes(LINK_MAX_ENTRIES);
    h.kind = LINK_KIND_FULL;
    std::vector<std::pair<uint16_t, double>> entries;
    // The remainder keeps indices below 40 however many entries there are, while the value is the
    // entry's position, so the last value shows that the last entry was read.
    for (uint16_t i = 0; i < LINK_MAX_ENTRIES; ++i) entries.push_back({static_cast<uint16_t>(i % list.size), i});
    const std::vector<uint8_t> bytes = datagram(h, entries);
    EXPECT_LE(bytes.size(), size_t{LINK_MAX_DATAGRAM});
    Packet packet;
    ASSERT_EQ(decode(bytes, list, packet), DecodeError::none);
    EXPECT_EQ(packet.values().back().value, LINK_MAX_ENTRIES - 1);
}

TEST(LinkPacket, ListIdentifierFollowsTheListText)
{
    // "t65\n" and "nXMLBus\n" by hand, against the pieces.
    constexpr uint32_t pieces = link_hash_named(link_hash_token(link_hash_start, 65), "XMLBus");
    // A token is hashed as "t", its decimal digits and a newline, a name as "n", the name and a
    // newline. Hashing piece by piece must equal hashing the joined text.
    constexpr uint32_t whole = link_hash_text(link_hash_start, "t65\nnXMLBus\n");
    static_assert(pieces == whole);
    // The same digits in another order must give another hash.
    static_assert(link_hash_token(link_hash_start, 65) != link_hash_token(link_hash_start, 56));
    // The largest 32-bit signed number, to exercise the digit writing at its full ten digits.
    static_assert(link_hash_token(link_hash_start, 2147483647) == link_hash_text(link_hash_start, "t2147483647\n"));
}

}  // namespace
