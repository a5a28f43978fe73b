// The bench's session state: the live session flown, its panel layout and
// art, the scenario played, and the clock that flies it; one lock for all
// of them. What it flies goes to the pages through a Broadcast.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/live_session.h"
#include "bench/playback.h"
#include "bench/server.h"
#include "bench/streams.h"
#include "display/art.h"
#include "display/display_list.h"
#include "display/panel_config.h"
#include "display/snapshot.h"
#include "render/bitmap_png.h"
#include "sim/scenario.h"

namespace tovrix::app {

class Feed;

// Why /api/log, or /api/recording, answers no more; the pages say so.
inline constexpr const char* log_outgrown =
    "this session outgrew the event log the bench keeps (64 MiB): the log stopped, the recording goes on";
inline constexpr const char* recording_outgrown =
    "this session outgrew the recording the bench keeps (64 MiB): recording stopped; play a scenario to record anew";

// The session, its panel layout and art, and the clock that flies it; one
// lock for all of them.
class Bench {
public:
    Bench(const ServeOptions& options, Broadcast& broadcast);

    // A scenario the bench can play: the panel file places the gauges.
    static host::Scenario checked(host::Scenario s);

    // Plays the scenario from its start in a fresh session (the panel's
    // gauges placed anew), or with none, a fresh session of its own.
    void play(std::optional<host::Scenario> scenario, const std::string& name);

    void speed(double speed);

    // Flies to the scenario's mark (from its start again when it is behind),
    // as fast as the session goes, and applies it; the frames flown on the
    // way send their sounds as skipped. False for no such mark. It lets go
    // of the session every few milliseconds, so other requests are answered
    // meanwhile (the clock flies nothing until it is done), and gives up
    // when another seek or play comes, or the bench stops.
    bool seek(size_t index);

    // The bench is stopping: a seek under way gives up.
    void stop();

    // Feed mode: from now on every frame takes the values the feed changed
    // (the session's own, no scenario), and while the feed is live the
    // bench flies a frame for each datagram, at once; when it falls silent
    // the clock flies on at the simulator's rate.
    void follow(Feed& feed);
    // A datagram came.
    void fed();

    nlohmann::json playback();

    // Flies frames at the session's rate until stopped.
    void fly(const std::atomic<bool>& stopping);

    void step();
    void pause(bool paused);
    // A step of the page's (set, click or mark), applied between frames;
    // a click is answered by a frame at once. False for a click on a gauge
    // not placed.
    bool act(const host::Step& step);

    nlohmann::json panel();
    // The latest frame, every window drawn.
    nlohmann::json state();
    // The panel file's windows.
    size_t window_count() const { return m_config.windows.size(); }
    // Sends the pages a frame now, drawn for the windows they show (after a
    // stream changed them).
    void show();
    // The same as text, without waiting for the session: the frame shown
    // last (the pages' latest), unless a request has changed the session
    // since (then worked out anew, so that a request's answer is seen).
    std::string state_text();
    // Nullopt once the session outgrew the kept log.
    std::optional<std::string> log();
    std::optional<std::string> recording();
    // What a frame costs: the session's own step, and all the bench does
    // for a frame (the step, the display list and the message).
    nlohmann::json stats();
    // The bitmap as PNG; nullopt when the module has no such bitmap.
    std::optional<std::string> bitmap_png(const std::string& module, int32_t id, render::BlackKey key);

    // A window's background bitmap as PNG, pure black see-through.
    std::optional<std::string> face_png(size_t window);

private:
    void frame_locked();

    // Sends the latest frame to the pages.
    void show_locked();

    // The kept event log, or the recording, outgrew its bound: it is
    // dropped (the session flies on), and the pages told why.
    void bound_locked();
    // What of the session is no longer kept (the recording's loss first);
    // null while everything is.
    const char* stopped_locked();

    // The scenario's next frame: its steps up to and including one frame,
    // stopping short of step `stop` (false then: no frame is due).
    bool play_script(size_t stop = SIZE_MAX);
    void next_step();

    // A fresh session from the scenario's initial inputs (or none), its
    // steps to be flown; the event log and recording begin anew.
    void start_locked(std::optional<host::Scenario> s, const std::string& name);

    // One frame of a ramp, as the runner computes it, kept as a set step.
    void ramp_frame(host::RampStep& ramp);

    // The latest frame; with `windows`, only theirs drawn (PanelLayout::draw).
    nlohmann::json state_locked(const std::set<size_t>* windows = nullptr);

    // The panel file's windows, each gauge's place in them and its click areas.
    nlohmann::json panel_json();

    nlohmann::json areas(const std::string& gauge);

    Broadcast& m_broadcast;
    SoundRelay m_relay;
    host::PanelConfig m_config;
    host::PanelLayout m_layout;
    host::Art m_art;
    ServeOptions m_options;
    std::ostringstream m_log;
    std::mutex m_mutex;
    std::unique_ptr<host::LiveSession> m_session;
    std::deque<host::Step> m_script;
    size_t m_script_index = 0;  // steps of the scenario done
    std::optional<host::Scenario> m_playback;
    std::vector<PlaybackMark> m_marks;
    nlohmann::json m_playback_json;
    double m_speed = 1;
    host::Inputs m_ramp_start;
    int64_t m_ramp_done = 0;
    double m_rate_hz = 18.0;
    bool m_paused = false;
    bool m_hurry = false;  // a click waits for its frame
    std::condition_variable m_clock;
    int64_t m_timed = 0;
    std::chrono::nanoseconds m_step_time{}, m_frame_time{};
    std::chrono::steady_clock::time_point m_shown_at{};
    std::chrono::steady_clock::duration m_show_cost{};  // of the latest frame shown
    bool m_unshown = false;                             // a frame flown and not shown yet
    // The frame shown is not /api/state's answer: a request changed the
    // session since, or it draws fewer windows.
    std::atomic<bool> m_stale{true};
    uint64_t m_seeks = 0;    // seeks and plays begun: the latest one counts
    uint64_t m_seeking = 0;  // the seek under way (0: none)
    std::atomic<bool> m_stopping = false;
    Feed* m_feed = nullptr;
    bool m_fed = false;  // a datagram came since the latest frame
    std::chrono::steady_clock::time_point m_fed_at{};
    nlohmann::json m_panel;
    std::map<std::tuple<std::string, int32_t, render::BlackKey>, std::string> m_pngs;
    std::map<size_t, std::string> m_faces;  // window to its background bitmap's module
};

}  // namespace tovrix::app
