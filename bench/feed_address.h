// Where the bench listens for the simulator's flight (`--feed udp:[ADDR:]PORT`)
// and whose datagrams it takes (`--allow ADDR`, repeatable): on loopback
// the machine's own senders by default; beyond loopback only the senders
// named, never anyone who can reach the port.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "feed/receiver.h"

namespace tovrix::app {

struct FeedAddress {
    feed::Endpoint listen{udp_loopback, 0};  // port 0: any free one (the bench prints which)
    std::vector<uint32_t> senders;           // the senders taken; all others are dropped
};

// "udp:PORT" or "udp:ADDR:PORT", with the senders of --allow. Throws
// std::invalid_argument with one line saying what is wrong: another
// scheme, a port out of range, an address that is not IPv4, a sender on
// another machine while listening on loopback, or an address beyond
// loopback with no sender named.
FeedAddress parse_feed_address(const std::string& spec, const std::vector<std::string>& senders);

// "udp:ADDR:PORT".
std::string feed_text(const FeedAddress& feed);

}  // namespace tovrix::app
