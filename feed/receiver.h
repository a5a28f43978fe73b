// The live link's receiving end: a socket the TOVRIX_LINK module's datagrams
// arrive on, and the flight state they build.
//
// Receiver owns the socket: bound to loopback unless told otherwise, it takes
// datagrams only from the allowed senders and only those that decode
// (feed/packet.h), and says the first drop of each kind once. Tracker is the
// state: full frames and changes applied in sequence order, late datagrams
// ignored, gaps counted, the feed stale after a second of silence. The bench
// and `tovrix record` poll a Receiver each tick; nothing here prints.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "feed/packet.h"
#include "link/variables.h"
#include "platform/udp_socket.h"

namespace tovrix::feed {

using Clock = std::chrono::steady_clock;

// Where to listen: "udp:PORT" (on 127.0.0.1) or "udp:ADDR:PORT", ADDR a
// dotted IPv4 address or "localhost"; PORT 1 to 65535, or 0 for one the
// system picks (tests).
struct Endpoint {
    uint32_t ip = udp_loopback;
    uint16_t port = LINK_DEFAULT_PORT;
};
// Throws std::invalid_argument saying what is wrong with the text.
Endpoint parse_endpoint(std::string_view text);
std::string to_string(Endpoint endpoint);  // "127.0.0.1:8018"
// A dotted IPv4 address or "localhost"; throws std::invalid_argument.
uint32_t parse_ip(std::string_view text);

enum class Status {
    waiting,  // no full frame yet
    live,     // a full frame applied, nothing lost since
    gap,      // datagrams were lost since the last full frame: values may be old until the next
    stale,    // nothing came for the stale time (a second)
};
const char* describe(Status status);

struct Counts {
    uint64_t received = 0;  // datagrams taken
    uint64_t frames = 0;    // frames completed
    uint64_t lost = 0;      // datagrams that never came, by their sequence numbers
    uint64_t gaps = 0;      // runs of lost datagrams
    uint64_t late = 0;      // came after a later one, or twice: ignored
    uint64_t restarts = 0;  // the sender began again from an earlier sequence number
    uint64_t foreign = 0;   // from a sender not allowed: dropped
    uint64_t refused = 0;   // did not decode: dropped
};

struct Change {
    uint16_t index;  // into link_tokens then link_named
    double value;
};

// One panel frame of the sender as it came.
struct Frame {
    uint32_t number = 0;
    double rate_hz = 0;
    bool full = false;            // a full frame: every variable the sender could read
    bool after_gap = false;       // datagrams were lost just before it
    std::vector<Change> changes;  // the values that differ from the state before it, in index order
    std::vector<Change> held;     // a full frame's every value, in index order; empty for changes
};

// The variables' latest values, by list index.
struct State {
    std::vector<double> values;
    std::vector<uint8_t> known;  // 1 where a value came
    uint32_t frame = 0;          // the latest frame applied
    double rate_hz = 0;          // the latest rate the sender measured
};

class Tracker {
public:
    explicit Tracker(size_t list_size, Clock::duration stale_after = std::chrono::seconds(1));

    // Applies a decoded datagram that came at now.
    void take(const Packet& packet, Clock::time_point now);
    // The frames completed since the last call, in order.
    std::vector<Frame> take_frames();
    Status status(Clock::time_point now) const;

    const State& state() const { return m_state; }
    const Counts& counts() const { return m_counts; }
    bool gap_seen() const { return m_counts.gaps > 0; }

private:
    void close_frame();
    void restart();

    State m_state;
    Counts m_counts;
    Clock::duration m_stale_after;
    bool m_started = false;  // a datagram was taken
    uint32_t m_next_sequence = 0;
    Clock::time_point m_last_arrival{};
    bool m_synced = false;     // a full frame came whole since the last gap
    bool m_gap_since = false;  // datagrams were lost since the last whole full frame
    bool m_pending_gap = false;
    // The frame being received, until its last part or a later frame.
    bool m_open = false;
    Frame m_frame;
    std::vector<double> m_before;  // the state's values when the frame opened
    std::vector<uint8_t> m_known_before;
    // The full frame being received in parts.
    uint32_t m_full_number = 0;
    unsigned m_full_parts = 0;  // parts come in order so far
    std::vector<uint8_t> m_in_full;
    std::vector<Frame> m_done;
};

struct ReceiverOptions {
    Endpoint listen;
    std::vector<uint32_t> allowed = {udp_loopback};  // senders' addresses; all others are dropped
    int receive_buffer = 8 << 20;                    // bytes asked of the system
    Clock::duration stale_after = std::chrono::seconds(1);
    ListShape list = {link_list_id, link_variable_count};
};

// What a poll brings.
struct Update {
    std::vector<Frame> frames;         // frames completed since the last poll, in order
    std::vector<std::string> notices;  // what is said once: the first drop of each kind, the first gap
    Status status = Status::waiting;
    bool status_changed = false;
};

class Receiver {
public:
    // Throws std::runtime_error naming the address when it cannot listen.
    explicit Receiver(ReceiverOptions options);
    ~Receiver();
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // Takes every datagram waiting (at most a few thousand a call, so that
    // a flood cannot hold the caller) and says what changed.
    Update poll(Clock::time_point now = Clock::now());
    // Waits up to timeout for a datagram: true when one waits.
    bool wait(std::chrono::milliseconds timeout) const;

    Endpoint local() const { return m_local; }               // the port the system gave, after port 0
    int receive_buffer() const { return m_receive_buffer; }  // bytes the system granted
    const State& state() const { return m_tracker.state(); }
    Counts counts() const;
    Status status(Clock::time_point now = Clock::now()) const { return m_tracker.status(now); }

private:
    void say_once(size_t kind, std::string text, Update& update);

    ReceiverOptions m_options;
    UdpSocket m_socket = udp_no_socket;
    Endpoint m_local;
    int m_receive_buffer = 0;
    Tracker m_tracker;
    Status m_last_status = Status::waiting;
    std::vector<uint8_t> m_buffer;
    std::vector<bool> m_said;
    uint64_t m_foreign = 0;
    uint64_t m_refused = 0;
};

}  // namespace tovrix::feed
