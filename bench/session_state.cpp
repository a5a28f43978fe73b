/*
 * Keeps one live session behind a single mutex and flies it frame by frame, by the clock in fly()
 * or by step() and seek(), while requests change and read it. The methods ending in _locked, and
 * the script and JSON helpers below them, expect the mutex to be held; only the constructor calls
 * in without it. A frame takes the feed's inputs, then the script's steps that are due, then runs
 * the session, and is drawn for the pages when there is time. Setting m_hurry and notifying
 * m_clock wakes the clock early; m_stale says the last frame sent out no longer answers for the
 * state.
 */
#include "bench/session_state.h"

#include <algorithm>
#include <thread>

#include "bench/feed.h"
#include "bench/inputs.h"
#include "bench/recording.h"
#include "bench/system.h"
#include "display/display_list.h"
#include "profile/flight_file.h"
#include "sim/runner.h"

namespace tovrix::app {

namespace host = tovrix::host;
using nlohmann::json;

namespace {

constexpr std::chrono::steady_clock::duration min_show_interval = std::chrono::milliseconds(16);  // 60 a second
constexpr size_t max_mouse_entries = 1024;  // as the panel routes clicks
// The event log kept for /api/log (about 26 MB an hour of live flying);
// past it the bench stops keeping it, and says so.
constexpr std::streamoff max_kept_log = 64 << 20;
// The recording: its steps are inputs, clicks, marks and runs of frames (an
// hour at 16x of a scenario, a few MB).
constexpr size_t max_recording = 64 << 20;
// How long a seek flies before it lets others at the session.
constexpr auto seek_slice = std::chrono::milliseconds(40);

}  // namespace

Bench::Bench(const ServeOptions& options, Broadcast& broadcast)
    : m_broadcast(broadcast),
      m_relay(broadcast),
      m_config(host::load_panel_config(options.panel_file)),
      m_layout(m_config, options.module_dir),
      m_art(bench_art(options)),
      m_options(options)
{
    std::optional<host::Scenario> s;
    if (options.scenario_file) s = checked(load_flight(*options.scenario_file));
    start_locked(std::move(s), options.scenario_file ? options.scenario_file->filename().string() : "");
}

// Refuses a scenario that would change which gauges are placed: play_script() has no case for such
// steps and would pass over them, and the panel's description is built once at the start of a
// session.
host::Scenario Bench::checked(host::Scenario s)
{
    for (const host::Step& step : s.steps)
        if (std::holds_alternative<host::PlaceStep>(step) || std::holds_alternative<host::RemoveStep>(step))
            throw host::ScenarioError(s.source +
                                      ": the bench keeps the panel's gauges placed: no place or remove steps");
    return s;
}

void Bench::play(std::optional<host::Scenario> scenario, const std::string& name)
{
    std::lock_guard lock(m_mutex);
    // A new number makes a seek in progress give up at its next slice, and clearing m_seeking lets
    // the clock fly the new session.
    ++m_seeks;
    m_seeking = 0;
    start_locked(std::move(scenario), name);
    m_paused = false;
    m_broadcast.event("session", {{"playback", m_playback_json}});
    show_locked();
    m_hurry = true;
    m_clock.notify_one();
}

// The speed must be above zero, since fly() divides by it: 20 frames a second at speed 2 gives a
// period of 25 ms. Waking the clock makes the new period count at once instead of after the old
// one has run out.
void Bench::speed(double speed)
{
    std::lock_guard lock(m_mutex);
    m_stale = true;
    m_speed = speed;
    m_hurry = true;
    m_clock.notify_one();
}

// Flies to a mark as fast as it can, in slices, and applies the mark itself. False when no
// scenario is loaded or the index is past the marks; true also when a newer seek, a play or a stop
// cut it short.
bool Bench::seek(size_t index)
{
    std::unique_lock lock(m_mutex);
    if (!m_playback || index >= m_marks.size()) return false;
    const PlaybackMark mark = m_marks[index];  // a restart makes the marks anew
    // Any number but zero keeps fly() from flying frames; this seek's own copy tells it later
    // whether another has taken over.
    const uint64_t mine = m_seeking = ++m_seeks;
    // The script only runs forward, so a mark already passed needs a restart: with the mark at
    // step 5 and the script at 6 it starts again, but at 5 the mark is simply still to be applied.
    if (m_script_index > mark.step) {
        // Copies of both, because start_locked() replaces m_playback and clears m_playback_json
        // while it works.
        host::Scenario again = *m_playback;
        std::string name = m_playback_json["name"];
        start_locked(std::move(again), name);
        m_broadcast.event("session", {{"playback", m_playback_json}});
    }
    auto slice = std::chrono::steady_clock::now();
    while (m_script_index < mark.step && !m_script.empty()) {
        m_stale = true;
        // False means the mark was reached with no frame owed, so none is flown past it.
        if (play_script(mark.step)) m_session->run_frame();
        m_relay.flush(true);
        if (std::chrono::steady_clock::now() - slice < seek_slice) continue;
        show_locked();  // how far it got
        lock.unlock();
        // The short sleep gives threads waiting for the mutex a chance at it, which unlocking and
        // locking again at once might not.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        lock.lock();
        // Leaves m_seeking alone: by now it may hold the newer seek's number, and clearing it
        // would set the clock going in the middle of that one.
        if (m_stopping || m_seeks != mine) return true;  // given up: the newer one counts
        slice = std::chrono::steady_clock::now();
    }
    if (m_script_index == mark.step && !m_script.empty()) {
        m_stale = true;
        m_session->apply(std::get<host::MarkStep>(m_script.front()));
        m_script.pop_front();
        ++m_script_index;
        m_relay.flush();
    }
    m_seeking = 0;
    show_locked();
    return true;
}

// Ends a seek at its next slice. The clock has its own flag, passed to fly().
void Bench::stop() { m_stopping = true; }

// Keeps only a pointer, so the feed must last as long as frames are flown. The panel's description
// is made again because it names the feed.
void Bench::follow(Feed& feed)
{
    std::lock_guard lock(m_mutex);
    m_feed = &feed;
    m_panel = panel_json();
}

void Bench::fed()
{
    std::lock_guard lock(m_mutex);
    m_fed = true;
    m_fed_at = std::chrono::steady_clock::now();
    m_hurry = true;
    m_clock.notify_one();
}

json Bench::playback()
{
    std::lock_guard lock(m_mutex);
    return m_playback_json;
}

// Holds the mutex except while waiting on m_clock at the end of each round; that wait is when the
// other methods get their turn.
void Bench::fly(const std::atomic<bool>& stopping)
{
    using clock = std::chrono::steady_clock;
    std::unique_lock lock(m_mutex);
    auto next = clock::now();
    while (!stopping) {
        double rate = m_rate_hz;
        // The feed's own rate counts only from 1 to 1000 a second; otherwise, or before it has
        // one, the session's rate holds.
        if (auto fed = m_feed ? m_feed->rate_hz() : std::nullopt; fed && *fed >= 1 && *fed <= 1000) rate = *fed;
        auto period =
            std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / (rate * m_speed)));
        // A live feed's datagrams fly the frames (one each), not the clock.
        bool due = !m_paused && !m_seeking;
        // The clock steps in when the feed falls silent: at 20 frames a second and speed 1 the
        // period is 50 ms, so it flies by itself once 100 ms have passed since the last datagram.
        // A hurried frame does not wait for that.
        if (m_feed && !m_fed && !m_hurry && clock::now() - m_fed_at < 2 * period) due = false;
        if (due) frame_locked();
        m_hurry = false;
        m_fed = false;
        next += period;
        // A lag of up to ten periods is caught up with frames back to back, since waiting for a
        // time already past returns at once; a longer one is dropped.
        if (clock::now() > next + 10 * period) next = clock::now();  // far behind: start afresh
        // A frame not shown yet is shown when the clock has time for it,
        // but never sooner after the last than pages paint.
        if (m_unshown &&
            (m_paused || (next - clock::now() > m_show_cost && clock::now() - m_shown_at >= min_show_interval)))
            show_locked();
        // A click is answered by a frame at once (not up to a period
        // later); the clock goes on from there.
        if (m_clock.wait_until(lock, next, [&] { return m_hurry || stopping; })) next = clock::now();
    }
}

// Flies one frame even while paused, and shows it without waiting for the clock to find time.
void Bench::step()
{
    std::lock_guard lock(m_mutex);
    frame_locked();
    if (m_unshown) show_locked();
}

void Bench::pause(bool paused)
{
    std::lock_guard lock(m_mutex);
    m_stale = true;
    m_paused = paused;
    m_broadcast.event("paused", {{"paused", paused}});
}

// Takes a set, mark or click step; any other kind makes std::get throw. Only a click hurries the
// clock, while a set is left for the next frame. The logs' limits are checked here too, as steps
// can arrive while paused and no frame would check them.
bool Bench::act(const host::Step& step)
{
    std::lock_guard lock(m_mutex);
    m_stale = true;
    if (const auto* set = std::get_if<host::SetStep>(&step)) {
        m_session->apply(*set);
        bound_locked();
        return true;
    }
    if (const auto* mark = std::get_if<host::MarkStep>(&step)) {
        m_session->apply(*mark);
        m_relay.flush();
        bound_locked();
        return true;
    }
    bool placed = m_session->apply(std::get<host::ClickStep>(step));
    m_relay.flush();
    bound_locked();
    m_hurry = true;
    m_clock.notify_one();
    return placed;
}

json Bench::panel()
{
    std::lock_guard lock(m_mutex);
    return m_panel;
}

json Bench::state()
{
    std::lock_guard lock(m_mutex);
    return state_locked();
}

// Reuses the text last sent to the pages while it still stands, which saves drawing every window
// again. A frame flown but not yet shown does not make it stale, so the answer can be the last
// frame shown, not the last flown.
std::string Bench::state_text()
{
    if (!m_stale)
        if (auto shown = m_broadcast.latest_text()) return *shown;
    return state().dump();
}

// Nothing once the log has outgrown its limit: bound_locked() marks that with the stream's bad
// bit, and the next start_locked() clears it.
std::optional<std::string> Bench::log()
{
    std::lock_guard lock(m_mutex);
    if (m_log.bad()) return std::nullopt;
    return m_log.str();
}

std::optional<std::string> Bench::recording()
{
    std::lock_guard lock(m_mutex);
    if (m_session->recording_stopped()) return std::nullopt;
    return host::write_scenario(m_session->recording());
}

// Means over the frames flown by frame_locked(), in microseconds, and zero before the first; three
// frames taking 600 in all give 200. Frames flown by a seek are not counted, and a new session
// does not reset the totals.
json Bench::stats()
{
    std::lock_guard lock(m_mutex);
    auto mean = [&](std::chrono::nanoseconds total) {
        return m_timed ? std::chrono::duration<double, std::micro>(total).count() / double(m_timed) : 0.0;
    };
    return {{"frames", m_timed}, {"step_us", mean(m_step_time)}, {"frame_us", mean(m_frame_time)}};
}

// Each image is encoded once and kept, also across sessions. A failed lookup is not remembered, so
// it is tried again on the next request. Encoding happens under the mutex and holds up the clock
// meanwhile.
std::optional<std::string> Bench::bitmap_png(const std::string& module, int32_t id, render::BlackKey key)
{
    std::lock_guard lock(m_mutex);
    auto cached = m_pngs.find({module, id, key});
    if (cached != m_pngs.end()) return cached->second;
    try {
        std::string png = render::encode_png(m_art.bitmap(module, id), key);
        return m_pngs.emplace(std::tuple{module, id, key}, std::move(png)).first->second;
    } catch (const host::ResourceError&) {
        return std::nullopt;
    }
}

std::optional<std::string> Bench::face_png(size_t window)
{
    std::string module;
    {
        // The lock ends with this block because bitmap_png() takes the same mutex itself.
        std::lock_guard lock(m_mutex);
        auto face = m_faces.find(window);
        if (face == m_faces.end()) return std::nullopt;
        module = face->second;
    }
    return bitmap_png(module, 0, render::BlackKey::see_through);
}

// The feed's inputs go in before the script's steps, so where both set the same input the script's
// value is the one flown. A frame is flown whether or not the script has anything left. Waiting at
// least as long as the last drawing took keeps drawing to about half the time: after one of 40 ms,
// the next comes 40 ms later at the earliest.
void Bench::frame_locked()
{
    auto start = std::chrono::steady_clock::now();
    if (m_feed)
        if (auto fed = m_feed->take()) m_session->apply(host::SetStep{std::move(*fed)});
    play_script();
    auto step = std::chrono::steady_clock::now();
    m_session->run_frame();
    auto now = std::chrono::steady_clock::now();
    m_step_time += now - step;
    m_relay.flush();
    // Faster than a page shows frames, or than the server computes
    // them, frames are shown only now and then (their sounds always).
    if (now - m_shown_at >= std::max(min_show_interval, m_show_cost))
        show_locked();
    else
        m_unshown = true;
    m_frame_time += std::chrono::steady_clock::now() - start;
    ++m_timed;
    bound_locked();
}

// Drops the event log or the recording once it is past its limit, and tells the pages. Each check
// first asks whether its log has already stopped, so each is announced once a session.
void Bench::bound_locked()
{
    bool dropped = false;
    if (!m_log.bad() && m_log.tellp() > max_kept_log) {
        m_log.str({});
        m_log.setstate(std::ios::badbit);  // writes nothing from here on
        dropped = true;
    }
    if (!m_session->recording_stopped() && m_session->recorded_bytes() > max_recording) {
        m_session->stop_recording();
        dropped = true;
    }
    if (!dropped) return;
    m_stale = true;
    m_broadcast.event("recording", {{"stopped", stopped_locked()}});
}

// The recording's reason comes first when both have stopped; null when both are still kept.
const char* Bench::stopped_locked()
{
    if (m_session->recording_stopped()) return recording_outgrown;
    return m_log.bad() ? log_outgrown : nullptr;
}

void Bench::show()
{
    std::lock_guard lock(m_mutex);
    show_locked();
}

void Bench::show_locked()
{
    // Only the windows some page shows are drawn: a list of every window
    // would cost the bench several times over for windows no one sees.
    auto start = std::chrono::steady_clock::now();
    const std::set<size_t> windows = m_broadcast.watched();
    m_broadcast.frame(state_locked(&windows));
    // The frame shown is /api/state's answer only while it draws every
    // window, as /api/state does.
    m_stale = windows.size() != m_config.windows.size();
    m_shown_at = std::chrono::steady_clock::now();
    m_show_cost = m_shown_at - start;
    m_unshown = false;
}

// Applies the steps that take no time until one needs a frame, and says whether a frame is to be
// flown. It halts before step `stop`, with false if it gets there with no frame owed. With an
// empty script it answers true, as the session flies on without one.
bool Bench::play_script(size_t stop)
{
    while (!m_script.empty() && m_script_index != stop) {
        host::Step& step = m_script.front();
        if (auto* f = std::get_if<host::FramesStep>(&step)) {
            // Counts down in the script's own copy, so m_playback stays whole for a restart. A
            // step of 3 frames answers true three times and is removed on the third; the count
            // must start at 1 or more.
            if (--f->frames == 0) next_step();
            return true;
        }
        if (auto* r = std::get_if<host::RampStep>(&step)) {
            ramp_frame(*r);
            return true;
        }
        if (auto* s = std::get_if<host::SetStep>(&step)) m_session->apply(*s);
        if (auto* c = std::get_if<host::ClickStep>(&step)) m_session->apply(*c);
        if (auto* m = std::get_if<host::MarkStep>(&step)) m_session->apply(*m);
        next_step();
    }
    return m_script_index != stop;
}

// Keeps m_script_index the number of the step at the front, which seek() compares with the marks.
// It destroys that step, so references into it must not be used afterwards.
void Bench::next_step()
{
    m_script.pop_front();
    ++m_script_index;
}

// Replaces the session, with a scenario or without one. The old session goes first, while the
// relay and log it writes to can still take its last events; both are then emptied. m_seeking is
// left as it is, because seek() restarts from here and must go on holding the clock.
void Bench::start_locked(std::optional<host::Scenario> s, const std::string& name)
{
    m_stale = true;
    m_session.reset();  // its end (gauges removed, modules unloaded) belongs to the session before
    m_relay.discard();
    m_log.str({});
    m_log.clear();
    host::LiveOptions live;
    live.module_dir = m_options.module_dir;
    live.sound_root = m_options.sound_root;
    live.placement = m_layout.placement();
    m_script.clear();
    m_script_index = 0;
    m_ramp_done = 0;
    m_marks.clear();
    m_playback_json = nullptr;
    if (s) {
        live.initial = s->initial;
        live.sound_library = s->sound_library;
        live.rate_hz = s->rate_hz;
        m_script.assign(s->steps.begin(), s->steps.end());
        m_marks = playback_marks(*s);
        m_playback_json = playback_json(*s, name);
    }
    m_playback = std::move(s);
    live.events = &m_log;
    live.listener = &m_relay;
    m_rate_hz = live.rate_hz;
    m_session = std::make_unique<host::LiveSession>(live);
    // Comes last, as it reads the new session and m_rate_hz.
    m_panel = panel_json();
}

// Sets the inputs for one frame of a ramp, in a straight line from their values at its first
// frame: 10 to 20 over 4 frames gives 12.5, 15, 17.5 and 20. m_ramp_done at zero means a ramp is
// about to begin, so it must be zero again when one ends.
void Bench::ramp_frame(host::RampStep& ramp)
{
    if (m_ramp_done == 0) {
        m_ramp_start = {};
        for (const auto& [id, target] : ramp.targets.tokens) m_ramp_start.tokens[id] = m_session->sim().token(id);
        for (const auto& [name, target] : ramp.targets.named) {
            // A name the simulator does not know yet starts from zero. The starts are stored in
            // the order of the targets, so the same index pairs them below.
            int32_t id = m_session->sim().find_named(name);
            m_ramp_start.named.emplace_back(name, id < 0 ? 0.0 : m_session->sim().named_value(id));
        }
    }
    int64_t k = ++m_ramp_done;
    auto at = [&](double from, double to) {
        // The target itself, not the sum, so that rounding cannot leave the ramp just beside it.
        if (k == ramp.frames) return to;
        return from + (to - from) * static_cast<double>(k) / static_cast<double>(ramp.frames);
    };
    host::Inputs now;
    for (const auto& [id, target] : ramp.targets.tokens) now.tokens[id] = at(m_ramp_start.tokens[id], target);
    for (size_t n = 0; n < ramp.targets.named.size(); ++n)
        now.named.emplace_back(ramp.targets.named[n].first,
                               at(m_ramp_start.named[n].second, ramp.targets.named[n].second));
    m_session->set(now);
    if (k == ramp.frames) {
        m_ramp_done = 0;
        next_step();
    }
}

json Bench::state_locked(const std::set<size_t>* windows)
{
    // Computed with night on: "dim" says what night lighting dims (not the
    // luminous elements while the panel's lights are on), and the page dims
    // it only when the user asks for night.
    json j = {{"frame", m_session->frame()}, {"paused", m_paused}, {"script", !m_script.empty()}, {"speed", m_speed}};
    if (const char* why = stopped_locked()) j["recording_stopped"] = why;
    if (m_feed) j["feed"] = m_feed->status();
    j["display"] = host::to_json(m_layout.draw(m_session->panel(),
                                               m_art,
                                               true,
                                               host::panel_lights_on(m_session->sim()),
                                               host::PanelLayout::Titles::none,
                                               double(m_session->frame()) / m_rate_hz,
                                               windows));
    json tokens = json::object();
    for (const TokenInput& t : token_inputs()) tokens[std::to_string(t.token)] = m_session->sim().token(t.token);
    j["tokens"] = std::move(tokens);
    json named = json::object();
    for (const auto& [name, value] : m_session->sim().named_variables()) named[name] = value;
    j["named"] = std::move(named);
    return j;
}

// Describes what stays the same through a session, and fills m_faces for face_png() on the way.
// Windows are stacked from the top down, and the drawn gauges are taken to come in the order of
// the windows, so `next` runs on from one window to the following one.
json Bench::panel_json()
{
    host::DisplayList list = m_layout.draw(m_session->panel(), m_art, false);
    for (const host::WindowFace& f : list.faces) m_faces[f.window] = f.module;
    json windows = json::array();
    json gauges = json::array();
    size_t next = 0;
    double top = 0;
    for (const host::PanelWindow& w : m_config.windows) {
        double width = 0, bottom = 0;
        for (size_t n = 0; n < w.gauges.size() && next < list.gauges.size(); ++n, ++next) {
            const host::GaugeDisplay& g = list.gauges[next];
            width = std::max(width, g.x + g.width * g.scale_x);
            // Gauges are placed in the whole panel, so the window's top is taken off: in a window
            // starting at 300, an unscaled gauge at 320 that is 100 high reaches down to 120. This
            // serves as the height only if the configuration gives none.
            bottom = std::max(bottom, g.y - top + g.height * g.scale_y);
            // The window is added after its gauges, so the size of the list so far is this
            // window's index.
            gauges.push_back(
                {{"gauge", g.gauge}, {"module", g.module}, {"window", windows.size()}, {"areas", areas(g.gauge)}});
        }
        double height = w.height ? *w.height : bottom;
        windows.push_back({{"section", w.section},
                           {"title", w.title},
                           {"top", top},
                           {"height", height},
                           {"width", w.width ? double(*w.width) : width}});
        top += height;
    }
    json out = {{"source", m_config.source},
                {"rate_hz", m_rate_hz},
                {"windows", std::move(windows)},
                {"gauges", std::move(gauges)},
                {"inputs", inputs_json(m_session->panel())},
                {"named_inputs", named_inputs_json()}};
    if (m_feed) out["feed"] = m_feed->description();
    return out;
}

// The gauge's clickable rectangles for the page; an empty list when the gauge is not found or has
// no mouse table. The table runs to its end marker, and the bound stops the walk if none comes. A
// side counts as clickable only with both its flag and a function to call.
json Bench::areas(const std::string& gauge)
{
    json out = json::array();
    const host::GaugeInstance* instance = m_session->panel().find(gauge);
    if (!instance || !instance->gauge->mouse_rect) return out;
    const MOUSERECT* rect = instance->gauge->mouse_rect;
    for (size_t n = 0; n < max_mouse_entries && rect[n].rect_type != MOUSE_RECT_EOL; ++n) {
        const MOUSERECT& r = rect[n];
        if (r.rect_type != MOUSE_RECT_CHILD) continue;
        const char* cursor = r.cursor == CURSOR_HAND        ? "pointer"
                             : r.cursor == CURSOR_UPARROW   ? "n-resize"
                             : r.cursor == CURSOR_DOWNARROW ? "s-resize"
                                                            : "default";
        out.push_back({{"x", r.relative_box.x},
                       {"y", r.relative_box.y},
                       {"w", r.relative_box.size_x},
                       {"h", r.relative_box.size_y},
                       {"cursor", cursor},
                       {"left", bool(r.mouse_flags & MOUSE_LEFTSINGLE) && r.mouse_function},
                       {"right", bool(r.mouse_flags & MOUSE_RIGHTSINGLE) && r.mouse_function},
                       {"repeat", bool(r.mouse_flags & MOUSE_REPEAT)},
                       {"help_id", r.help_id}});
    }
    return out;
}

}  // namespace tovrix::app
