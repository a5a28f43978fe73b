// The bench's feed: the simulator's flight as the TOVRIX_LINK module sends
// it (docs/link.md), received on a UDP port, from the allowed senders only.
// It keeps the latest value of every variable fed (the latest full frame
// wins, changes on top of it: feed/receiver.h) and hands the bench what
// changed since it last asked; and it says how the feed goes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/feed_address.h"
#include "sim/scenario.h"

namespace tovrix::app {

class Feed {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Listens at once. std::runtime_error when the address cannot be bound
    // (the port taken, or the address not this machine's).
    explicit Feed(const FeedAddress& address, Clock now = std::chrono::steady_clock::now);

    // "udp:ADDR:PORT" as listened on (the port bound when 0 was asked).
    std::string address() const;
    uint16_t port() const;

    // Waits up to `timeout` for datagrams and takes in every one that came:
    // true when a frame of the simulator's came whole. What the receiver
    // says once (the first datagram dropped of each kind, the first gap)
    // goes to `notices`. Called by one thread, the feed's own.
    bool receive(std::chrono::milliseconds timeout, std::vector<std::string>& notices);

    // The variables whose fed value changed since the last take (every one
    // fed, the first time), in the variable list's order; nullopt when none
    // did. The status's `frame` is then the simulator's frame they bring
    // the bench to.
    std::optional<host::Inputs> take();

    // The frame rate the simulator says it runs at; nullopt before it says.
    std::optional<double> rate_hz() const;

    // How the feed goes, for the pages: address, state ("waiting" for a
    // first full frame, "live", "gap" until a full frame after datagrams
    // were lost, "stale" after a second of silence), the receiver's counts
    // (datagrams taken, frames, lost, gaps, late, restarts, foreign,
    // refused; dropped: foreign and refused), the simulator's panel frame
    // the latest take brought the bench to, seconds since the latest
    // datagram.
    nlohmann::json status() const;

    // What the feed is, for the pages: address, and the variable list its
    // datagrams' entries index: list_id, tokens, then named.
    nlohmann::json description() const;

private:
    Clock m_now;
    mutable std::mutex m_mutex;  // the receiver and what it gave: the feed's thread writes, the clock reads
    feed::Receiver m_receiver;
    std::map<uint16_t, double> m_changed;  // by list index
    std::optional<std::chrono::steady_clock::time_point> m_heard_at;
    std::optional<uint32_t> m_taken_frame;
};

// Why a request of the page's is refused in feed mode (the feed drives
// what it would change: a scenario played, its speed, a seek, the inputs
// set, the clock paused or stepped); null for one that is answered
// (clicks and marks: the gauges are the bench's own).
const char* refused_in_feed_mode(const std::string& method, const std::string& path);

}  // namespace tovrix::app
