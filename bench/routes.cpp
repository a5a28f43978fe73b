#include "bench/routes.h"

#include <algorithm>
#include <set>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "bench/feed.h"
#include "bench/playback.h"
#include "bench/request_checks.h"
#include "bench/static_files.h"
#include "bench/step_request.h"
#include "profile/flight_file.h"

namespace tovrix::app {

namespace host = tovrix::host;
using nlohmann::json;

namespace {

constexpr size_t max_request_body = 64 * 1024;  // an input or click is a few dozen bytes
constexpr size_t max_scenario_body = 1 << 20;   // a scenario file dropped on the page
constexpr int max_body_nesting = 8;             // a step's body is two deep
constexpr int max_scenario_nesting = 64;        // a scenario file or flight profile, a few deep
const std::string token_cookie = "tovrix_token";

// Requests must name this server by a loopback name (or the address it
// listens on) when it listens on loopback, so that no other site's page can
// reach it through a name of its own.
bool host_header_ok(const httplib::Request& req, const ServeOptions& options)
{
    if (!is_loopback(options.host)) return true;
    std::string h = req.get_header_value("Host");
    std::string name = h.starts_with("[") ? h.substr(0, h.find(']') + 1) : h.substr(0, h.find(':'));
    return name == "127.0.0.1" || name == "localhost" || name == "[::1]" || name == options.host ||
           name == "[" + options.host + "]";
}

// Off loopback every request carries the access token: in the address
// (the one printed; the answer keeps it in a cookie) or in that cookie.
bool token_ok(const httplib::Request& req, httplib::Response& res, const std::string& token)
{
    if (token.empty()) return true;
    if (req.has_param("token") && same_token(req.get_param_value("token"), token)) {
        res.set_header("Set-Cookie", token_cookie + "=" + token + "; Path=/; HttpOnly; SameSite=Strict");
        return true;
    }
    auto cookie = cookie_value(req.get_header_value("Cookie"), token_cookie);
    return cookie && same_token(*cookie, token);
}

// What every request passes before its route, and the answers for none
// and for a route that failed.
void guards(httplib::Server& svr, const ServeOptions& options)
{
    svr.set_pre_routing_handler([options](const httplib::Request& req, httplib::Response& res) {
        if (!host_header_ok(req, options)) {
            error(res, 403, "unknown host name");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (!token_ok(req, res, options.access_token)) {
            error(res, 403, "the bench's access token is missing or wrong: open the address tovrix serve printed");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Another site's page may send a simple request anywhere: every
        // write comes from the bench's own page, as JSON (which no other
        // page can send without a preflight the bench never answers).
        if (req.method != "GET" && req.method != "HEAD") {
            if (!own_origin(req.get_header_value("Origin"), req.get_header_value("Host"))) {
                error(res, 403, "request: from another site's page");
                return httplib::Server::HandlerResponse::Handled;
            }
            if (!json_content(req.get_header_value("Content-Type"))) {
                error(res, 415, "request: the body must be application/json");
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        if (options.feed)
            if (const char* why = refused_in_feed_mode(req.method, req.path)) {
                error(res, 409, why);
                return httplib::Server::HandlerResponse::Handled;
            }
        // Only a scenario to play may be larger than an action's body.
        if (req.get_header_value<uint64_t>("Content-Length") >
            (req.path == "/api/play" ? max_scenario_body : max_request_body)) {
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
}

// A write: its body read up to `limit` bytes (413 past it, however it is
// sent), and refused when nested deeper than any body of the bench's
// before anything parses it.
void post(httplib::Server& svr,
          const std::string& path,
          size_t limit,
          std::function<void(const std::string&, httplib::Response&)> handler)
{
    svr.Post(path,
             [limit, handler](const httplib::Request&, httplib::Response& res, const httplib::ContentReader& read) {
                 std::string body;
                 bool over = false;
                 bool whole = read([&](const char* data, size_t n) {
                     over = body.size() + n > limit;
                     if (!over) body.append(data, n);
                     return !over;
                 });
                 if (over) {
                     res.set_header("Connection", "close");
                     return error(res, 413, "request: the body is too large");
                 }
                 if (!whole) return error(res, 400, "request: the body was cut short");
                 if (!nesting_within(body, max_body_nesting))
                     return error(res, 400, "request: nested more than " + std::to_string(max_body_nesting) + " deep");
                 handler(body, res);
             });
}

// The panel, the latest frame, and what the session kept: its event log,
// its recording, its cost.
void state_routes(httplib::Server& svr, Bench& bench)
{
    svr.Get("/api/panel", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(bench.panel().dump(), "application/json");
    });
    svr.Get("/api/state", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(bench.state_text(), "application/json");
    });
    svr.Get("/api/log", [&](const httplib::Request&, httplib::Response& res) {
        auto log = bench.log();
        if (!log) return error(res, 409, log_outgrown);
        res.set_content(*log, "application/jsonl");
    });
    svr.Get("/api/recording", [&](const httplib::Request&, httplib::Response& res) {
        auto recording = bench.recording();
        if (!recording) return error(res, 409, recording_outgrown);
        json playing = bench.playback();
        std::string name = playing.is_object() ? playing.value("name", "") : "";
        res.set_header("Content-Disposition",
                       "attachment; filename=\"" + recording_name(name, std::time(nullptr)) + "\"");
        res.set_content(*recording, "application/json");
    });
    svr.Get("/api/stats", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(bench.stats().dump(), "application/json");
    });
}

// The modules' bitmaps and the windows' faces, as PNG.
void bitmap_routes(httplib::Server& svr, Bench& bench)
{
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
}

// Frames, sounds and marks as server-sent events, for as long as the page
// stays, and a full frame again for a stream that asks.
void stream_route(httplib::Server& svr, Bench& bench, Broadcast& broadcast)
{
    // ?windows=0,3: the panel windows the stream's pages show (the main
    // window when it names none); /api/watch changes them.
    svr.Get("/api/events", [&](const httplib::Request& req, httplib::Response& res) {
        auto windows = req.has_param("windows") ? window_list(req.get_param_value("windows"), bench.window_count())
                                                : std::set<size_t>{0};
        if (!windows)
            return error(res,
                         400,
                         "request: windows: the panel's window numbers (0 to " +
                             std::to_string(bench.window_count() - 1) + ") apart by commas expected");
        const std::set<size_t> watched = broadcast.watched();
        const bool drawn = std::includes(watched.begin(), watched.end(), windows->begin(), windows->end());
        auto client = broadcast.join(std::move(*windows));
        // A window no stream showed: a frame drawn for it now, not at the
        // next frame flown (none while paused).
        if (!drawn) bench.show();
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
    post(svr, "/api/watch", max_request_body, [&](const std::string& text, httplib::Response& res) {
        json body = json::parse(text, nullptr, false);
        std::optional<std::set<size_t>> windows;
        if (body.is_object() && body.contains("stream") && body["stream"].is_number_unsigned() &&
            body.contains("windows") && body["windows"].is_array()) {
            windows.emplace();
            for (const json& w : body["windows"]) {
                if (!w.is_number_unsigned() || w.get<size_t>() >= bench.window_count()) {
                    windows.reset();
                    break;
                }
                windows->insert(w.get<size_t>());
            }
        }
        if (!windows)
            return error(res,
                         400,
                         "request: {\"stream\": ID, \"windows\": [numbers of the panel's windows, 0 to " +
                             std::to_string(bench.window_count() - 1) + "]} expected");
        if (!broadcast.watch(body["stream"].get<uint64_t>(), std::move(*windows)))
            return error(res, 404, "no such stream");
        bench.show();
        res.set_content("{}\n", "application/json");
    });
    // A page that missed a frame message of its stream asks for a full one.
    post(svr, "/api/resync", max_request_body, [&](const std::string& text, httplib::Response& res) {
        json body = json::parse(text, nullptr, false);
        if (!body.is_object() || !body.contains("stream") || !body["stream"].is_number_unsigned())
            return error(res, 400, "request: {\"stream\": NUMBER} expected");
        if (!broadcast.resync(body["stream"].get<uint64_t>())) return error(res, 404, "no such stream");
        res.set_content("{}\n", "application/json");
    });
}

// The page's actions: an input set, a click, a mark, the clock paused or
// stepped.
void action_routes(httplib::Server& svr, Bench& bench)
{
    // The body is what a scenario step of that kind holds.
    for (const char* kind : {"set", "click", "mark"})
        post(svr,
             std::string("/api/") + kind,
             max_request_body,
             [&bench, kind](const std::string& body, httplib::Response& res) {
                 try {
                     if (!bench.act(request_step(kind, body))) return error(res, 404, "that gauge is not placed");
                     res.set_content("{}\n", "application/json");
                 } catch (const host::ScenarioError& e) {
                     error(res, 400, e.what());
                 }
             });
    post(svr, "/api/pause", max_request_body, [&](const std::string& text, httplib::Response& res) {
        json body = json::parse(text, nullptr, false);
        if (!body.is_object() || !body.contains("paused") || !body["paused"].is_boolean())
            return error(res, 400, "request: {\"paused\": true|false} expected");
        bench.pause(body["paused"].get<bool>());
        res.set_content("{}\n", "application/json");
    });
    post(svr, "/api/step", max_request_body, [&](const std::string&, httplib::Response& res) {
        bench.step();
        res.set_content("{}\n", "application/json");
    });
}

// /api/play: a bundled scenario by name, the text of a file dropped on the
// page, or null for a session of the bench's own.
void play(Bench& bench, const std::filesystem::path& scenarios, const std::string& text, httplib::Response& res)
{
    json body = json::parse(text, nullptr, false);
    try {
        if (body.is_object() && body.contains("scenario") && body["scenario"].is_null()) {
            bench.play(std::nullopt, "");
        } else if (body.is_object() && body.contains("scenario") && body["scenario"].is_string()) {
            std::string name = body["scenario"];
            auto bundled = bundled_scenarios(scenarios);
            if (std::find(bundled.begin(), bundled.end(), name) == bundled.end())
                return error(res, 404, "no bundled scenario \"" + name + "\"");
            bench.play(Bench::checked(load_flight(scenarios / name)), name);
        } else if (body.is_object() && body.contains("text") && body["text"].is_string() &&
                   (!body.contains("name") || body["name"].is_string())) {
            std::string name = body.value("name", "dropped.json");
            const std::string& scenario = body["text"].get_ref<const std::string&>();
            if (!nesting_within(scenario, max_scenario_nesting))
                return error(res, 400, name + ": nested more than " + std::to_string(max_scenario_nesting) + " deep");
            bench.play(Bench::checked(parse_flight(scenario, name)), name);
        } else {
            return error(
                res, 400, "request: {\"scenario\": NAME|null} or {\"name\": NAME, \"text\": SCENARIO} expected");
        }
    } catch (const host::InputError& e) {
        return error(res, 400, e.what());
    }
    res.set_content(bench.playback().dump(), "application/json");
}

// Scenario playback: the bundled scenarios, a scenario to play, its speed,
// a seek to a mark.
void playback_routes(httplib::Server& svr, Bench& bench, const ServeOptions& options)
{
    std::filesystem::path scenarios = options.share_dir / "scenarios";
    svr.Get("/api/scenarios", [scenarios](const httplib::Request&, httplib::Response& res) {
        res.set_content(json(bundled_scenarios(scenarios)).dump(), "application/json");
    });
    svr.Get("/api/playback", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(bench.playback().dump(), "application/json");
    });
    post(svr, "/api/play", max_scenario_body, [&, scenarios](const std::string& body, httplib::Response& res) {
        play(bench, scenarios, body, res);
    });
    post(svr, "/api/speed", max_request_body, [&](const std::string& text, httplib::Response& res) {
        json body = json::parse(text, nullptr, false);
        std::optional<double> speed;
        if (body.is_object() && body.contains("speed") && body["speed"].is_number())
            speed = offered_speed(body["speed"].get<double>());
        if (!speed) return error(res, 400, "request: {\"speed\": 0.25, 0.5, 1, 2, 4, 8 or 16} expected");
        bench.speed(*speed);
        res.set_content("{}\n", "application/json");
    });
    post(svr, "/api/seek", max_request_body, [&](const std::string& text, httplib::Response& res) {
        json body = json::parse(text, nullptr, false);
        if (!body.is_object() || !body.contains("mark") || !body["mark"].is_number_unsigned())
            return error(res, 400, "request: {\"mark\": INDEX} expected");
        if (!bench.seek(body["mark"].get<size_t>())) return error(res, 404, "no such mark in the scenario played");
        res.set_content("{}\n", "application/json");
    });
}

}  // namespace

void error(httplib::Response& res, int status, const std::string& what)
{
    res.status = status;
    res.set_content(json{{"error", what}}.dump() + "\n", "application/json");
}

void routes(httplib::Server& svr, Bench& bench, Broadcast& broadcast, const ServeOptions& options)
{
    guards(svr, options);
    state_routes(svr, bench);
    bitmap_routes(svr, bench);
    stream_route(svr, bench, broadcast);
    action_routes(svr, bench);
    playback_routes(svr, bench, options);
    static_routes(svr, options);
}

}  // namespace tovrix::app
