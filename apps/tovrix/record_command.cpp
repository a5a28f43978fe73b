// tovrix record: the live link's feed written as a scenario, frame by frame.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "apps/tovrix/command.h"
#include "bench/recording.h"
#include "feed/receiver.h"
#include "formats/output_file.h"

#if defined(_WIN32)
#include <io.h>
#define isatty _isatty
#else
#include <unistd.h>
#endif

namespace tovrix::cli {

namespace {

using namespace std::chrono_literals;

// The exit status of a recording written whole but known to miss frames.
constexpr int exit_incomplete = 3;

struct RecordArguments {
    std::string feed;
    std::string out;
    std::vector<std::string> allow;
    // Zero means not asked for, here and in frames; the options' PositiveNumber check refuses a
    // zero typed by the user.
    double mark_every = 0;
    int64_t frames = 0;
    bool until_stale = false;
};

// The handler only sets this flag, a type the standard lets a signal handler write; record() tests
// it at each turn of its loop.
volatile std::sig_atomic_t stopRequested = 0;
extern "C" void request_stop(int) { stopRequested = 1; }

// The scenario as it grows: the first whole full frame gives the initial
// inputs, each later frame the inputs that changed before it and one frame.
class Recording {
public:
    // Keeps a reference and appends to the caller's scenario, which must outlive this object.
    explicit Recording(host::Scenario& scenario) : m_scenario(scenario) {}

    bool started() const { return m_started; }
    int64_t frames() const { return m_frames; }
    int64_t missing() const { return m_missing; }
    uint32_t first_frame() const { return m_first; }

    // Takes one frame of the feed; false while no full frame has come
    // (frames before it are not recorded).
    bool take(const feed::Frame& frame)
    {
        if (!m_started) {
            if (!frame.full) return false;
            m_started = true;
            m_first = frame.number;
            // The opening inputs come from held, while later frames add only their changes.
            for (const feed::Change& c : frame.held) add(m_scenario.initial, c.index, c.value);
        } else {
            // Frames that never came stand as frames with the inputs held.
            if (frame.number > m_last + 1) {
                // With m_last 10 and frame 14 arriving, 3 frames (11, 12 and 13) are missing.
                const int64_t skipped = frame.number - m_last - 1;
                m_missing += skipped;
                // Must come before the new inputs are added, so that the missing frames fly with
                // the old ones.
                run(skipped);
            }
            // An empty SetStep would split a run of frames in two, since run() extends only the
            // last step.
            if (!frame.changes.empty()) {
                host::SetStep set;
                for (const feed::Change& c : frame.changes) add(set.inputs, c.index, c.value);
                m_scenario.steps.emplace_back(std::move(set));
            }
        }
        m_last = frame.number;
        run(1);
        return true;
    }

    void mark(std::string label) { m_scenario.steps.emplace_back(host::MarkStep{.label = std::move(label)}); }

private:
    static void add(host::Inputs& inputs, uint16_t index, double value)
    {
        // One index covers both tables: those below link_token_count pick a token, and the rest,
        // less that count, pick a named input, so link_token_count itself is named input 0.
        if (index < link_token_count)
            inputs.tokens[link_tokens[index]] = value;
        else
            inputs.named.emplace_back(link_named[index - link_token_count], value);
    }

    // One more frame: the last step grows when it is a run of frames.
    void run(int64_t count)
    {
        // Counts the missing frames held in as well as those that came.
        m_frames += count;
        // Two quiet frames, a change and one more frame give FramesStep 2, SetStep, FramesStep 1.
        // A mark also ends a run, so it keeps its place between frames.
        if (!m_scenario.steps.empty())
            if (auto* frames = std::get_if<host::FramesStep>(&m_scenario.steps.back())) {
                frames->frames += count;
                return;
            }
        m_scenario.steps.emplace_back(host::FramesStep{count});
    }

    host::Scenario& m_scenario;
    bool m_started = false;
    uint32_t m_first = 0;
    uint32_t m_last = 0;
    int64_t m_frames = 0;
    int64_t m_missing = 0;
};

std::string seconds_text(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

// The rate the file flies at: the sender's latest measurement, to a whole
// number of frames a second within the scenario's bounds; 18 when the
// sender never said (under a second of flight).
double file_rate(double measured)
{
    // Written as a negation so that NaN takes the default along with zero and negative rates.
    if (!(measured > 0)) return 18;
    // Rounds before clamping, so 17.6 becomes 18 and then meets the bounds.
    return std::clamp(std::round(measured), host::min_rate_hz, host::max_rate_hz);
}

// Polls the feed into a Recording until a signal, the frame limit or a stale feed ends the loop,
// and only then writes the scenario in one go. Progress and notices go to standard error, leaving
// standard output to the scenario when --out is -.
int record(const RecordArguments& a)
{
    feed::ReceiverOptions options;
    options.listen = feed::parse_endpoint(a.feed);
    for (const std::string& address : a.allow) options.allowed.push_back(feed::parse_ip(address));
    feed::Receiver receiver(options);
    // From here Ctrl+C ends the loop instead of the process, so what has been recorded still gets
    // written.
    std::signal(SIGINT, request_stop);
    std::signal(SIGTERM, request_stop);

    // Enter on a terminal marks the flight; the reader stays blocked in its
    // read when recording ends, and goes with the process.
    auto keyMarks = std::make_shared<std::atomic<int>>(0);
    if (isatty(0)) {
        // The detached thread holds its own share of the counter, which therefore stays valid
        // after record() returns.
        std::thread([keyMarks] {
            std::string line;
            while (std::getline(std::cin, line)) ++*keyMarks;
        }).detach();
    }

    std::cerr << "tovrix: recording the feed on udp:" << feed::to_string(receiver.local()) << " into " << a.out
              << (isatty(0) ? " (Enter marks, Ctrl+C stops)" : " (Ctrl+C stops)") << '\n';
    host::Scenario scenario;
    Recording recording(scenario);
    double rate = 0;
    int marksTaken = 0;
    std::optional<feed::Clock::time_point> startedAt;
    int64_t nextEvery = 1;
    bool said_joined = false;
    while (!stopRequested) {
        // The wait is bounded so that the stop flag and the timed marks are looked at even when
        // the feed is silent.
        receiver.wait(100ms);
        const feed::Clock::time_point now = feed::Clock::now();
        const feed::Update update = receiver.poll(now);
        for (const std::string& notice : update.notices) std::cerr << "tovrix: feed: " << notice << '\n';
        for (const feed::Frame& frame : update.frames) {
            // Tested before each frame because one poll can bring several; this break leaves only
            // the inner loop, and the same test below leaves the outer one.
            if (a.frames > 0 && recording.frames() >= a.frames) break;
            if (!recording.take(frame)) {
                if (!said_joined)
                    std::cerr << "tovrix: feed: joined mid-flight: waiting for a full frame to begin with\n";
                said_joined = true;
                continue;
            }
            // A frame without a rate keeps the last one known.
            if (frame.rate_hz > 0) rate = frame.rate_hz;
            if (!startedAt) startedAt = now;
        }
        // Marks wait for the first recorded frame; Enter pressed earlier is counted and marked
        // then.
        if (startedAt) {
            const double elapsed = std::chrono::duration<double>(now - *startedAt).count();
            // Catches up on every interval passed: with 10 s and 25 s elapsed it marks 10.0 s and
            // 20.0 s, and nextEvery stands at 3.
            for (; a.mark_every > 0 && elapsed >= a.mark_every * static_cast<double>(nextEvery); ++nextEvery)
                recording.mark("after " + seconds_text(a.mark_every * static_cast<double>(nextEvery)));
            for (const int marks = *keyMarks; marksTaken < marks; ++marksTaken)
                recording.mark("mark " + std::to_string(marksTaken + 1) + " at " + seconds_text(elapsed));
        }
        if (a.frames > 0 && recording.frames() >= a.frames) break;
        if (update.status_changed && update.status == feed::Status::stale) {
            std::cerr << "tovrix: feed: stale: nothing came for a second\n";
            // A feed that goes stale before a full frame came does not end the wait.
            if (a.until_stale && recording.started()) break;
        }
    }

    if (!recording.started()) {
        std::cerr << "tovrix: no full frame came: nothing recorded, " << a.out << " not written\n";
        return 1;
    }
    // Set only now, since the latest measured rate is known once the loop has ended.
    scenario.rate_hz = file_rate(rate);
    const std::string text = host::write_scenario(scenario);
    if (a.out == "-") {
        std::cout << text << std::flush;
        if (!std::cout) throw std::runtime_error("writing the scenario failed");
    } else {
        host::write_output(a.out, text);
    }
    const feed::Counts c = receiver.counts();
    std::cerr << "tovrix: recorded " << recording.frames() << " frames from frame " << recording.first_frame() << " at "
              << scenario.rate_hz << " Hz into " << a.out << '\n';
    // The file is already written here, so this status tells of gaps in it, not of a lack of
    // output.
    if (c.lost > 0 || recording.missing() > 0) {
        std::cerr << "tovrix: the recording is incomplete: " << c.lost << " datagrams lost in " << c.gaps << " gaps, "
                  << recording.missing() << " frames missing (their inputs held)\n";
        return exit_incomplete;
    }
    if (c.foreign + c.refused > 0)
        std::cerr << "tovrix: dropped " << c.foreign << " datagrams from other senders and " << c.refused
                  << " that were not the link's\n";
    return 0;
}

}  // namespace

Command record_command(CLI::App& app)
{
    auto a = std::make_shared<RecordArguments>();
    auto* cmd = app.add_subcommand("record", "Write the live link's feed as a scenario (docs/link.md)");
    cmd->add_option("--feed", a->feed, "Where the link sends: udp:PORT (on 127.0.0.1) or udp:ADDR:PORT")->required();
    cmd->add_option("--out", a->out, "Scenario file to write, or - for standard output")->required();
    cmd->add_option(
        "--allow", a->allow, "Also take datagrams from this sender's IPv4 address (repeatable; 127.0.0.1 always)");
    cmd->add_option("--mark-every", a->mark_every, "Also mark the flight every this many seconds")
        ->check(CLI::PositiveNumber);
    cmd->add_option("--frames", a->frames, "Stop after this many frames")->check(CLI::PositiveNumber);
    cmd->add_flag(
        "--until-stale", a->until_stale, "Stop when the feed goes stale (a second of silence) after it began");
    Command command{cmd, [a] { return record(*a); }};
    // main calls this after parsing, inside its handler for ParseError, from which ValidationError
    // derives; a malformed address is thus refused in one line with the bad input status, before a
    // receiver is made.
    command.check = [a] {
        try {
            feed::parse_endpoint(a->feed);
        } catch (const std::invalid_argument& e) {
            throw CLI::ValidationError("--feed", e.what());
        }
        try {
            for (const std::string& address : a->allow) feed::parse_ip(address);
        } catch (const std::invalid_argument& e) {
            throw CLI::ValidationError("--allow", e.what());
        }
    };
    // Keeps main from installing its cleanup handlers, as record() sets its own for both signals.
    command.stops_itself = true;
    return command;
}

}  // namespace tovrix::cli
