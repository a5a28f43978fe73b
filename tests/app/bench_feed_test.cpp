// The bench's feed: where `--feed` listens and whom it hears, the values a
// sender on loopback feeds (the latest wins, only what changed is handed
// on), foreign senders and refused datagrams dropped, gaps and staleness on
// a clock of the test's own, and a bench in feed mode flying on the values
// fed.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/feed.h"
#include "bench/session_state.h"
#include "bench/streams.h"
#include "link/variables.h"
#include "platform/udp_socket.h"
#include "sim/runner.h"

namespace {

using namespace std::chrono_literals;
using tovrix::app::Feed;
using tovrix::app::FeedAddress;

// Checks the feed at two levels: a table of address texts goes through parse_feed_address alone,
// while the FeedTest cases open a real socket on loopback and send it datagrams built by Sender.
// Values go from Sender over the socket into the feed when the fixture's receive pumps it, and
// come out of take, or out of a bench that follows the feed. A test therefore calls receive before
// it checks what was sent. Silence is measured on the fixture's own clock, so no test has to wait
// for it.
constexpr uint32_t ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    // The first octet lands in the highest byte, so ip(127, 0, 0, 2) is 0x7F000002. The casts come
    // before the shifts because a uint8_t would be promoted to int, where 192 << 24 does not fit.
    return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(c) << 8 | d;
}

// A row is either accepted (refusal null, and listen, port and senders are compared) or refused
// (only the message is checked, and those three fields are ignored). `from` holds the addresses
// given with --allow.
struct AddressCase {
    const char* name;
    const char* spec;
    std::vector<std::string> from;
    uint32_t listen;  // 0 with refusal set: refused
    uint16_t port;
    std::vector<uint32_t> senders;
    const char* refusal = nullptr;  // part of the message
};

const AddressCase address_cases[] = {
    {"a port alone listens on loopback, for the machine's own senders",
     "udp:8018",
     {},
     udp_loopback,
     8018,
     {udp_loopback}},
    {"any free port", "udp:0", {}, udp_loopback, 0, {udp_loopback}},
    {"another loopback address hears its own too",
     "udp:127.0.0.2:9000",
     {},
     ip(127, 0, 0, 2),
     9000,
     {udp_loopback, ip(127, 0, 0, 2)}},
    {"a loopback sender named too", "udp:8018", {"127.0.0.3"}, udp_loopback, 8018, {udp_loopback, ip(127, 0, 0, 3)}},
    {"beyond loopback with its senders",
     "udp:0.0.0.0:8018",
     {"192.168.1.30", "10.0.0.2", "192.168.1.30"},
     0,
     8018,
     {udp_loopback, ip(192, 168, 1, 30), ip(10, 0, 0, 2)}},
    {"beyond loopback with no sender named", "udp:0.0.0.0:8018", {}, 0, 0, {}, "--allow ADDR"},
    {"beyond loopback with only this machine named", "udp:0.0.0.0:8018", {"127.0.0.1"}, 0, 0, {}, "--allow ADDR"},
    {"another scheme", "tcp:8018", {}, 0, 0, {}, "--feed: \"tcp:8018\""},
    {"no scheme", "8018", {}, 0, 0, {}, "is not udp:[ADDR:]PORT"},
    {"a port too large", "udp:65536", {}, 0, 0, {}, "65535"},
    {"a port not a number", "udp:80x", {}, 0, 0, {}, "65535"},
    {"no port", "udp:127.0.0.1:", {}, 0, 0, {}, "65535"},
    {"a name", "udp:example.org:8018", {}, 0, 0, {}, "not an IPv4 address"},
    {"a sender that is not an address", "udp:0.0.0.0:8018", {"sim.local"}, 0, 0, {}, "--allow: \"sim.local\""},
    {"a sender of everywhere", "udp:0.0.0.0:8018", {"0.0.0.0"}, 0, 0, {}, "--allow 0.0.0.0"},
    {"another machine's sender on loopback, which it cannot reach",
     "udp:8018",
     {"192.168.1.30"},
     0,
     0,
     {},
     "listens on loopback"},
};

TEST(BenchFeed, Addresses)
{
    for (const AddressCase& c : address_cases) {
        if (!c.refusal) {
            FeedAddress a = tovrix::app::parse_feed_address(c.spec, c.from);
            EXPECT_EQ(a.listen.ip, c.listen) << c.name;
            EXPECT_EQ(a.listen.port, c.port) << c.name;
            EXPECT_EQ(a.senders, c.senders) << c.name;
            continue;
        }
        try {
            tovrix::app::parse_feed_address(c.spec, c.from);
            // Reached only if nothing was thrown. The failure is recorded without leaving the
            // test, so the remaining rows are still checked.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const std::invalid_argument& e) {
            // Only a fragment is looked for, so the rest of a message may be reworded without
            // touching the table.
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << c.name << ": " << e.what();
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << c.name << ": one line";
        }
    }
}

// refused_in_feed_mode answers with a pointer: non-null means the request is refused, null lets it
// through. A new request that moves the flight or sets its inputs belongs in the first list.
TEST(BenchFeed, RequestsTheFeedDrives)
{
    for (const char* path : {"/api/play", "/api/speed", "/api/seek", "/api/set", "/api/pause", "/api/step"})
        EXPECT_NE(tovrix::app::refused_in_feed_mode("POST", path), nullptr) << path;
    for (const char* path : {"/api/click", "/api/mark"})
        EXPECT_EQ(tovrix::app::refused_in_feed_mode("POST", path), nullptr) << path << ": the bench's own gauges";
    EXPECT_EQ(tovrix::app::refused_in_feed_mode("GET", "/api/state"), nullptr);
}

// The index of a token, or of a named variable, in the link's list.
uint16_t token_index(int32_t token)
{
    // An entry carries a position in the link's list, not the token's number. A token missing from
    // the list throws, which fails the test instead of sending a wrong index.
    for (size_t n = 0; n < link_token_count; ++n)
        if (link_tokens[n] == token) return static_cast<uint16_t>(n);
    throw std::logic_error("token " + std::to_string(token) + " is not in the link's list");
}

// Named variables are numbered on from the tokens: the first one has index link_token_count, the
// next link_token_count + 1.
uint16_t named_index(const std::string& name)
{
    for (size_t n = 0; n < link_named_count; ++n)
        if (name == link_named[n]) return static_cast<uint16_t>(link_token_count + n);
    throw std::logic_error(name + " is not in the link's list");
}

// A sender on loopback, from the address it binds to.
class Sender {
public:
    explicit Sender(const char* from = "127.0.0.1")
    {
        m_socket = udp_open();
        // The port stays 0, so the system picks a free one. Only the address matters here: it is
        // the source the feed sees, and it decides whether the sender is foreign.
        UdpAddress at{};
        udp_parse_ip(from, std::strlen(from), &at.ip);
        // Thrown rather than asserted, because the fatal ASSERT macros return from the function
        // and cannot be used in a constructor.
        if (m_socket == udp_no_socket || !udp_bind(m_socket, at)) throw std::runtime_error("no test sender");
    }
    ~Sender() { udp_close(m_socket); }

    // Sends a whole frame as one datagram. The entries must fit in LINK_MAX_DATAGRAM, the size of
    // the buffer they are written to.
    void send(uint16_t port, uint8_t kind, uint32_t sequence, std::vector<std::pair<uint16_t, double>> entries)
    {
        std::array<uint8_t, LINK_MAX_DATAGRAM> d{};
        LinkHeader h{};
        h.kind = kind;
        h.parts = 1;
        h.entries = static_cast<uint16_t>(entries.size());
        h.sequence = sequence;
        // The frame number runs one ahead of the sequence, which is why a test that sends sequence
        // 7 expects frame 8 in the status.
        h.frame = sequence + 1;
        h.list_id = link_list_id;
        h.rate_hz = 18;
        link_put_header(d.data(), h);
        for (size_t n = 0; n < entries.size(); ++n) link_put_entry(d.data(), n, entries[n].first, entries[n].second);
        // Only the part in use is sent: the size follows from the number of entries, not from the
        // buffer.
        raw(port, d.data(), link_datagram_size(entries.size()));
    }

    // Sends the bytes as they are, so a test can also send malformed datagrams. A failed assertion
    // here leaves only this function; the calling test goes on, already marked as failed.
    void raw(uint16_t port, const void* data, size_t size)
    {
        ASSERT_EQ(udp_send(m_socket, {udp_loopback, port}, data, size), UDP_DONE);
    }

private:
    UdpSocket m_socket;
};

// The feed on any free loopback port, on the test's clock.
class FeedTest : public ::testing::Test {
protected:
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    FeedAddress address = tovrix::app::parse_feed_address("udp:0", {});

    // Collects over all receive calls of a test, so its size counts every notice given so far.
    std::vector<std::string> notices;

    Feed open()
    {
        // The feed reads `now` through the fixture at each call, so moving `now` takes effect at
        // once, and the feed must not outlive the fixture.
        return Feed(address, [this] { return now; });
    }

    // Waits for the datagrams sent so far to be taken in (or ignored, or dropped).
    void receive(Feed& feed, uint64_t datagrams)
    {
        // `datagrams` is the total since the feed was opened, not the number newly sent: a test
        // that waited for 1 and sends two more waits for 3. The sum works because each datagram
        // adds to one of the three counts.
        auto seen = [&] {
            auto s = feed.status();
            return s["datagrams"].get<uint64_t>() + s["late"].get<uint64_t>() + s["dropped"].get<uint64_t>();
        };
        // Ends as soon as the total is reached; if datagrams go missing it gives up after 50 tries
        // of 100 ms, about five seconds.
        for (int n = 0; n < 50 && seen() < datagrams; ++n) feed.receive(100ms, notices);
        ASSERT_EQ(seen(), datagrams);
    }
};

TEST_F(FeedTest, ValuesFedAreHandedOnOnceAsTheyChange)
{
    Feed feed = open();
    Sender sender;
    EXPECT_EQ(feed.status()["state"], "waiting");
    EXPECT_FALSE(feed.take()) << "nothing fed yet";
    // The first sequence number heard may be any: starting at 7 counts as no gap, as the status at
    // the end shows.
    sender.send(feed.port(), LINK_KIND_FULL, 7, {{token_index(556), 25.0}, {named_index("XMLAltclk"), 1.0}});
    receive(feed, 1);
    EXPECT_EQ(feed.status()["frame"], nullptr) << "nothing taken yet";
    auto first = feed.take();
    ASSERT_TRUE(first);
    EXPECT_EQ(feed.status()["frame"], 8) << "the frame the values taken bring the bench to";
    EXPECT_EQ(first->tokens.at(556), 25.0);
    ASSERT_EQ(first->named.size(), 1u);
    EXPECT_EQ(first->named[0], (std::pair<std::string, double>{"XMLAltclk", 1.0}));
    EXPECT_FALSE(feed.take()) << "handed on once";
    EXPECT_EQ(feed.rate_hz(), 18.0);

    // The same value again changes nothing; another value is handed on.
    sender.send(feed.port(), LINK_KIND_CHANGES, 8, {{token_index(556), 25.0}});
    // Both changes arrive before the next take, which merges them: the repeated 25.0 leaves no
    // trace and only -10.0 is handed on, with the frame of the later datagram, 9 + 1 = 10.
    sender.send(feed.port(), LINK_KIND_CHANGES, 9, {{token_index(556), -10.0}});
    receive(feed, 3);
    auto second = feed.take();
    ASSERT_TRUE(second);
    EXPECT_EQ(feed.status()["frame"], 10);
    EXPECT_EQ(second->tokens, (std::map<int32_t, double>{{556, -10.0}}));
    EXPECT_TRUE(second->named.empty());
    auto status = feed.status();
    EXPECT_EQ(status["state"], "live");
    EXPECT_EQ(status["datagrams"], 3);
    EXPECT_EQ(status["gaps"], 0);
}

TEST_F(FeedTest, ForeignSendersAndRefusedDatagramsAreDropped)
{
    Feed feed = open();
    Sender allowed;
    Sender foreign("127.0.0.2");
    foreign.send(feed.port(), LINK_KIND_FULL, 0, {{token_index(556), 99.0}});
    // This and the oversized one come from the allowed sender, so they count as refused, not as
    // foreign.
    const uint8_t truncated[10] = {'T', 'V', 'X', 'L', 1, 0};
    allowed.raw(feed.port(), truncated, sizeof truncated);
    std::array<uint8_t, LINK_MAX_DATAGRAM + 100> oversized{};
    allowed.raw(feed.port(), oversized.data(), oversized.size());
    receive(feed, 3);
    EXPECT_FALSE(feed.take()) << "nothing of them applied";
    EXPECT_EQ(feed.status()["foreign"], 1);
    EXPECT_EQ(feed.status()["refused"], 2);
    EXPECT_EQ(feed.status()["state"], "waiting");
    // Sequence 0 again, as in the foreign datagram: that it is applied shows the dropped one did
    // not use up the number.
    allowed.send(feed.port(), LINK_KIND_FULL, 0, {{token_index(556), 5.0}});
    receive(feed, 4);
    auto fed = feed.take();
    ASSERT_TRUE(fed);
    EXPECT_EQ(fed->tokens.at(556), 5.0);
}

// The jump from 100 to 103 counts 103 - 100 - 1 = 2 lost. When 102 does arrive it is counted as
// late, and lost stays at 2.
TEST_F(FeedTest, GapsAndStaleness)
{
    Feed feed = open();
    Sender sender;
    sender.send(feed.port(), LINK_KIND_FULL, 100, {{token_index(556), 1.0}});
    sender.send(feed.port(), LINK_KIND_CHANGES, 103, {{token_index(556), 4.0}});  // 101 and 102 lost
    sender.send(feed.port(), LINK_KIND_CHANGES, 102, {{token_index(556), 3.0}});  // come late
    receive(feed, 3);
    auto status = feed.status();
    EXPECT_EQ(status["state"], "gap");
    EXPECT_EQ(status["lost"], 2);
    EXPECT_EQ(status["late"], 1);
    EXPECT_EQ(status["gaps"], 1);
    EXPECT_EQ(feed.take()->tokens.at(556), 4.0) << "the late datagram's older value is not applied";
    EXPECT_EQ(notices.size(), 1u) << "the first gap said once";

    // Exactly one second of silence is still within the limit; the next millisecond is past it,
    // and stale then takes the place of gap.
    now += 1000ms;
    EXPECT_EQ(feed.status()["state"], "gap");
    now += 1ms;
    EXPECT_EQ(feed.status()["state"], "stale") << "a second without data";
    EXPECT_NEAR(feed.status()["silent_s"].get<double>(), 1.001, 1e-9);

    // Carries 4.0, the value already taken, so the state recovers while take has nothing to hand
    // on.
    sender.send(feed.port(), LINK_KIND_FULL, 104, {{token_index(556), 4.0}});
    receive(feed, 4);
    EXPECT_EQ(feed.status()["state"], "live") << "a full frame after the gap";
    EXPECT_EQ(feed.status()["silent_s"], 0.0);
    EXPECT_FALSE(feed.take()) << "the full frame changed nothing";
}

TEST_F(FeedTest, ATakenPortIsRefused)
{
    Feed feed = open();
    // Port 0 would get a second free port, so the fixture's address is pointed at the one the
    // first feed still holds.
    address.listen.port = feed.port();
    EXPECT_THROW(open(), std::runtime_error);
}

// A bench in feed mode: the values fed reach its own session, each frame,
// and its recording keeps them as the inputs set.
TEST_F(FeedTest, TheBenchFliesOnTheValuesFed)
{
    tovrix::app::ServeOptions options;
    options.module_dir = TOVRIX_TEST_MODULE_DIR;
    options.sound_root = TOVRIX_TEST_SOUND_ROOT;
    options.panel_file = std::filesystem::path(TOVRIX_TEST_SOURCE_DIR) / ".." / "panels" / "panel.cfg";
    options.art_dir = TOVRIX_TEST_ART_DIR;
    tovrix::app::Broadcast broadcast;
    tovrix::app::Bench bench(options, broadcast);
    Feed feed = open();
    bench.follow(feed);
    EXPECT_EQ(bench.panel()["feed"]["address"], feed.address());
    EXPECT_EQ(bench.panel()["feed"]["list_id"], link_list_id);

    Sender sender;
    sender.send(feed.port(), LINK_KIND_FULL, 0, {{token_index(614), 150.0}, {token_index(556), -20.0}});
    receive(feed, 1);
    // Takes what receive put into this same feed and flies one frame on it.
    bench.step();
    auto state = bench.state();
    EXPECT_EQ(state["tokens"]["614"], 150.0);
    EXPECT_EQ(state["tokens"]["556"], -20.0);
    EXPECT_EQ(state["feed"]["state"], "live");
    bench.step();  // nothing new: nothing set
    std::string recording = *bench.recording();
    // Both values of one take make a single set step, its keys in sorted order although 614 was
    // sent first. The second step sets nothing, so the two frames are recorded together.
    EXPECT_NE(recording.find(R"({"set":{"tokens":{"556":-20.0,"614":150.0}}})"), std::string::npos) << recording;
    EXPECT_NE(recording.find(R"({"frames":2})"), std::string::npos) << recording;
}

}  // namespace
