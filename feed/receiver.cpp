/*
 * Turns datagrams on a UDP socket into completed frames and a running table of variable values.
 * Receiver::poll drains the socket, drops what comes from an unlisted address or fails decode(),
 * and hands the rest to Tracker::take, which judges each by its sequence number before applying
 * it. Values go into the state at once, while the frame around them is queued only when
 * close_frame runs; poll then collects the queue with the status. Tracker relies on decode()
 * having checked indexes and parts, so nothing undecoded may reach take.
 */
#include "feed/receiver.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace tovrix::feed {

namespace {

// A datagram further behind the newest than this is no late arrival but
// the sender beginning again (the simulator restarted).
constexpr int32_t restart_distance = 1024;
// Datagrams taken by one poll at most.
constexpr int max_per_poll = 4096;

// The text in quotes. (Appended rather than added: GCC 12 warns of a
// string literal added before a string, wrongly.)
std::string quote(std::string_view text)
{
    std::string out = "\"";
    out.append(text);
    out += '"';
    return out;
}

// Compares representations, not numbers: a NaN that stays the same NaN is no change, where ==
// would report it in every frame, while 0.0 and -0.0 do differ.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// What is said once, by kind: each refusal reason, a foreign sender, a gap,
// a restart, a failing socket.
enum Notice : size_t {
    // DecodeError values index the same m_said table, so the other kinds start above the last of
    // them; a refusal reason numbered 16 or more would share a flag with these.
    notice_foreign = 16,
    notice_gap,
    notice_restart,
    notice_socket,
    notice_kinds,
};

}  // namespace

uint32_t parse_ip(std::string_view text)
{
    if (text == "localhost") return udp_loopback;
    uint32_t ip = 0;
    if (!udp_parse_ip(text.data(), text.size(), &ip))
        throw std::invalid_argument(quote(text) + " is not an IPv4 address such as 127.0.0.1");
    return ip;
}

Endpoint parse_endpoint(std::string_view text)
{
    const std::string quoted = quote(text);
    if (!text.starts_with("udp:")) throw std::invalid_argument(quoted + " is not udp:[ADDR:]PORT");
    std::string_view rest = text.substr(4);
    Endpoint endpoint;
    if (const size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
        endpoint.ip = parse_ip(rest.substr(0, colon));
        rest = rest.substr(colon + 1);
    }
    unsigned port = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), port);
    // The end test refuses trailing text such as "80x", and the range test must precede the
    // narrowing below, where 65536 would turn into port 0.
    if (rest.empty() || error != std::errc{} || end != rest.data() + rest.size() || port > 65535)
        throw std::invalid_argument(quoted + ": the port is a number up to 65535");
    endpoint.port = static_cast<uint16_t>(port);
    return endpoint;
}

std::string to_string(Endpoint endpoint)
{
    char ip[16];
    udp_format_ip(endpoint.ip, ip);
    return std::string(ip) + ":" + std::to_string(endpoint.port);
}

const char* describe(Status status)
{
    switch (status) {
        case Status::waiting: return "waiting";
        case Status::live: return "live";
        case Status::gap: return "gap";
        case Status::stale: return "stale";
    }
    return "unknown";
}

Tracker::Tracker(size_t list_size, Clock::duration stale_after)
    : m_stale_after(stale_after), m_before(list_size), m_known_before(list_size), m_in_full(list_size)
{
    m_state.values.assign(list_size, 0.0);
    m_state.known.assign(list_size, 0);
}

// Values and known flags survive a restart; only the sync is dropped, so status() gives waiting,
// not gap, until a full frame comes whole.
void Tracker::restart()
{
    close_frame();
    ++m_counts.restarts;
    m_synced = false;
    m_gap_since = false;
    m_full_parts = 0;
}

void Tracker::take(const Packet& packet, Clock::time_point now)
{
    const LinkHeader& h = packet.header;
    if (m_started) {
        // The unsigned difference read as signed survives wraparound: with 4294967295 expected,
        // sequence 1 gives 2, for the two numbers skipped.
        const auto ahead = static_cast<int32_t>(h.sequence - m_next_sequence);
        if (ahead < -restart_distance) {
            restart();
        } else if (ahead < 0) {
            // Returning here leaves m_last_arrival alone, so late datagrams don't keep a feed from
            // going stale.
            ++m_counts.late;
            return;
        } else if (ahead > 0) {
            // With 10 expected and 13 received, ahead is 3: numbers 10, 11 and 12 are missing,
            // counted as three lost but one gap.
            m_counts.lost += static_cast<uint32_t>(ahead);
            ++m_counts.gaps;
            m_synced = false;
            m_gap_since = true;
            m_pending_gap = true;
            m_full_parts = 0;  // a full frame in parts is whole only when its parts come in a row
        }
    }
    m_started = true;
    m_next_sequence = h.sequence + 1;
    m_last_arrival = now;
    ++m_counts.received;

    const bool full = h.kind == LINK_KIND_FULL;
    // A frame whose last part was lost is closed here, by the first datagram of another frame or
    // kind.
    if (m_open && (h.frame != m_frame.number || full != m_frame.full)) close_frame();
    if (!m_open) {
        m_open = true;
        m_frame = Frame{.number = h.frame,
                        .rate_hz = h.rate_hz,
                        .full = full,
                        .after_gap = m_pending_gap,
                        .changes = {},
                        .held = {}};
        m_pending_gap = false;
        // The snapshot must be taken before any entry is applied, since close_frame finds the
        // changes by comparing against it.
        m_before = m_state.values;
        m_known_before = m_state.known;
    }
    if (full && h.part == 0) {
        m_full_number = h.frame;
        m_full_parts = 0;
        std::fill(m_in_full.begin(), m_in_full.end(), 0);
    }
    for (const Entry& e : packet.values()) {
        m_state.values[e.index] = e.value;
        m_state.known[e.index] = 1;
        if (full) m_in_full[e.index] = 1;
    }
    m_state.frame = h.frame;
    m_state.rate_hz = h.rate_hz;
    // Only the next part in order counts. Of three parts, 0, 1 and 2 raise m_full_parts to 3 and
    // complete the set; if part 1 is lost, the gap resets it to 0 and part 2 no longer matches.
    if (full && h.frame == m_full_number && h.part == m_full_parts) {
        ++m_full_parts;
        if (m_full_parts == h.parts) {
            // The latest full state wins: what it did not hold, the sender
            // could not read.
            for (size_t i = 0; i < m_in_full.size(); ++i)
                if (!m_in_full[i]) m_state.known[i] = 0;
            m_synced = true;
            m_gap_since = false;
        }
    }
    // Closing comes after the known flags are cleared above, so a variable missing from a whole
    // full frame is not listed as a change.
    if (h.part + 1 == h.parts) close_frame();
}

void Tracker::close_frame()
{
    if (!m_open) return;
    m_open = false;
    // Comparing whole states rather than logging entries lists a variable once even if several
    // parts carried it, and leaves out one that returned to its old value.
    for (size_t i = 0; i < m_state.values.size(); ++i) {
        if (m_state.known[i] && (!m_known_before[i] || !same_bits(m_state.values[i], m_before[i])))
            m_frame.changes.push_back({static_cast<uint16_t>(i), m_state.values[i]});
        if (m_frame.full && m_in_full[i]) m_frame.held.push_back({static_cast<uint16_t>(i), m_state.values[i]});
    }
    ++m_counts.frames;
    m_done.push_back(std::move(m_frame));
}

std::vector<Frame> Tracker::take_frames() { return std::exchange(m_done, {}); }

Status Tracker::status(Clock::time_point now) const
{
    if (!m_started) return Status::waiting;
    // Silence outranks sync: a feed that was live or in a gap reads stale once the limit is
    // exceeded, though not at exactly the limit.
    if (now - m_last_arrival > m_stale_after) return Status::stale;
    if (m_synced) return Status::live;
    return m_gap_since ? Status::gap : Status::waiting;
}

// m_options is declared before m_tracker, so it is already filled when the tracker's arguments are
// read from it.
Receiver::Receiver(ReceiverOptions options)
    : m_options(std::move(options)),
      m_tracker(m_options.list.size, m_options.stale_after),
      m_buffer(65536),
      m_said(notice_kinds, false)
{
    const std::string where = "udp:" + to_string(m_options.listen);
    m_socket = udp_open();
    if (m_socket == udp_no_socket)
        throw std::runtime_error("cannot open a socket for " + where + ": " +
                                 std::system_category().message(udp_last_error()));
    if (!udp_bind(m_socket, {m_options.listen.ip, m_options.listen.port})) {
        // The error is fetched before closing, which could overwrite it. The socket must be closed
        // by hand because a constructor that throws never runs its destructor.
        const int error = udp_last_error();
        udp_close(m_socket);
        throw std::runtime_error("cannot listen on " + where + ": " + std::system_category().message(error));
    }
    UdpAddress local{};
    udp_local_address(m_socket, &local);
    m_local = {local.ip, local.port};
    m_receive_buffer = udp_set_receive_buffer(m_socket, m_options.receive_buffer);
}

Receiver::~Receiver() { udp_close(m_socket); }

// The tracker never sees dropped datagrams, so its own foreign and refused stay 0 and are filled
// in here.
Counts Receiver::counts() const
{
    Counts c = m_tracker.counts();
    c.foreign = m_foreign;
    c.refused = m_refused;
    return c;
}

void Receiver::say_once(size_t kind, std::string text, Update& update)
{
    if (m_said[kind]) return;
    m_said[kind] = true;
    update.notices.push_back(std::move(text));
}

Update Receiver::poll(Clock::time_point now)
{
    Update update;
    Packet packet;
    // A copy, because counts() returns a reference that would move along with the tracker and hide
    // the difference.
    const Counts before = m_tracker.counts();
    for (int n = 0; n < max_per_poll; ++n) {
        size_t size = 0;
        UdpAddress from{};
        const UdpResult result = udp_receive(m_socket, m_buffer.data(), m_buffer.size(), &size, &from);
        if (result == UDP_WOULD_BLOCK) break;
        if (result == UDP_FAILED) {
            say_once(notice_socket, "receiving failed: " + std::system_category().message(udp_last_error()), update);
            break;
        }
        const std::string sender = to_string({from.ip, from.port});
        // Only the address is compared; the sender may use any port.
        if (std::find(m_options.allowed.begin(), m_options.allowed.end(), from.ip) == m_options.allowed.end()) {
            ++m_foreign;
            say_once(notice_foreign,
                     "dropped a datagram from " + sender + ", not an allowed sender (further ones counted, not shown)",
                     update);
            continue;
        }
        const DecodeError error = decode({m_buffer.data(), size}, m_options.list, packet);
        if (error != DecodeError::none) {
            ++m_refused;
            say_once(static_cast<size_t>(error),
                     std::string("dropped a datagram from ") + sender + ": " + describe(error) +
                         " (further ones counted, not shown)",
                     update);
            // A refused packet's contents are unspecified, so it must not reach the tracker.
            continue;
        }
        m_tracker.take(packet, now);
    }
    const Counts& after = m_tracker.counts();
    // The number covers the whole poll: lost going from 10 to 15 reports 5, even over several
    // gaps.
    if (after.gaps > before.gaps)
        say_once(notice_gap,
                 "datagrams lost: " + std::to_string(after.lost - before.lost) +
                     " missing (further gaps counted, not shown)",
                 update);
    if (after.restarts > before.restarts) say_once(notice_restart, "the sender began again", update);
    update.frames = m_tracker.take_frames();
    update.status = m_tracker.status(now);
    // Compared with the previous poll, so turning stale is reported by a poll that received
    // nothing.
    update.status_changed = update.status != m_last_status;
    m_last_status = update.status;
    return update;
}

bool Receiver::wait(std::chrono::milliseconds timeout) const
{
    return udp_wait(m_socket, static_cast<int>(timeout.count()));
}

}  // namespace tovrix::feed
