// Sound calls as the event log records them and passes them on, and what the
// runner tells GaugeSound and its listeners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <initializer_list>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/json_number.h"
#include "sim/event_log.h"
#include "sim/host.h"
#include "sim/runner.h"
#include "sim/scenario.h"

namespace {

using tovrix::host::EventListener;
using tovrix::host::EventLog;
using tovrix::host::SoundCall;

// Flattens what it hears into lines of text, so a test can compare a whole run as one vector. A
// sound call reads "frame kind file path id loop refused". A null path or refusal becomes "-", but
// an empty file or id leaves only its separators, which is why a stop without a file reads "4 stop
// - actglide 0 -" with two spaces.
struct Heard : EventListener {
    std::vector<std::string> calls;
    void sound(const SoundCall& c) override
    {
        std::string kind = c.kind == SoundCall::Kind::play   ? "play"
                           : c.kind == SoundCall::Kind::stop ? "stop"
                                                             : "terminate";
        calls.push_back(std::to_string(c.frame) + " " + kind + " " + c.file + " " + (c.path ? c.path : "-") + " " +
                        c.id + " " + std::to_string(c.loop) + " " + (c.refused ? c.refused : "-"));
    }
    // Marks go into the same vector as sound calls, so a comparison also checks their order among
    // each other.
    void mark(int64_t frame, const std::string& label) override
    {
        calls.push_back(std::to_string(frame) + " mark " + label);
    }
};

TEST(SoundCalls, LogMarksARefusedPlayAndPassesEveryCallOnInOrder)
{
    std::ostringstream out;
    EventLog log(&out);
    Heard heard;
    log.set_listener(&heard);
    // Set once: the five events that follow carry frame 4.
    log.set_frame(4);
    log.play("sound\\TOVRIX\\ZV4MIN.wav", "", 0, "/sim/sound/TOVRIX/ZV4MIN.wav");
    log.play("..\\x.wav", "actglide", 1, nullptr, "path with a \"..\" part");
    log.stop("actglide");
    log.mark("flare");
    log.terminate();
    log.flush();  // lines reach the stream in blocks, and every one on a flush

    // The log is still alive here, so only the flush has brought these lines to the stream. The
    // resolved path of the first play is not in its line, and "refused" appears only where a
    // reason was given.
    EXPECT_EQ(out.str(),
              "{\"frame\":4,\"event\":\"play\",\"file\":\"sound\\\\TOVRIX\\\\ZV4MIN.wav\",\"id\":\"\",\"loop\":0}\n"
              "{\"frame\":4,\"event\":\"play\",\"file\":\"..\\\\x.wav\",\"id\":\"actglide\",\"loop\":1,"
              "\"refused\":\"path with a \\\"..\\\" part\"}\n"
              "{\"frame\":4,\"event\":\"stop\",\"id\":\"actglide\"}\n"
              "{\"frame\":4,\"event\":\"mark\",\"label\":\"flare\"}\n"
              "{\"frame\":4,\"event\":\"terminate\"}\n");
    // The listener gets the raw text: single backslashes and plain quotes, where the stream has
    // JSON escapes.
    EXPECT_EQ(heard.calls,
              (std::vector<std::string>{
                  "4 play sound\\TOVRIX\\ZV4MIN.wav /sim/sound/TOVRIX/ZV4MIN.wav  0 -",
                  "4 play ..\\x.wav - actglide 1 path with a \"..\" part",
                  "4 stop  - actglide 0 -",
                  "4 mark flare",
                  "4 terminate  -  0 -",
              }));
}

TEST(SoundCalls, RunnerPointsGaugeSoundAtTheSoundRootAndReportsEveryFrame)
{
    auto scenario = tovrix::host::parse_scenario(R"({"gauges": ["TOVRIXVSI"], "steps": [
        {"frames": 2}, {"mark": "m"}, {"ramp": {"tokens": {"65": 10}}, "frames": 3}]})",
                                                 "frames");
    // 2 + 3 frames; the mark step takes none.
    EXPECT_EQ(tovrix::host::frame_count(scenario), 5);
    Heard heard;
    std::vector<std::pair<int64_t, double>> frames;
    tovrix::host::RunOptions options{TOVRIX_TEST_MODULE_DIR, nullptr, false};
    options.sound_root = "/a/sound/root";
    options.listener = &heard;
    options.checkpoint = [&](const tovrix::host::Checkpoint& at) {
        // Checkpoints also come for marks. Without this filter the mark after frame 2 would add a
        // second {2, 0}. Returning false lets the run go on.
        if (!at.mark) frames.emplace_back(at.frame, at.sim.token(65));
        return false;
    };
    tovrix::host::run_scenario(scenario, options);

    EXPECT_STREQ(std::getenv("TOVRIX_SOUND_ROOT"), "/a/sound/root");
    // The ramp starts from the token's 0 and reaches 10 on its last frame: thirds of 10 on frames
    // 3, 4 and 5.
    EXPECT_EQ(frames, (std::vector<std::pair<int64_t, double>>{{1, 0}, {2, 0}, {3, 10.0 / 3}, {4, 20.0 / 3}, {5, 10}}));
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"2 mark m"}));
}

// A line longer than the whole buffer is written whole, between its
// neighbours.
TEST(SoundCalls, LogWritesALineLongerThanItsBufferWhole)
{
    std::ostringstream out;
    const std::string label(3 * EventLog::block_size, 'm');
    {
        // No flush is called: the end of this scope destroys the log, and that must deliver what
        // is still buffered before the stream is read.
        EventLog log(&out);
        log.stop("a");
        log.mark(label);
        log.stop("b");
    }
    EXPECT_EQ(out.str(),
              "{\"frame\":0,\"event\":\"stop\",\"id\":\"a\"}\n{\"frame\":0,\"event\":\"mark\",\"label\":\"" + label +
                  "\"}\n{\"frame\":0,\"event\":\"stop\",\"id\":\"b\"}\n");
}

// Whatever ends a run, the stream holds every line logged until then, in
// order, also beyond the log's first block.
TEST(SoundCalls, EveryLineReachesTheStreamWhenAnErrorEndsTheRun)
{
    auto scenario = tovrix::host::parse_scenario(R"({"gauges": ["TOVRIXVSI"], "steps": [
        {"frames": 2}, {"mark": "a"}, {"frames": 600}, {"mark": "b"}, {"frames": 5}]})",
                                                 "frames");
    std::ostringstream out;
    tovrix::host::RunOptions options{TOVRIX_TEST_MODULE_DIR, &out, true};
    options.checkpoint = [&](const tovrix::host::Checkpoint& at) {
        // Ends the run at frame 602, after 2 + 600 frames, so the last step's five frames are not
        // run.
        if (at.mark && *at.mark == "b") throw std::runtime_error("picture failed");
        return false;
    };
    EXPECT_THROW(tovrix::host::run_scenario(scenario, options), std::runtime_error);

    const std::string log = out.str();
    // Makes sure the log has outgrown one block; a shorter one would not test the passage from
    // block to block.
    EXPECT_GT(log.size(), EventLog::block_size);
    std::istringstream lines(log);
    std::string line, last;
    int64_t count = 0;
    while (std::getline(lines, line)) {
        ++count;
        last = line;
    }
    EXPECT_EQ(log.back(), '\n');
    // The mark's line is logged before its checkpoint is called, so it is there although that call
    // threw.
    EXPECT_EQ(last, R"({"frame":602,"event":"mark","label":"b"})");
    EXPECT_GT(count, 602);
}

// A stop line's id is checked for characters to escape several at a time:
// every length around those steps, with each kind of character at each place
// (the ones escaped and their neighbours), gives the line append_quoted makes.
TEST(SoundCalls, AStopLineQuotesItsIdAsAppendQuotedDoes)
{
    const std::initializer_list<char> odd = {
        '"', '\\', '\n', '\x01', '\x1f', ' ', '!', '#', '[', ']', '\x7f', '\x80', '\xdc', '\xff'};
    for (size_t length = 0; length <= 25; ++length)
        for (size_t place = 0; place <= length; ++place)
            for (char c : odd) {
                std::string id(length, 'k');
                if (place < length) id[place] = c;
                std::ostringstream out;
                EventLog log(&out);
                log.set_frame(12);
                log.stop(id.c_str());
                log.flush();
                std::string expected = R"({"frame":12,"event":"stop","id":)";
                tovrix::host::append_quoted(expected, id);
                ASSERT_EQ(out.str(), expected + "}\n")
                    << "length " << length << ", place " << place << ", char " << int{static_cast<unsigned char>(c)};
            }
}

// Every line starts with its frame's number, counted up from the last one's
// text where the frame is the next: through each carry to another digit,
// and from frames it cannot be counted up from (a jump, either way, or a
// negative one).
TEST(SoundCalls, EveryLineStartsWithItsFramesNumberHoweverTheFramesGo)
{
    std::vector<int64_t> frames = {0, 1, 2, 8, 9, 10, 11, 19, 20, 7, -12, -11, -10, -1, 0, 1};
    for (int64_t from : std::initializer_list<int64_t>{98, 998, 9998, 999'999'999'998, INT64_MAX - 12})
        for (int64_t i = 0; i <= 12; ++i) frames.push_back(from + i);
    frames.insert(frames.end(), {INT64_MAX, INT64_MIN, INT64_MIN + 1, 5, 4, 5});
    std::ostringstream out;
    EventLog log(&out);
    std::string expected;
    for (int64_t frame : frames) {
        log.set_frame(frame);
        log.stop("id");
        log.key(1, 2);
        const std::string start = R"({"frame":)" + std::to_string(frame) + R"(,"event":")";
        expected += start + R"(stop","id":"id"})" + "\n" + start + R"(key","id":1,"value":2})" + "\n";
    }
    log.flush();
    EXPECT_EQ(out.str(), expected);
}

// The stop-line cache keeps a stop line by its identifier text's address
// and writes it again whole while the text there is the same: every byte of it rewritten in turn
// (another character, one to escape, the terminator earlier, the terminator
// replaced so the text runs on), at every length to 17 and several
// alignments, across frames, writes what the text holds then, and the
// listener hears each stop with the text it was given.
TEST(SoundCalls, AStopLineFollowsEveryByteOfAnIdentifierTextKeptAtItsAddress)
{
    std::ostringstream out;
    EventLog log(&out);
    tovrix::host::StopLineCache lines;
    Heard heard;
    log.set_listener(&heard);
    std::string expected;
    std::vector<std::string> told;
    int64_t frame = 0;
    alignas(16) char buffer[40];
    auto stop = [&](const char* id) {
        if (told.size() % 3 == 0) log.set_frame(++frame);
        lines.stop(log, id);
        expected += R"({"frame":)" + std::to_string(frame) + R"(,"event":"stop","id":)";
        tovrix::host::append_quoted(expected, id);
        expected += "}\n";
        told.push_back(std::to_string(frame) + " stop  - " + id + " 0 -");
    };
    for (size_t length = 0; length <= 17; ++length)
        for (size_t offset : {0, 1, 5, 8, 15}) {
            std::fill(std::begin(buffer), std::end(buffer), '\0');
            char* id = buffer + offset;
            for (size_t i = 0; i < length; ++i) id[i] = static_cast<char>('a' + i);
            stop(id);
            for (size_t at = 0; at <= length; ++at) {
                const char kept = id[at];
                for (char c : {'x', '"', '\0', 'r'}) {
                    if (c == kept || (c == 'r' && at < length)) continue;  // a letter runs on only from the terminator
                    id[at] = c;
                    stop(id);
                    stop(id);
                    id[at] = kept;
                    stop(id);
                }
            }
        }
    log.flush();
    EXPECT_EQ(out.str(), expected);
    EXPECT_EQ(heard.calls, told);
}

}  // namespace
