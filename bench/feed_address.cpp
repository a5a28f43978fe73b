/*
 * Turns the --feed and --allow options into the address to listen on and the list of senders to
 * accept. The parser's errors are thrown again with the option's name in front. The checks on each
 * sender come before it joins the list, and the check that another machine was named needs the
 * whole list, so it comes last.
 */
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
    // The machine's own programs always, whichever loopback address they
    // send from (as `tovrix record` takes them), and the senders named.
    feed.senders = {udp_loopback};
    // Listening on a loopback address other than udp_loopback adds that address as a second
    // sender.
    if (loopback(feed.listen.ip) && feed.listen.ip != udp_loopback) feed.senders.push_back(feed.listen.ip);
    bool another_machine = false;
    for (const std::string& sender : senders) {
        uint32_t ip = 0;
        try {
            ip = feed::parse_ip(sender);
        } catch (const std::invalid_argument& e) {
            throw std::invalid_argument(std::string("--allow: ") + e.what());
        }
        if (ip == 0) throw std::invalid_argument("--allow 0.0.0.0: the address of the simulator's machine expected");
        if (loopback(feed.listen.ip) && !loopback(ip))
            throw std::invalid_argument("--allow " + sender + ": --feed listens on loopback (" + spec +
                                        "), which no other machine reaches: give --feed udp:ADDR:PORT too");
        another_machine = another_machine || !loopback(ip);
        // A sender given twice, or already in the list by default, is kept once.
        if (std::find(feed.senders.begin(), feed.senders.end(), ip) == feed.senders.end()) feed.senders.push_back(ip);
    }
    // Beyond loopback the network is listened to for another machine: which.
    if (!loopback(feed.listen.ip) && !another_machine)
        throw std::invalid_argument("--feed " + spec +
                                    ": listening beyond loopback needs the simulator's machine named with "
                                    "--allow ADDR (repeatable); datagrams from others are dropped");
    return feed;
}

std::string feed_text(const FeedAddress& feed) { return "udp:" + feed::to_string(feed.listen); }

}  // namespace tovrix::app
