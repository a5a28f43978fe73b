// The frames a page's stream gets: a full frame first, then only what
// changed since the frame that stream last got. Whatever frames a stream
// skips, the changes applied onto its copy give the latest frame exactly.
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "bench/session_state.h"
#include "bench/step_request.h"
#include "bench/streams.h"
#include "bench/system.h"
#include "display/art.h"
#include "profile/flight_file.h"

namespace tovrix::app {
namespace {

using nlohmann::json;

struct Message {
    std::string event, id, data;
};

std::vector<Message> messages(const std::string& text)
{
    std::vector<Message> out;
    std::istringstream in(text);
    Message m;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) {
            if (!m.event.empty()) out.push_back(m);
            m = {};
        } else if (line.starts_with("event: ")) {
            m.event = line.substr(7);
        } else if (line.starts_with("id: ")) {
            m.id = line.substr(4);
        } else if (line.starts_with("data: ")) {
            m.data = line.substr(6);
        }
    }
    return out;
}

// A page's copy of the frame, from what its stream sends.
struct Page {
    json frame;
    uint64_t stream = 0, number = 0;
    size_t full = 0, deltas = 0, delta_bytes = 0;

    void read(const std::string& text)
    {
        for (const Message& m : messages(text)) {
            if (m.event == "stream") stream = json::parse(m.data)["stream"];
            if (m.event != "frame" && m.event != "delta") continue;
            uint64_t id = std::stoull(m.id);
            if (m.event == "frame") {
                frame = json::parse(m.data);
                ++full;
            } else {
                ASSERT_EQ(id, number + 1) << "a delta numbered out of turn";
                frame = frame.patch(json::parse(m.data));
                ++deltas;
                delta_bytes += m.data.size();
            }
            number = id;
        }
    }
};

struct Case {
    const char* name;
    std::vector<json> frames;  // broadcast in turn
    std::vector<int> reads;    // the stream read after these frames (indices)
};

const Case cases[] = {
    {"every frame read: numbers change",
     {{{"frame", 1}, {"x", 0.5}}, {{"frame", 2}, {"x", 0.5}}, {{"frame", 3}, {"x", -1.25}}},
     {0, 1, 2}},
    {"frames skipped: their changes come with the next",
     {{{"a", {1, 2, 3}}, {"b", "x"}}, {{"a", {1, 5, 3}}, {"b", "x"}}, {{"a", {1, 5}}, {"b", "y"}}, {{"a", {7}}}},
     {0, 3}},
    {"arrays grow and shrink, objects gain and lose keys",
     {{{"list", json::array()}, {"named", json::object()}},
      {{"list", {{{"k", 1}}, {{"k", 2}}}}, {"named", {{"A:B", 1}}}},
      {{"list", {{{"k", 1}}}}, {"named", {{"A:B", 1}, {"C", 2}}}},
      {{"list", {{{"k", 1}, {"z", true}}, {{"k", 3}}, {{"k", 4}}}}, {"named", {{"C", 2}}}}},
     {0, 1, 2, 3}},
    {"keys a pointer must escape",
     {{{"n", {{"a/b", 1}, {"c~d", 2}}}}, {{"n", {{"a/b", 3}, {"c~d", 4}, {"e/~f", 5}}}}},
     {0, 1}},
    {"a value changes type, and the whole frame does",
     {{{"v", 1}}, {{"v", "one"}}, {{"v", nullptr}}, json::array({1, 2})},
     {0, 1, 2, 3}},
};

TEST(FrameStream, ChangesAppliedOntoTheFrameGotGiveTheLatest)
{
    for (const Case& c : cases) {
        Broadcast broadcast;
        auto client = broadcast.join({0});
        Page page;
        size_t next = 0;
        for (size_t n = 0; n < c.frames.size(); ++n) {
            broadcast.frame(c.frames[n]);
            if (next < c.reads.size() && size_t(c.reads[next]) == n) {
                page.read(*broadcast.next(*client));
                ++next;
                EXPECT_EQ(page.frame, c.frames[n]) << c.name << ", after frame " << n;
            }
        }
        EXPECT_EQ(page.full, 1u) << c.name << ": one full frame, when the stream starts";
        EXPECT_EQ(page.deltas, c.reads.size() - 1) << c.name;
    }
}

TEST(FrameStream, AResyncOrAStreamJoiningLaterGetsAFullFrame)
{
    Broadcast broadcast;
    auto first = broadcast.join({0});
    broadcast.frame({{"frame", 1}});
    Page a;
    a.read(*broadcast.next(*first));
    broadcast.frame({{"frame", 2}});
    auto second = broadcast.join({0});
    Page b;
    b.read(*broadcast.next(*second));
    EXPECT_EQ(b.full, 1u);
    EXPECT_NE(a.stream, b.stream);
    EXPECT_EQ(b.frame, json({{"frame", 2}}));

    // Asked again with nothing new flown: the full frame comes at once.
    EXPECT_TRUE(broadcast.resync(a.stream));
    EXPECT_FALSE(broadcast.resync(a.stream + b.stream + 1));
    a.read(*broadcast.next(*first));
    EXPECT_EQ(a.full, 2u);
    EXPECT_EQ(a.frame, json({{"frame", 2}}));
    broadcast.frame({{"frame", 3}});
    a.read(*broadcast.next(*first));
    EXPECT_EQ(a.deltas, 1u);
    EXPECT_EQ(a.frame, json({{"frame", 3}}));
}

// The bench's own frames, the default flight flown a frame at a time, the
// stream read after 1, 2, 3... frames: each read leaves the page's copy
// equal to the frame the bench shows, with a fraction of its bytes.
TEST(FrameStream, TheBenchsFramesFromChangesAreItsFullFrames)
{
    ServeOptions options;
    options.module_dir = TOVRIX_TEST_MODULE_DIR;
    options.sound_root = TOVRIX_TEST_SOUND_ROOT;
    options.share_dir = default_share_dir();
    options.art_dir = host::default_art_dir();
    options.panel_file = options.share_dir / "panels" / "panel.cfg";
    Broadcast broadcast;
    Bench bench(options, broadcast);
    bench.play(load_flight(options.share_dir / "scenarios" / "default_flight.json"), "default_flight.json");
    bench.pause(true);
    std::set<size_t> every_window;
    for (size_t w = 0; w < bench.window_count(); ++w) every_window.insert(w);
    auto client = broadcast.join(every_window);
    bench.show();  // a frame drawn for the stream's windows
    Page page;
    page.read(*broadcast.next(*client));
    size_t full_bytes = page.frame.dump().size();
    for (int skip = 1; skip <= 12; ++skip) {
        for (int n = 0; n < skip; ++n) bench.step();
        page.read(*broadcast.next(*client));
        ASSERT_EQ(page.frame, bench.state()) << "after " << skip << " frames";
    }
    EXPECT_EQ(page.full, 1u);
    EXPECT_EQ(page.deltas, 12u);
    EXPECT_LT(page.delta_bytes / page.deltas, full_bytes / 4) << "a change is a fraction of the frame";

    // The state asked for is the frame shown, and what was set since once
    // something was.
    EXPECT_EQ(json::parse(bench.state_text()), page.frame);
    bench.act(request_step("set", R"({"tokens": {"614": 321}})"));
    json now = json::parse(bench.state_text());
    EXPECT_EQ(now, bench.state());
    EXPECT_EQ(now["tokens"]["614"], 321);

    // While the pages show only some windows, the frame shown is not the
    // state's answer (every window drawn): it is worked out anew.
    ASSERT_TRUE(broadcast.watch(page.stream, {0}));
    bench.show();
    bench.step();
    EXPECT_EQ(json::parse(bench.state_text()), bench.state());
    page.read(*broadcast.next(*client));
    EXPECT_NE(page.frame, bench.state()) << "the pages' frame draws the main window only";
}

}  // namespace
}  // namespace tovrix::app
