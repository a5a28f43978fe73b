// The live bench's server: the session state and its clock (Bench,
// session_state.h), the stream of frames and sounds to every open page
// (streams.h), the routes (routes.h, static_files.h), and serve() here with
// its handling of the user's request to stop.
#include "bench/server.h"

#ifndef _WIN32
#include <arpa/inet.h>
#endif

#include <atomic>
#include <thread>

#include <httplib.h>

#include "bench/routes.h"
#include "bench/session_state.h"
#include "bench/streams.h"
#include "bench/system.h"

namespace tovrix::app {

namespace {

constexpr size_t max_scenario_body = 1 << 20;  // a scenario file dropped on the page

// Binds the server to the options' address; the port it listens on.
int bind(httplib::Server& svr, const ServeOptions& options)
{
    int port = options.port;
    if (port == 0)
        port = svr.bind_to_any_port(options.host);
    else if (!svr.bind_to_port(options.host, port))
        port = -1;
    if (port < 0) throw std::runtime_error(options.host + ":" + std::to_string(options.port) + ": cannot listen there");
    return port;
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
    int port = bind(svr, options);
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
