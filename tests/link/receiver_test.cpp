/*
 * Follows the feed from decoded packets up to a real socket. The Tracker tests hand it packets
 * with made-up times, so sequence gaps, restarts and staleness are checked without waiting. The
 * endpoint test covers the text form of a listening address. The Receiver tests send datagrams
 * over loopback from a Sender and poll until the receiver's counts account for them, then look at
 * state, counts and notices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "feed/receiver.h"

namespace {

using namespace tovrix::feed;
using namespace std::chrono_literals;

// Small enough to write whole states out by hand; ListShape and the trackers must agree on it.
constexpr size_t list_size = 6;
constexpr ListShape list = {0xABCD0123u, list_size};

// Builds a packet as if already decoded, without going through bytes. The entry count in the
// header comes from the list given, so the two agree.
Packet packet(
    uint32_t sequence, uint32_t frame, uint8_t kind, std::vector<Entry> entries, uint8_t part = 0, uint8_t parts = 1)
{
    Packet p;
    p.header = {.kind = kind,
                .part = part,
                .parts = parts,
                .entries = static_cast<uint16_t>(entries.size()),
                .sequence = sequence,
                .frame = frame,
                .list_id = list.id,
                .rate_hz = 18};
    for (size_t i = 0; i < entries.size(); ++i) p.entries[i] = entries[i];
    return p;
}

// Index i holds base + i, so index 1, which the table looks at, holds base + 1: a base of 100
// gives 101.
Packet full(uint32_t sequence, uint32_t frame, double base = 0)
{
    std::vector<Entry> all;
    for (uint16_t i = 0; i < list_size; ++i) all.push_back({i, base + i});
    return packet(sequence, frame, LINK_KIND_FULL, all);
}

Packet change(uint32_t sequence, uint32_t frame, std::vector<Entry> entries)
{
    return packet(sequence, frame, LINK_KIND_CHANGES, std::move(entries));
}

struct Arrival {
    Packet packet;
    // Counted from the test's start; rows that leave it out arrive at time zero.
    Clock::duration at = {};
};

// Each row plays its arrivals into a fresh tracker, then asks for status, one value and the four
// counts.
TEST(FeedTracker, AppliesInSequenceAndSaysWhatItMissed)
{
    struct Case {
        const char* name;
        std::vector<Arrival> arrivals;
        // When the status is asked, also from the start. Silence is measured against this, so
        // 1000ms is still live and 1001ms is stale.
        Clock::duration asked_at;
        Status status;
        double value_1;  // what index 1 holds at the end
        // Totals over the row, not a current condition: after a full frame heals a gap the status
        // is live again, but lost and gaps keep their numbers.
        uint64_t lost, gaps, late, restarts;
    };
    // Sequence 0 followed by 3 means 1 and 2 are missing: two lost in one gap. When a missing
    // datagram turns up late it is counted as late and lost stays as it was. Going from 5000 back
    // to 0 with a full frame is a restart, with nothing lost or late, while 0xFFFFFFFF to 0 is
    // simply the next number.
    const Case cases[] = {
        {"a full frame, then a change: live",
         {{full(0, 1)}, {change(1, 2, {{1, 50}})}},
         0ms,
         Status::live,
         50,
         0,
         0,
         0,
         0},
        {"changes before any full frame: not live yet",
         {{change(0, 1, {{1, 9}})}},
         0ms,
         Status::waiting,
         9,
         0,
         0,
         0,
         0},
        {"one datagram lost: a gap until the next full frame",
         {{full(0, 1)}, {change(2, 3, {{1, 7}})}},
         0ms,
         Status::gap,
         7,
         1,
         1,
         0,
         0},
        {"the next full frame heals the gap",
         {{full(0, 1)}, {change(3, 4, {{1, 7}})}, {full(4, 5, 100)}},
         0ms,
         Status::live,
         101,
         2,
         1,
         0,
         0},
        {"a late datagram is not applied over a newer one",
         {{full(0, 1)}, {change(2, 3, {{1, 30}})}, {change(1, 2, {{1, 20}})}},
         0ms,
         Status::gap,
         30,
         1,
         1,
         1,
         0},
        {"a datagram twice: the second ignored",
         {{full(0, 1)}, {change(1, 2, {{1, 5}})}, {change(1, 2, {{1, 6}})}},
         0ms,
         Status::live,
         5,
         0,
         0,
         1,
         0},
        {"a second of silence: stale", {{full(0, 1)}}, 1001ms, Status::stale, 1, 0, 0, 0, 0},
        {"just under a second: still live", {{full(0, 1)}}, 1000ms, Status::live, 1, 0, 0, 0, 0},
        {"the sender began again", {{full(5000, 900)}, {full(0, 1, 10)}}, 0ms, Status::live, 11, 0, 0, 0, 1},
        {"sequence numbers wrap", {{full(0xFFFFFFFFu, 1)}, {change(0, 2, {{1, 3}})}}, 0ms, Status::live, 3, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Tracker tracker(list_size);
        // A fixed time point, as the tracker is told the time rather than reading a clock; no row
        // has to sleep.
        const Clock::time_point start{};
        for (const Arrival& a : c.arrivals) tracker.take(a.packet, start + a.at);
        EXPECT_EQ(tracker.status(start + c.asked_at), c.status) << c.name;
        EXPECT_EQ(tracker.state().values[1], c.value_1) << c.name;
        EXPECT_EQ(tracker.counts().lost, c.lost) << c.name;
        EXPECT_EQ(tracker.counts().gaps, c.gaps) << c.name;
        EXPECT_EQ(tracker.counts().late, c.late) << c.name;
        EXPECT_EQ(tracker.counts().restarts, c.restarts) << c.name;
    }
}

TEST(FeedTracker, FramesCarryTheirChanges)
{
    Tracker tracker(list_size);
    tracker.take(full(0, 1), {});
    tracker.take(change(1, 2, {{3, 3}, {4, 40}}), {});  // index 3 holds 3 already
    // Sequence 2 is missing before this one, and it carries no entries: it must still come out as
    // a frame, marked after_gap.
    tracker.take(change(3, 4, {}), {});
    const std::vector<Frame> frames = tracker.take_frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_TRUE(frames[0].full);
    // For a full frame, changes holds all six values, even index 0, whose value is 0.
    EXPECT_EQ(frames[0].changes.size(), list_size);
    EXPECT_EQ(frames[0].held.size(), list_size);
    EXPECT_TRUE(frames[1].held.empty());
    EXPECT_EQ(frames[1].number, 2u);
    // Of the two entries sent, index 3 repeated the value it had, so index 4 alone counts as a
    // change.
    ASSERT_EQ(frames[1].changes.size(), 1u);
    EXPECT_EQ(frames[1].changes[0].index, 4);
    EXPECT_EQ(frames[1].changes[0].value, 40);
    EXPECT_TRUE(frames[2].after_gap);
    EXPECT_TRUE(frames[2].changes.empty());
    // Taking the frames empties the tracker's queue, so a second call gives none of them again.
    EXPECT_TRUE(tracker.take_frames().empty());
}

TEST(FeedTracker, AFullFrameInPartsIsWholeOnlyWithEveryPart)
{
    // Two parts of frame 1 under consecutive sequence numbers: parts share the frame number but
    // each is a datagram with a sequence of its own.
    const Packet first = packet(0, 1, LINK_KIND_FULL, {{0, 1}, {1, 2}, {2, 3}}, 0, 2);
    const Packet second = packet(1, 1, LINK_KIND_FULL, {{3, 4}, {4, 5}}, 1, 2);
    {
        Tracker tracker(list_size);
        tracker.take(first, {});
        EXPECT_EQ(tracker.status({}), Status::waiting);
        tracker.take(second, {});
        EXPECT_EQ(tracker.status({}), Status::live);
        // One flag per index. The status can be live with a variable still unknown: a full frame
        // is whole by its parts, not by covering the list.
        EXPECT_EQ(tracker.state().known, (std::vector<uint8_t>{1, 1, 1, 1, 1, 0})) << "index 5 was in no part";
        EXPECT_EQ(tracker.take_frames().size(), 1u) << "the two parts are one frame";
    }
    {
        Tracker tracker(list_size);
        Packet later = second;
        later.header.sequence = 2;  // one datagram between them lost
        tracker.take(first, {});
        tracker.take(later, {});
        // Both parts came, but with a number missing between them, and that keeps the frame from
        // counting as whole.
        EXPECT_EQ(tracker.status({}), Status::gap);
    }
}

TEST(FeedTracker, ALaterFullFrameForgetsWhatItDoesNotHold)
{
    Tracker tracker(list_size);
    tracker.take(full(0, 1), {});
    // The next frame in sequence, full but holding index 0 alone: the flags of the other five must
    // be cleared though nothing was lost.
    tracker.take(packet(1, 2, LINK_KIND_FULL, {{0, 1}}), {});
    EXPECT_EQ(tracker.state().known, (std::vector<uint8_t>{1, 0, 0, 0, 0, 0}));
}

TEST(FeedEndpoint, ReadsWhatTheCommandLineGives)
{
    // Bad rows leave ip and port at 0, as they are not looked at. Port 0 is good here, unlike in
    // the link's config file, since it asks the system to pick one. The name localhost is taken,
    // other names are not, and a part with a leading zero such as 01 is refused.
    struct Case {
        const char* text;
        bool good;
        uint32_t ip;
        uint16_t port;
    } const cases[] = {
        {"udp:8018", true, udp_loopback, 8018},
        {"udp:127.0.0.1:9000", true, udp_loopback, 9000},
        {"udp:0.0.0.0:1", true, 0, 1},
        {"udp:192.168.1.20:65535", true, 0xC0A80114u, 65535},
        {"udp:localhost:8018", true, udp_loopback, 8018},
        {"udp:0", true, udp_loopback, 0},
        {"8018", false, 0, 0},
        {"tcp:8018", false, 0, 0},
        {"udp:", false, 0, 0},
        {"udp:65536", false, 0, 0},
        {"udp:80x", false, 0, 0},
        {"udp:-1", false, 0, 0},
        {"udp:1.2.3:80", false, 0, 0},
        {"udp:1.2.3.256:80", false, 0, 0},
        {"udp:01.2.3.4:80", false, 0, 0},
        {"udp:example.org:80", false, 0, 0},
    };
    for (const Case& c : cases) {
        if (!c.good) {
            EXPECT_THROW(parse_endpoint(c.text), std::invalid_argument) << c.text;
            // A refused text gives no endpoint to compare.
            continue;
        }
        const Endpoint e = parse_endpoint(c.text);
        EXPECT_EQ(e.ip, c.ip) << c.text;
        EXPECT_EQ(e.port, c.port) << c.text;
    }
    EXPECT_EQ(to_string({0xC0A80114u, 80}), "192.168.1.20:80");
}

// A sender on loopback, as the module is.
class Sender {
public:
    // EXPECT rather than ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    Sender() : m_socket(udp_open()) { EXPECT_NE(m_socket, udp_no_socket); }
    ~Sender() { udp_close(m_socket); }
    // Sends the bytes as they are, so tests can put malformed datagrams on the wire; the overload
    // for a Packet encodes first and ends up here.
    void send(const std::vector<uint8_t>& bytes, uint16_t port)
    {
        EXPECT_EQ(udp_send(m_socket, {udp_loopback, port}, bytes.data(), bytes.size()), UDP_DONE);
    }
    void send(const Packet& p, uint16_t port)
    {
        // Sized by the header's count, which also bounds the loop below, so p.header.entries must
        // match the entries filled in.
        std::vector<uint8_t> bytes(link_datagram_size(p.header.entries));
        link_put_header(bytes.data(), p.header);
        for (size_t i = 0; i < p.header.entries; ++i)
            link_put_entry(bytes.data(), i, p.entries[i].index, p.entries[i].value);
        send(bytes, port);
    }

private:
    UdpSocket m_socket;
};

// Polls until the receiver has taken want datagrams, dropped or not (or
// five seconds have gone: a safety net, not a goal).
std::vector<Update> poll_until(Receiver& receiver, uint64_t want)
{
    std::vector<Update> updates;
    const Clock::time_point give_up = Clock::now() + 5s;
    for (;;) {
        const Counts c = receiver.counts();
        // Counts are totals since the receiver was made, so want is a total too, not a number of
        // further datagrams. Lost ones are left out of the sum, as they never arrive.
        if (c.received + c.late + c.foreign + c.refused >= want || Clock::now() > give_up) break;
        // A short wait, so that the deadline above is looked at again even when nothing comes.
        receiver.wait(100ms);
        // Kept, because a poll hands over its frames and notices and one burst may be spread over
        // several polls.
        updates.push_back(receiver.poll());
    }
    return updates;
}

size_t notices(const std::vector<Update>& updates)
{
    size_t n = 0;
    for (const Update& u : updates) n += u.notices.size();
    return n;
}

ReceiverOptions on_any_port()
{
    ReceiverOptions options;
    // Port 0 lets the system choose a free one, so tests running side by side do not collide;
    // local() tells which it was.
    options.listen.port = 0;
    options.list = list;
    return options;
}

TEST(FeedReceiver, TakesTheLinkOnLoopback)
{
    Receiver receiver(on_any_port());
    ASSERT_NE(receiver.local().port, 0);
    EXPECT_EQ(receiver.local().ip, udp_loopback);
    Sender sender;
    // The receiver is bound by now, so what is sent before the first poll waits in its socket
    // buffer.
    sender.send(full(0, 1), receiver.local().port);
    sender.send(change(1, 2, {{2, -7.5}, {5, std::nan("")}}), receiver.local().port);
    const std::vector<Update> updates = poll_until(receiver, 2);
    EXPECT_EQ(receiver.counts().received, 2u);
    EXPECT_EQ(receiver.status(), Status::live);
    EXPECT_EQ(receiver.state().values[2], -7.5);
    EXPECT_TRUE(std::isnan(receiver.state().values[5]));
    EXPECT_EQ(notices(updates), 0u);
    // Summed over the updates, since the two datagrams may come in one poll or in two.
    size_t frames = 0;
    for (const Update& u : updates) frames += u.frames.size();
    EXPECT_EQ(frames, 2u);
}

TEST(FeedReceiver, AFloodFromAnotherSenderIsDroppedAndSaidOnce)
{
    ReceiverOptions options = on_any_port();
    options.allowed = {0x7F000002u};  // our sender, on 127.0.0.1, is not it
    Receiver receiver(options);
    Sender sender;
    // In batches the smallest receive buffer a system grants holds.
    constexpr int flood = 5000;
    constexpr int batch = 100;
    std::vector<Update> updates;
    for (int i = 0; i < flood; i += batch) {
        // These are valid full frames, so the sender's address is the one reason to drop them.
        // Without the filter they would be received and the status would be live.
        for (int k = i; k < i + batch; ++k) sender.send(full(static_cast<uint32_t>(k), 1), receiver.local().port);
        // Waits for the running total before the next batch goes out: after the first batch 100,
        // after the last 5000.
        for (Update& u : poll_until(receiver, static_cast<uint64_t>(i + batch))) updates.push_back(std::move(u));
    }
    EXPECT_EQ(receiver.counts().foreign, uint64_t{flood});
    EXPECT_EQ(receiver.counts().received, 0u);
    EXPECT_EQ(receiver.status(), Status::waiting);
    // One notice for 5000 dropped datagrams: a flood must not turn into a flood of messages.
    ASSERT_EQ(notices(updates), 1u);
}

TEST(FeedReceiver, BadDatagramsAreDroppedAndEachKindSaidOnce)
{
    Receiver receiver(on_any_port());
    Sender sender;
    const uint16_t port = receiver.local().port;
    // Raw material for the rows below: its first 20 bytes become truncated, and filled up with
    // zeros to one byte over the limit it becomes big.
    std::vector<uint8_t> good(link_datagram_size(0));
    link_put_header(good.data(), full(0, 1).header);
    good.resize(link_datagram_size(0));
    const std::vector<uint8_t> truncated(good.begin(), good.begin() + 20);
    const std::vector<uint8_t> oversized(2000, 'T');
    std::vector<uint8_t> big = good;
    big.resize(LINK_MAX_DATAGRAM + 1);
    // Three rounds of four bad datagrams make the 12 refused; with the valid frame after them
    // poll_until waits for 13.
    for (int i = 0; i < 3; ++i) {
        sender.send(truncated, port);
        sender.send(big, port);
        sender.send(oversized, port);
        // A UDP datagram may have no bytes at all, and it still has to be counted.
        sender.send(std::vector<uint8_t>{}, port);
    }
    // The bad datagrams before it must not hurt the tracker: this first valid frame makes the
    // status live.
    sender.send(full(0, 1), port);
    const std::vector<Update> updates = poll_until(receiver, 13);
    EXPECT_EQ(receiver.counts().refused, 12u);
    EXPECT_EQ(receiver.counts().received, 1u);
    EXPECT_EQ(receiver.status(), Status::live);
    std::vector<std::string> said;
    for (const Update& u : updates) said.insert(said.end(), u.notices.begin(), u.notices.end());
    // Notices go by the kind of error, not by datagram: the 20-byte and empty ones share one, big
    // and oversized the other. They come in the order the kinds were first met.
    ASSERT_EQ(said.size(), 2u) << "truncated (the empty one too), oversized";
    EXPECT_NE(said[0].find("truncated"), std::string::npos) << said[0];
    EXPECT_NE(said[1].find("oversized"), std::string::npos) << said[1];
}

TEST(FeedReceiver, APortInUseIsSaidWithTheAddress)
{
    Receiver first(on_any_port());
    ReceiverOptions options = on_any_port();
    // The first receiver still holds this port and must outlive the attempt, or the second would
    // bind without trouble.
    options.listen.port = first.local().port;
    try {
        Receiver second(options);
        // Reached when the constructor did not throw.
        FAIL() << "bound twice";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot listen on udp:127.0.0.1:" + std::to_string(first.local().port)),
                  std::string::npos)
            << e.what();
    }
}

TEST(FeedReceiver, AsksForALargeReceiveBuffer)
{
    Receiver receiver(on_any_port());
    EXPECT_GE(receiver.receive_buffer(), 200000) << "the system's default is far smaller";
}

}  // namespace
