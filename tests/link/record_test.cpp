// `tovrix record` against a sender of the test's own: what lands in the
// scenario, frame by frame, and how a recording ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

#include "link/packet.h"
#include "link/variables.h"
#include "platform/udp_socket.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file that cannot be opened reads as an empty text, so callers may poll for one that is not
// there yet.
std::string read(const fs::path& file)
{
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A recorder started on a port the system picks, its standard error into a
// file of the test's.
class Recorder {
public:
    Recorder(const std::string& test, std::vector<std::string> options)
        : m_dir(tovrix::test::scratch_dir() / "record_test" / test)
    {
        // Clears what an earlier run left, so a scenario file found later was written by this run.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        std::vector<std::string> args = {TOVRIX_TEST_PROGRAM, "record", "--feed", "udp:0", "--out", out().string()};
        // The options go in before argv is built, because argv points into these strings and a
        // growing vector would move them.
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        // posix_spawn finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, errors().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // argv[0] is used as a path, without a search through PATH. After a failed spawn the port
        // stays 0, and the tests' first assertion stops them there.
        if (posix_spawn(&m_pid, argv[0], &files, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&files);
        // The blank at the end matters: it matches once the whole number has been written, never
        // half a port.
        const std::regex listening("recording the feed on udp:127\\.0\\.0\\.1:([0-9]+) ");
        // Up to five seconds, 500 tries of 10ms. Once the line is there the recorder's port is
        // known, and datagrams can be sent to it.
        for (int i = 0; i < 500 && m_port == 0; ++i) {
            std::smatch m;
            const std::string text = read(errors());
            if (std::regex_search(text, m, listening))
                m_port = static_cast<uint16_t>(std::stoi(m[1]));
            else
                std::this_thread::sleep_for(10ms);
        }
        m_socket = udp_open();
    }
    ~Recorder()
    {
        udp_close(m_socket);
        // For a test that stopped early. Once status() has collected the process its pid may
        // belong to another, so it must not be signalled again.
        if (m_pid > 0 && !m_ended) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    uint16_t port() const { return m_port; }
    fs::path out() const { return m_dir / "flight.json"; }
    fs::path errors() const { return m_dir / "errors"; }

    // A datagram of the link's list: kind, sequence, frame, (index, value)s.
    void send(uint8_t kind, uint32_t sequence, uint32_t frame, std::vector<std::pair<uint16_t, double>> entries)
    {
        uint8_t datagram[LINK_MAX_DATAGRAM];
        link_put_header(datagram,
                        {.kind = kind,
                         .part = 0,
                         .parts = 1,
                         .entries = static_cast<uint16_t>(entries.size()),
                         .sequence = sequence,
                         .frame = frame,
                         .list_id = link_list_id,
                         .rate_hz = 30.2});
        for (size_t i = 0; i < entries.size(); ++i) link_put_entry(datagram, i, entries[i].first, entries[i].second);
        // A fatal failure here returns from send alone; the test goes on and fails later at
        // status() or the scenario.
        ASSERT_EQ(udp_send(m_socket, {udp_loopback, m_port}, datagram, link_datagram_size(entries.size())), UDP_DONE);
    }
    // Puts the whole list into one datagram marked part 0 of 1, so link_variable_count must not
    // exceed LINK_MAX_ENTRIES.
    void send_full(uint32_t sequence, uint32_t frame, double value)
    {
        std::vector<std::pair<uint16_t, double>> all;
        for (uint16_t i = 0; i < link_variable_count; ++i) all.push_back({i, value});
        send(LINK_KIND_FULL, sequence, frame, all);
    }

    // Waits for the recorder to end (at most ten seconds, then kills it):
    // its exit status.
    int status()
    {
        int status = 0;
        for (int i = 0; i < 1000; ++i) {
            // WNOHANG returns at once while the recorder still runs, which is what lets the loop
            // give up after its 1000 tries.
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_ended = true;
                // The exit code for a normal end, -1 when a signal ended it.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        // Out of time. m_ended is still false, so it is the destructor that kills the process.
        return -2;
    }
    // SIGINT, the signal a terminal sends for Ctrl-C.
    void stop() { kill(m_pid, SIGINT); }

    // Parsing throws when the file is missing or no JSON, so the tests ask for status() first,
    // which also makes sure the writing is over.
    nlohmann::json scenario() const { return nlohmann::json::parse(read(out())); }

private:
    fs::path m_dir;
    pid_t m_pid = -1;
    bool m_ended = false;
    uint16_t m_port = 0;
    UdpSocket m_socket = udp_no_socket;
};

// Has no bound of its own: it is evaluated at compile time, where a token not in the list runs
// past the array and stops the build.
constexpr uint16_t index_of(int32_t token)
{
    uint16_t i = 0;
    while (link_tokens[i] != token) ++i;
    return i;
}
constexpr uint16_t airspeed = index_of(TOKEN_AIRSPEED);
// Named variables follow the tokens in the list, so the fourth name has this index. The assertion
// below breaks the build if the names are reordered.
constexpr uint16_t bus = link_token_count + 3;  // XMLBus
static_assert(std::string_view(link_named[3]) == "XMLBus");

TEST(Record, WritesEachFrameAsItCame)
{
    Recorder recorder("frames", {"--frames", "4"});
    ASSERT_NE(recorder.port(), 0) << read(recorder.errors());
    // The first full frame becomes the scenario's starting values, not a step, which is why tokens
    // and named begin at 0.
    recorder.send_full(0, 1, 0);
    recorder.send(LINK_KIND_CHANGES, 1, 2, {{airspeed, 140.5}, {bus, 1}});
    recorder.send(LINK_KIND_CHANGES, 2, 3, {});
    recorder.send(LINK_KIND_CHANGES, 3, 4, {{bus, 0}});
    recorder.send(LINK_KIND_CHANGES, 4, 5, {{bus, 1}});  // beyond --frames 4
    ASSERT_EQ(recorder.status(), 0) << read(recorder.errors());
    const nlohmann::json s = recorder.scenario();
    // Sent as 30.2, written as the whole number 30.
    EXPECT_EQ(s["rate_hz"], 30);
    EXPECT_EQ(s["tokens"]["61"], 0);
    EXPECT_EQ(s["named"]["XMLOVHDLTS"], 0);
    // Frames without a change are run together: frame 2 sets two values, frame 3 changes nothing,
    // so the two become "frames": 2 after the set. In all 1 + 2 + 1 makes the four asked for, and
    // frame 5 is not there.
    const nlohmann::json steps = nlohmann::json::parse(R"([
        {"frames": 1},
        {"set": {"tokens": {"61": 140.5}, "named": {"XMLBus": 1.0}}},
        {"frames": 2},
        {"set": {"named": {"XMLBus": 0.0}}},
        {"frames": 1}
    ])");
    EXPECT_EQ(s["steps"], steps) << s["steps"].dump();
}

TEST(Record, ALostDatagramMakesTheRecordingIncomplete)
{
    Recorder recorder("lost", {"--until-stale"});
    ASSERT_NE(recorder.port(), 0) << read(recorder.errors());
    recorder.send_full(0, 1, 0);
    recorder.send(LINK_KIND_CHANGES, 1, 2, {});
    recorder.send(LINK_KIND_CHANGES, 3, 4, {{airspeed, 99}});  // sequence 2, frame 3, never came
    // A recording with losses ends with status 3, yet the scenario is still written and is checked
    // below.
    ASSERT_EQ(recorder.status(), 3) << read(recorder.errors());
    const std::string said = read(recorder.errors());
    EXPECT_NE(said.find("tovrix: feed: datagrams lost: 1 missing"), std::string::npos) << said;
    EXPECT_NE(said.find("incomplete: 1 datagrams lost in 1 gaps, 1 frames missing"), std::string::npos) << said;
    // The frame that never came stands with the inputs held.
    const nlohmann::json steps =
        nlohmann::json::parse(R"([{"frames": 3}, {"set": {"tokens": {"61": 99.0}}}, {"frames": 1}])");
    EXPECT_EQ(recorder.scenario()["steps"], steps) << recorder.scenario()["steps"].dump();
}

TEST(Record, BeginsWithTheFirstFullFrame)
{
    Recorder recorder("joined", {"--until-stale"});
    ASSERT_NE(recorder.port(), 0) << read(recorder.errors());
    // Comes before any full frame, so it is not recorded: the airspeed begins at 5 from the full
    // frame, not at 1.
    recorder.send(LINK_KIND_CHANGES, 40, 40, {{airspeed, 1}});
    recorder.send_full(41, 41, 5);
    recorder.send(LINK_KIND_CHANGES, 42, 42, {});
    // Joining late is not a loss, so the status is 0. The two frames counted are 41 and 42.
    ASSERT_EQ(recorder.status(), 0) << read(recorder.errors());
    EXPECT_NE(read(recorder.errors()).find("joined mid-flight"), std::string::npos);
    EXPECT_EQ(recorder.scenario()["tokens"]["61"], 5);
    EXPECT_EQ(recorder.scenario()["steps"], nlohmann::json::parse(R"([{"frames": 2}])"));
}

TEST(Record, AnInterruptEndsTheRecordingWritten)
{
    Recorder recorder("interrupt", {});
    ASSERT_NE(recorder.port(), 0) << read(recorder.errors());
    recorder.send_full(0, 1, 0);
    recorder.send(LINK_KIND_CHANGES, 1, 2, {});
    // Until the recorder has taken both: it says the feed went stale.
    for (int i = 0; i < 500 && read(recorder.errors()).find("stale") == std::string::npos; ++i)
        std::this_thread::sleep_for(10ms);
    // Stopping right after the sends could overtake datagrams not yet read, and the count of
    // frames below would then vary.
    recorder.stop();
    ASSERT_EQ(recorder.status(), 0) << read(recorder.errors());
    EXPECT_EQ(recorder.scenario()["steps"], nlohmann::json::parse(R"([{"frames": 2}])"));
}

TEST(Record, MarksEverySoManySeconds)
{
    // Marks count from the first frame until the feed goes stale a second
    // after the last: at 0.3, 0.6 and 0.9 s at least.
    Recorder recorder("marks", {"--until-stale", "--mark-every", "0.3"});
    ASSERT_NE(recorder.port(), 0) << read(recorder.errors());
    recorder.send_full(0, 1, 0);
    ASSERT_EQ(recorder.status(), 0) << read(recorder.errors());
    const nlohmann::json steps = recorder.scenario()["steps"];
    // The one frame and at least three marks. No upper limit, since how many more marks fit before
    // the recorder notices the silence depends on timing.
    ASSERT_GE(steps.size(), 4u) << steps.dump();
    EXPECT_EQ(steps[0], nlohmann::json::parse(R"({"frames": 1})"));
    EXPECT_EQ(steps[1], nlohmann::json::parse(R"({"mark": "after 0.3 s"})"));
    EXPECT_EQ(steps[2], nlohmann::json::parse(R"({"mark": "after 0.6 s"})"));
}

TEST(Record, NothingCameNothingWritten)
{
    Recorder recorder("nothing", {});
    ASSERT_NE(recorder.port(), 0) << read(recorder.errors());
    recorder.stop();
    // Status 1, apart from the 0 of a complete recording and the 3 of an incomplete one.
    EXPECT_EQ(recorder.status(), 1);
    // The constructor emptied the directory, so this shows that the recorder did not write even an
    // empty scenario.
    EXPECT_FALSE(fs::exists(recorder.out()));
    EXPECT_NE(read(recorder.errors()).find("no full frame came: nothing recorded"), std::string::npos);
}

}  // namespace
