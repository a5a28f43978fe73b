// The live bench's server. Sections: the session and its clock (Bench), the
// stream of frames and sounds to every open page (Broadcast), the routes,
// and serve() with its signal handling.
#include "bench/server.h"

#ifndef _WIN32
#include <arpa/inet.h>
#endif

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "report/aural_catalog.h"
#include "bench/inputs.h"
#include "bench/playback.h"
#include "bench/system.h"
#include "profile/flight_file.h"
#include "display/art.h"
#include "display/display_list.h"
#include "display/panel_config.h"
#include "display/snapshot.h"
#include "render/bitmap_png.h"
#include "bench/live_session.h"
#include "sim/runner.h"
#include "sim/scenario.h"

namespace tovrix::app {

namespace host = tovrix::host;
using nlohmann::json;

namespace {

constexpr size_t max_request_body = 64 * 1024;  // an input or click is a few dozen bytes
constexpr size_t max_scenario_body = 1 << 20;   // a scenario file dropped on the page
constexpr double min_speed = 0.25, max_speed = 16;
constexpr std::chrono::steady_clock::duration min_show_interval = std::chrono::milliseconds(16);  // 60 a second
constexpr auto keepalive = std::chrono::seconds(1);
constexpr size_t max_mouse_entries = 1024;  // as the panel routes clicks
// The event log kept for /api/log (about 26 MB an hour of live flying);
// past it the bench stops keeping it, and says so.
constexpr std::streamoff max_kept_log = 64 << 20;

// Every open page's queue of messages: sound calls and marks in order, and
// the latest frame only (a slow page skips frames, never a sound).
class Broadcast {
public:
    struct Client {
        std::deque<std::string> events;
        std::string frame;
    };

    std::shared_ptr<Client> join()
    {
        std::lock_guard lock(m_mutex);
        return m_clients.emplace_back(std::make_shared<Client>());
    }
    void leave(const std::shared_ptr<Client>& client)
    {
        std::lock_guard lock(m_mutex);
        m_clients.remove(client);
    }
    void event(const std::string& name, const json& data)
    {
        std::string message = "event: " + name + "\ndata: " + data.dump() + "\n\n";
        std::lock_guard lock(m_mutex);
        for (auto& c : m_clients) c->events.push_back(message);
        m_ready.notify_all();
    }
    void frame(const json& data)
    {
        std::string message = "event: frame\ndata: " + data.dump() + "\n\n";
        std::lock_guard lock(m_mutex);
        for (auto& c : m_clients) c->frame = message;
        m_ready.notify_all();
    }
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_ready.notify_all();
    }

    // What the client is to be sent next, waiting up to `keepalive` for it:
    // a comment line when nothing came; nullopt once the server stops.
    std::optional<std::string> next(Client& client)
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait_for(lock, keepalive, [&] { return m_closed || !client.events.empty() || !client.frame.empty(); });
        if (m_closed) return std::nullopt;
        std::string out;
        for (const std::string& e : client.events) out += e;
        out += client.frame;
        client.events.clear();
        client.frame.clear();
        return out.empty() ? ": idle\n\n" : out;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::list<std::shared_ptr<Client>> m_clients;
    bool m_closed = false;
};

// Keeps every sound call and mark as the event log records it, and tells
// the pages of them once the frame or click is done: the step itself only
// copies a few strings.
class SoundRelay : public host::EventListener {
public:
    explicit SoundRelay(Broadcast& broadcast) : m_broadcast(broadcast) {}
    void sound(const host::SoundCall& call) override
    {
        m_pending.push_back({call.kind,
                             call.frame,
                             call.file,
                             call.id,
                             call.loop,
                             call.refused ? std::optional<std::string>(call.refused) : std::nullopt,
                             {}});
    }
    void mark(int64_t frame, const std::string& label) override
    {
        m_pending.push_back({host::SoundCall::Kind::play, frame, {}, {}, 0, {}, label});
    }
    // `skipped`: flown by a seek, for the log and the loops, not to be
    // played as one-shots; its idle calls (the repeated play of a playing
    // loop, the stop of a silent identifier: most calls) are not sent.
    void flush(bool skipped = false)
    {
        static constexpr const char* kinds[] = {"play", "stop", "terminate"};
        for (const Pending& p : m_pending) {
            bool idle = false;
            if (!p.mark && p.kind == host::SoundCall::Kind::play && p.loop && !p.refused)
                idle = !m_loops.insert(p.id).second;
            else if (!p.mark && p.kind == host::SoundCall::Kind::stop)
                idle = m_loops.erase(p.id) == 0;
            else if (!p.mark && p.kind == host::SoundCall::Kind::terminate)
                m_loops.clear();
            if (idle && skipped) continue;
            if (p.mark) {
                json j = {{"frame", p.frame}, {"label", *p.mark}};
                if (skipped) j["skipped"] = true;
                m_broadcast.event("mark", j);
                continue;
            }
            json j = {{"kind", kinds[static_cast<int>(p.kind)]}, {"frame", p.frame}};
            if (p.kind == host::SoundCall::Kind::play) {
                AuralSound sound = aural_sound(p.file);
                j["file"] = p.file;
                j["loop"] = p.loop;
                j["name"] = sound.name;
                j["heard"] = sound.heard;
                j["cause"] = sound.cause;
                if (p.refused) j["refused"] = *p.refused;
            }
            if (p.kind != host::SoundCall::Kind::terminate) j["id"] = p.id;
            if (skipped) j["skipped"] = true;
            m_broadcast.event("sound", j);
        }
        m_pending.clear();
    }
    // A new session: nothing plays.
    void discard()
    {
        m_pending.clear();
        m_loops.clear();
    }

private:
    struct Pending {
        host::SoundCall::Kind kind;
        int64_t frame;
        std::string file, id;
        int32_t loop;
        std::optional<std::string> refused;
        std::optional<std::string> mark;  // a mark, not a sound call
    };
    Broadcast& m_broadcast;
    std::vector<Pending> m_pending;
    std::set<std::string> m_loops;  // the identifiers of the loops sounding
};

// A step of the page's, checked by the scenario parser as a file's would be.
host::Step parse_step(const char* kind, const std::string& body)
{
    json value = json::parse(body, nullptr, false);
    if (value.is_discarded()) throw host::ScenarioError("request: not valid JSON");
    json file = {{"steps", json::array({json{{kind, std::move(value)}}})}};
    host::Scenario s = host::parse_scenario(file.dump(), "request");
    return s.steps.front();
}

// The session, its panel layout and art, and the clock that flies it; one
// lock for all of them.
class Bench {
public:
    Bench(const ServeOptions& options, Broadcast& broadcast)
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

    // A scenario the bench can play: the panel file places the gauges.
    static host::Scenario checked(host::Scenario s)
    {
        for (const host::Step& step : s.steps)
            if (std::holds_alternative<host::PlaceStep>(step) || std::holds_alternative<host::RemoveStep>(step))
                throw host::ScenarioError(s.source +
                                          ": the bench keeps the panel's gauges placed: no place or remove steps");
        return s;
    }

    // Plays the scenario from its start in a fresh session (the panel's
    // gauges placed anew), or with none, a fresh session of its own.
    void play(std::optional<host::Scenario> scenario, const std::string& name)
    {
        std::lock_guard lock(m_mutex);
        start_locked(std::move(scenario), name);
        m_paused = false;
        m_broadcast.event("session", {{"playback", m_playback_json}});
        show_locked();
        m_hurry = true;
        m_clock.notify_one();
    }

    void speed(double speed)
    {
        std::lock_guard lock(m_mutex);
        m_speed = speed;
        m_hurry = true;
        m_clock.notify_one();
    }

    // Flies to the scenario's mark (from its start again when it is behind),
    // as fast as the session goes, and applies it; the frames flown on the
    // way send their sounds as skipped. False for no such mark.
    bool seek(size_t index)
    {
        std::lock_guard lock(m_mutex);
        if (!m_playback || index >= m_marks.size()) return false;
        const PlaybackMark mark = m_marks[index];  // a restart makes the marks anew
        if (m_script_index > mark.step) {
            host::Scenario again = *m_playback;
            std::string name = m_playback_json["name"];
            start_locked(std::move(again), name);
            m_broadcast.event("session", {{"playback", m_playback_json}});
        }
        while (m_script_index < mark.step && !m_script.empty()) {
            if (play_script(mark.step)) m_session->run_frame();
            m_relay.flush(true);
        }
        if (m_script_index == mark.step && !m_script.empty()) {
            m_session->mark(std::get<host::MarkStep>(m_script.front()).label);
            m_script.pop_front();
            ++m_script_index;
            m_relay.flush();
        }
        show_locked();
        return true;
    }

    json playback()
    {
        std::lock_guard lock(m_mutex);
        return m_playback_json;
    }

    // Flies frames at the session's rate until stopped.
    void fly(const std::atomic<bool>& stopping)
    {
        using clock = std::chrono::steady_clock;
        std::unique_lock lock(m_mutex);
        auto next = clock::now();
        while (!stopping) {
            auto period =
                std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / (m_rate_hz * m_speed)));
            if (!m_paused) frame_locked();
            m_hurry = false;
            next += period;
            if (clock::now() > next + 10 * period) next = clock::now();  // far behind: start afresh
            if (m_unshown && (m_paused || next - clock::now() > m_show_cost)) show_locked();
            // A click is answered by a frame at once (not up to a period
            // later); the clock goes on from there.
            if (m_clock.wait_until(lock, next, [&] { return m_hurry || stopping; })) next = clock::now();
        }
    }

    void step()
    {
        std::lock_guard lock(m_mutex);
        frame_locked();
        if (m_unshown) show_locked();
    }
    void pause(bool paused)
    {
        std::lock_guard lock(m_mutex);
        m_paused = paused;
        m_broadcast.event("paused", {{"paused", paused}});
    }
    void set(const host::Inputs& inputs)
    {
        std::lock_guard lock(m_mutex);
        m_session->set(inputs);
    }
    bool click(const host::ClickStep& c)
    {
        std::lock_guard lock(m_mutex);
        bool placed = true;
        for (int64_t n = 0; n < c.repeat && placed; ++n)
            placed = m_session->click(c.gauge, c.x, c.y, c.right ? host::MouseButton::right : host::MouseButton::left);
        m_relay.flush();
        m_hurry = true;
        m_clock.notify_one();
        return placed;
    }
    void mark(const std::string& label)
    {
        std::lock_guard lock(m_mutex);
        m_session->mark(label);
        m_relay.flush();
    }

    json panel()
    {
        std::lock_guard lock(m_mutex);
        return m_panel;
    }
    json state()
    {
        std::lock_guard lock(m_mutex);
        return state_locked();
    }
    // Nullopt once the session outgrew the kept log.
    std::optional<std::string> log()
    {
        std::lock_guard lock(m_mutex);
        if (m_log.bad()) return std::nullopt;
        return m_log.str();
    }
    std::optional<std::string> recording()
    {
        std::lock_guard lock(m_mutex);
        if (m_log.bad()) return std::nullopt;
        return host::write_scenario(m_session->recording());
    }
    // What a frame costs: the session's own step, and all the bench does
    // for a frame (the step, the display list and the message).
    json stats()
    {
        std::lock_guard lock(m_mutex);
        auto mean = [&](std::chrono::nanoseconds total) {
            return m_timed ? std::chrono::duration<double, std::micro>(total).count() / double(m_timed) : 0.0;
        };
        return {{"frames", m_timed}, {"step_us", mean(m_step_time)}, {"frame_us", mean(m_frame_time)}};
    }
    // The bitmap as PNG; nullopt when the module has no such bitmap.
    std::optional<std::string> bitmap_png(const std::string& module, int32_t id, render::BlackKey key)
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

    // A window's background bitmap as PNG, pure black see-through.
    std::optional<std::string> face_png(size_t window)
    {
        std::string module;
        {
            std::lock_guard lock(m_mutex);
            auto face = m_faces.find(window);
            if (face == m_faces.end()) return std::nullopt;
            module = face->second;
        }
        return bitmap_png(module, 0, render::BlackKey::see_through);
    }

private:
    void frame_locked()
    {
        auto start = std::chrono::steady_clock::now();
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
        if (m_log.tellp() > max_kept_log) {
            m_log.str({});
            m_log.setstate(std::ios::badbit);  // writes nothing from here on
        }
    }

    // Sends the latest frame to the pages.
    void show_locked()
    {
        auto start = std::chrono::steady_clock::now();
        m_broadcast.frame(state_locked());
        m_shown_at = std::chrono::steady_clock::now();
        m_show_cost = m_shown_at - start;
        m_unshown = false;
    }

    // The scenario's next frame: its steps up to and including one frame,
    // stopping short of step `stop` (false then: no frame is due).
    bool play_script(size_t stop = SIZE_MAX)
    {
        while (!m_script.empty() && m_script_index != stop) {
            host::Step& step = m_script.front();
            if (auto* f = std::get_if<host::FramesStep>(&step)) {
                if (--f->frames == 0) next_step();
                return true;
            }
            if (auto* r = std::get_if<host::RampStep>(&step)) {
                ramp_frame(*r);
                return true;
            }
            if (auto* s = std::get_if<host::SetStep>(&step)) m_session->set(s->inputs);
            if (auto* c = std::get_if<host::ClickStep>(&step))
                for (int64_t n = 0; n < c->repeat; ++n)
                    m_session->click(
                        c->gauge, c->x, c->y, c->right ? host::MouseButton::right : host::MouseButton::left);
            if (auto* m = std::get_if<host::MarkStep>(&step)) m_session->mark(m->label);
            next_step();
        }
        return m_script_index != stop;
    }
    void next_step()
    {
        m_script.pop_front();
        ++m_script_index;
    }

    // A fresh session from the scenario's initial inputs (or none), its
    // steps to be flown; the event log and recording begin anew.
    void start_locked(std::optional<host::Scenario> s, const std::string& name)
    {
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
        m_panel = panel_json();
    }

    // One frame of a ramp, as the runner computes it, kept as a set step.
    void ramp_frame(host::RampStep& ramp)
    {
        if (m_ramp_done == 0) {
            m_ramp_start = {};
            for (const auto& [id, target] : ramp.targets.tokens) m_ramp_start.tokens[id] = m_session->sim().token(id);
            for (const auto& [name, target] : ramp.targets.named) {
                int32_t id = m_session->sim().find_named(name);
                m_ramp_start.named.emplace_back(name, id < 0 ? 0.0 : m_session->sim().named_value(id));
            }
        }
        int64_t k = ++m_ramp_done;
        auto at = [&](double from, double to) {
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

    json state_locked()
    {
        // Computed with night on: "dim" says what night lighting dims, and
        // the page dims it only when the user asks for night.
        json j = {
            {"frame", m_session->frame()}, {"paused", m_paused}, {"script", !m_script.empty()}, {"speed", m_speed}};
        j["display"] = host::to_json(m_layout.draw(m_session->panel(), m_art, true));
        json tokens = json::object();
        for (const TokenInput& t : token_inputs()) tokens[std::to_string(t.token)] = m_session->sim().token(t.token);
        j["tokens"] = std::move(tokens);
        json named = json::object();
        for (const auto& [name, value] : m_session->sim().named_variables()) named[name] = value;
        j["named"] = std::move(named);
        return j;
    }

    // The panel file's windows, each gauge's place in them and its click areas.
    json panel_json()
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
                bottom = std::max(bottom, g.y - top + g.height * g.scale_y);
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
        return {{"source", m_config.source},
                {"rate_hz", m_rate_hz},
                {"windows", std::move(windows)},
                {"gauges", std::move(gauges)},
                {"inputs", inputs_json(m_session->panel())},
                {"named_inputs", named_inputs_json()}};
    }

    json areas(const std::string& gauge)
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
    json m_playback_json;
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
    json m_panel;
    std::map<std::tuple<std::string, int32_t, render::BlackKey>, std::string> m_pngs;
    std::map<size_t, std::string> m_faces;  // window to its background bitmap's module
};

void error(httplib::Response& res, int status, const std::string& what)
{
    res.status = status;
    res.set_content(json{{"error", what}}.dump() + "\n", "application/json");
}

// Requests must name this server by a loopback name when it listens on
// loopback, so that no other site's page can reach it through a name of its own.
bool host_header_ok(const httplib::Request& req, bool loopback_only)
{
    if (!loopback_only) return true;
    std::string h = req.get_header_value("Host");
    std::string name = h.starts_with("[") ? h.substr(0, h.find(']') + 1) : h.substr(0, h.find(':'));
    return name == "127.0.0.1" || name == "localhost" || name == "[::1]";
}

// Scenario playback: the bundled scenarios, a scenario to play (bundled
// or the text of a file dropped on the page), its speed, a seek to a mark;
// and the gallery's reference of every gauge.
void playback_routes(httplib::Server& svr, Bench& bench, const ServeOptions& options)
{
    std::filesystem::path scenarios = options.share_dir / "scenarios";
    svr.Get("/api/scenarios", [scenarios](const httplib::Request&, httplib::Response& res) {
        res.set_content(json(bundled_scenarios(scenarios)).dump(), "application/json");
    });
    svr.Get("/api/playback", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(bench.playback().dump(), "application/json");
    });
    svr.Post("/api/play", [&, scenarios](const httplib::Request& req, httplib::Response& res) {
        json body = json::parse(req.body, nullptr, false);
        try {
            if (body.is_object() && body.contains("scenario") && body["scenario"].is_null()) {
                bench.play(std::nullopt, "");
            } else if (body.is_object() && body.contains("scenario") && body["scenario"].is_string()) {
                std::string name = body["scenario"];
                auto bundled = bundled_scenarios(scenarios);
                if (std::find(bundled.begin(), bundled.end(), name) == bundled.end())
                    return error(res, 404, "no bundled scenario \"" + name + "\"");
                bench.play(Bench::checked(load_flight(scenarios / name)), name);
            } else if (body.is_object() && body.contains("text") && body["text"].is_string()) {
                std::string name = body.value("name", "dropped.json");
                bench.play(Bench::checked(parse_flight(body["text"], name)), name);
            } else {
                return error(
                    res, 400, "request: {\"scenario\": NAME|null} or {\"name\": NAME, \"text\": SCENARIO} expected");
            }
        } catch (const host::InputError& e) {
            return error(res, 400, e.what());
        }
        res.set_content(bench.playback().dump(), "application/json");
    });
    svr.Post("/api/speed", [&](const httplib::Request& req, httplib::Response& res) {
        json body = json::parse(req.body, nullptr, false);
        if (!body.is_object() || !body.contains("speed") || !body["speed"].is_number() ||
            !(body["speed"].get<double>() >= min_speed && body["speed"].get<double>() <= max_speed))
            return error(res, 400, "request: {\"speed\": 0.25 to 16} expected");
        bench.speed(body["speed"].get<double>());
        res.set_content("{}\n", "application/json");
    });
    svr.Post("/api/seek", [&](const httplib::Request& req, httplib::Response& res) {
        json body = json::parse(req.body, nullptr, false);
        if (!body.is_object() || !body.contains("mark") || !body["mark"].is_number_unsigned())
            return error(res, 400, "request: {\"mark\": INDEX} expected");
        if (!bench.seek(body["mark"].get<size_t>())) return error(res, 404, "no such mark in the scenario played");
        res.set_content("{}\n", "application/json");
    });
    std::filesystem::path reference = options.share_dir / "gauges.json";
    svr.Get("/api/gauges", [reference](const httplib::Request&, httplib::Response& res) {
        std::ifstream in(reference, std::ios::binary);
        if (!in) return error(res, 404, reference.string() + ": the gauge reference was not built");
        std::ostringstream text;
        text << in.rdbuf();
        res.set_content(text.str(), "application/json");
    });
}

void routes(httplib::Server& svr, Bench& bench, Broadcast& broadcast, const ServeOptions& options)
{
    bool loopback_only = is_loopback(options.host);
    svr.set_pre_routing_handler([loopback_only](const httplib::Request& req, httplib::Response& res) {
        if (!host_header_ok(req, loopback_only)) {
            error(res, 403, "unknown host name");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Only a scenario to play may be larger than an action's body.
        if (req.path != "/api/play" && req.get_header_value<uint64_t>("Content-Length") > max_request_body) {
            error(res, 413, "request: the body is too large");
            return httplib::Server::HandlerResponse::Handled;
        }
        // The library refuses ".." parts between slashes only; on Windows a
        // backslash parts folders too, and a colon names a drive or stream.
        // No path of ours has either.
        if (req.path.find_first_of("\\:") != std::string::npos) {
            error(res, 404, "not found");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    svr.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) error(res, res.status, res.status == 404 ? "not found" : "bad request");
    });
    svr.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            error(res, 500, x.what());
        } catch (...) {
            error(res, 500, "internal error");
        }
    });

    svr.Get("/api/panel", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(bench.panel().dump(), "application/json");
    });
    svr.Get("/api/state", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(bench.state().dump(), "application/json");
    });
    const std::string outgrown =
        "this session outgrew the event log the bench keeps (64 MiB): restart the bench to record";
    svr.Get("/api/log", [&, outgrown](const httplib::Request&, httplib::Response& res) {
        auto log = bench.log();
        if (!log) return error(res, 409, outgrown);
        res.set_content(*log, "application/jsonl");
    });
    svr.Get("/api/recording", [&, outgrown](const httplib::Request&, httplib::Response& res) {
        auto recording = bench.recording();
        if (!recording) return error(res, 409, outgrown);
        res.set_header("Content-Disposition", "attachment; filename=\"bench.json\"");
        res.set_content(*recording, "application/json");
    });
    svr.Get("/api/stats", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(bench.stats().dump(), "application/json");
    });
    svr.Get(R"(/api/bitmap/(TOVRIX|TOVRIX_PNLFLD)/(\d{1,6})\.png)",
            [&](const httplib::Request& req, httplib::Response& res) {
                auto key =
                    req.get_param_value("key") == "black" ? render::BlackKey::see_through : render::BlackKey::opaque;
                auto png = bench.bitmap_png(req.matches[1], std::stoi(req.matches[2]), key);
                if (!png) return error(res, 404, "no such bitmap");
                res.set_header("Cache-Control", "max-age=3600");
                res.set_content(*png, "image/png");
            });
    svr.Get(R"(/api/face/(\d{1,4})\.png)", [&](const httplib::Request& req, httplib::Response& res) {
        auto png = bench.face_png(std::stoul(req.matches[1]));
        if (!png) return error(res, 404, "that window has no background bitmap");
        res.set_header("Cache-Control", "max-age=3600");
        res.set_content(*png, "image/png");
    });
    svr.Get("/api/events", [&](const httplib::Request&, httplib::Response& res) {
        auto client = broadcast.join();
        res.set_header("Cache-Control", "no-store");
        res.set_chunked_content_provider(
            "text/event-stream",
            [&broadcast, client](size_t, httplib::DataSink& sink) {
                auto out = broadcast.next(*client);
                if (!out) {
                    sink.done();
                    return true;
                }
                return sink.write(out->data(), out->size());
            },
            [&broadcast, client](bool) { broadcast.leave(client); });
    });

    // The page's actions: the body is what a scenario step of that kind holds.
    auto action = [&](const char* kind, auto&& apply) {
        svr.Post(std::string("/api/") + kind, [&, kind, apply](const httplib::Request& req, httplib::Response& res) {
            try {
                if (!apply(parse_step(kind, req.body))) return error(res, 404, "that gauge is not placed");
                res.set_content("{}\n", "application/json");
            } catch (const host::ScenarioError& e) {
                error(res, 400, e.what());
            }
        });
    };
    action("set", [&](const host::Step& s) {
        bench.set(std::get<host::SetStep>(s).inputs);
        return true;
    });
    action("click", [&](const host::Step& s) { return bench.click(std::get<host::ClickStep>(s)); });
    action("mark", [&](const host::Step& s) {
        bench.mark(std::get<host::MarkStep>(s).label);
        return true;
    });
    svr.Post("/api/pause", [&](const httplib::Request& req, httplib::Response& res) {
        json body = json::parse(req.body, nullptr, false);
        if (!body.is_object() || !body.contains("paused") || !body["paused"].is_boolean())
            return error(res, 400, "request: {\"paused\": true|false} expected");
        bench.pause(body["paused"].get<bool>());
        res.set_content("{}\n", "application/json");
    });
    svr.Post("/api/step", [&](const httplib::Request&, httplib::Response& res) {
        bench.step();
        res.set_content("{}\n", "application/json");
    });
    playback_routes(svr, bench, options);

    // The page, and the sounds it plays. The library refuses any path with
    // a ".." part and anything outside these folders.
    svr.set_mount_point("/", (options.share_dir / "web").string());
    svr.set_mount_point("/sound", (options.sound_root / "sound").string());
    svr.set_file_extension_and_mimetype_mapping("mjs", "text/javascript");
}

}  // namespace

bool is_loopback(const std::string& host)
{
    if (host == "localhost" || host == "::1") return true;
    in_addr a{};
    return inet_pton(AF_INET, host.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

int serve(const ServeOptions& options, std::ostream& out, std::ostream& err)
{
    if (!std::filesystem::is_regular_file(options.share_dir / "web" / "index.html"))
        throw std::runtime_error((options.share_dir / "web").string() + ": the bench's page is not there");

    // The user's request to stop goes to a thread of its own, so the server stops cleanly.
    StopRequests stop_requests;

    Broadcast broadcast;
    Bench bench(options, broadcast);
    httplib::Server svr;
    svr.set_payload_max_length(max_scenario_body);
    svr.set_read_timeout(5);
    svr.set_write_timeout(5);
    svr.new_task_queue = [] { return new httplib::ThreadPool(16); };
    routes(svr, bench, broadcast, options);

    if (!is_loopback(options.host))
        err << "tovrix: warning: serving on " << options.host
            << ", not on loopback: anyone who can reach this address can fly the panel\n";
    int port = options.port;
    if (port == 0)
        port = svr.bind_to_any_port(options.host);
    else if (!svr.bind_to_port(options.host, port))
        port = -1;
    if (port < 0) throw std::runtime_error(options.host + ":" + std::to_string(options.port) + ": cannot listen there");

    std::string shown = options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
    std::string url = "http://" + shown + ":" + std::to_string(port) + "/";
    out << "tovrix: serving the bench at " << url << std::endl;

    std::atomic<bool> stopping = false;
    std::thread clock([&] { bench.fly(stopping); });
    std::thread waiter([&] {
        stop_requests.wait();
        stopping = true;
        broadcast.close();
        svr.stop();
    });
    if (options.open) open_in_browser(url, err);
    bool listened = svr.listen_after_bind();
    if (!stopping) stop_requests.stop();  // the server failed on its own: let the waiter go
    waiter.join();
    clock.join();
    if (!listened && !stopping) throw std::runtime_error(url + ": the server stopped");
    return 0;
}

}  // namespace tovrix::app
