// The live link's two readers at the edge: a datagram as the host's feed
// receives it (any bytes from the network) and the link module's
// configuration file (any bytes a simmer leaves beside it). The first byte
// of the input chooses: even, a run of datagrams, each after a two-byte
// length, into one tracker; odd, a configuration file. A datagram that
// decodes has every entry within the list and the tracker keeps its state
// the list's size; a configuration that does not read leaves the defaults.
#include <chrono>
#include <cstdint>
#include <cstring>

#include "feed/packet.h"
#include "feed/receiver.h"
#include "fuzz/fuzz_file.h"
#include "link/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using tovrix::fuzz::require;
    using namespace tovrix::feed;
    if (size == 0) return 0;
    const bool config = data[0] & 1;
    ++data;
    --size;
    if (config) {
        UdpAddress destination{};
        char why[64];
        std::memset(why, 'x', sizeof why);
        const bool read = link_parse_config(reinterpret_cast<const char*>(data), size, &destination, why, sizeof why);
        if (!read)
            require(destination.ip == udp_loopback && destination.port == LINK_DEFAULT_PORT &&
                    std::memchr(why, 0, sizeof why));
        return 0;
    }
    constexpr ListShape list = {0x12345678u, 40};
    Tracker tracker(list.size);
    Packet packet;
    Clock::time_point now{};
    while (size >= 2) {
        const size_t length = std::min<size_t>(size - 2, static_cast<size_t>(data[0] | data[1] << 8));
        const DecodeError error = decode({data + 2, length}, list, packet);
        if (error == DecodeError::none) {
            require(packet.header.entries <= LINK_MAX_ENTRIES && packet.header.part < packet.header.parts);
            for (const Entry& e : packet.values()) require(e.index < list.size);
            tracker.take(packet, now);
            require(tracker.state().values.size() == list.size && tracker.state().known.size() == list.size);
        }
        now += std::chrono::milliseconds(data[0]);
        data += 2 + length;
        size -= 2 + length;
    }
    for (const Frame& f : tracker.take_frames())
        for (const Change& c : f.changes) require(c.index < list.size);
    return 0;
}
