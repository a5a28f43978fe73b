#include "bench/feed_address.h"

#include <algorithm>
#include <stdexcept>

namespace tovrix::app {

namespace {

bool loopback(uint32_t ip) { return ip >> 24 == 127; }

}  // namespace

FeedAddress parse_feed_address(const std::string& spec, const std::vector<std::string>& senders)
{
    FeedAddress feed;
    try {
        feed.listen = feed::parse_endpoint(spec);
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(std::string("--feed: ") + e.what());
    }
    for (const std::string& sender : senders) {
        uint32_t ip = 0;
        try {
            ip = feed::parse_ip(sender);
        } catch (const std::invalid_argument& e) {
            throw std::invalid_argument(std::string("--feed-from: ") + e.what());
        }
        if (ip == 0)
            throw std::invalid_argument("--feed-from 0.0.0.0: the address of the simulator's machine expected");
        if (loopback(feed.listen.ip) && !loopback(ip))
            throw std::invalid_argument("--feed-from " + sender + ": --feed listens on loopback (" + spec +
                                        "), which no other machine reaches: give --feed udp:ADDR:PORT too");
        if (std::find(feed.senders.begin(), feed.senders.end(), ip) == feed.senders.end()) feed.senders.push_back(ip);
    }
    // Beyond loopback anyone who can reach the port could fly the panel.
    if (!loopback(feed.listen.ip) && feed.senders.empty())
        throw std::invalid_argument("--feed " + spec +
                                    ": listening beyond loopback needs the simulator's machine named with "
                                    "--feed-from ADDR (repeatable); datagrams from others are dropped");
    if (feed.senders.empty()) {  // the machine's own programs, whichever loopback address they send from
        feed.senders.push_back(udp_loopback);
        if (feed.listen.ip != udp_loopback) feed.senders.push_back(feed.listen.ip);
    }
    return feed;
}

std::string feed_text(const FeedAddress& feed) { return "udp:" + feed::to_string(feed.listen); }

}  // namespace tovrix::app
