// The live bench's server: the session state and its clock (Bench,
// session_state.h), the stream of frames and sounds to every open page
// (streams.h), the routes (routes.h, static_files.h), and serve() here with
// its handling of the user's request to stop.
#include "bench/server.h"

#ifndef _WIN32
#include <arpa/inet.h>
#include <unistd.h>
#endif

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <httplib.h>

#include "bench/feed.h"
#include "bench/request_checks.h"
#include "bench/routes.h"
#include "bench/session_state.h"
#include "bench/streams.h"
#include "bench/system.h"

namespace tovrix::app {

namespace {

constexpr size_t max_payload = (1 << 20) + 1024;  // past the routes' own limits
// Connections at once: every page keeps one open for its stream (a browser
// one for all its pages of the bench), and a few for its requests.
constexpr size_t max_connections = 256;

// A thread for each connection, up to a bound (past it connections wait
// for one), kept for the next once its connection ends: a page's stream
// lasts as long as the page, so no fixed pool of workers would do.
class ConnectionThreads : public httplib::TaskQueue {
public:
    ~ConnectionThreads() override { shutdown(); }

    void enqueue(std::function<void()> task) override
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        if (m_tasks.size() > m_idle && m_threads.size() < max_connections)
            m_threads.emplace_back([this] { work(); });
        else
            m_ready.notify_one();
    }

    void shutdown() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_ready.notify_all();
        for (std::thread& t : m_threads)
            if (t.joinable()) t.join();
    }

private:
    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_idle;
            m_ready.wait(lock, [&] { return m_stopping || !m_tasks.empty(); });
            --m_idle;
            if (m_tasks.empty()) return;
            std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
    size_t m_idle = 0;
    bool m_stopping = false;
};

// The listening socket takes its port alone: the library's default would
// let a second bench listen on the same port and share its requests.
void own_port(socket_t sock)
{
    int yes = 1;
#ifdef _WIN32
    setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
#else
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
}

// Binds the server to the options' address; the port it listens on.
int bind(httplib::Server& svr, const ServeOptions& options)
{
    int port = options.port;
    if (port == 0)
        port = svr.bind_to_any_port(options.host);
    else if (!svr.bind_to_port(options.host, port))
        port = -1;
    if (port < 0)
        throw std::runtime_error(options.host + ":" + std::to_string(options.port) +
                                 ": cannot listen there (the port is taken, or the address is not this machine's)");
    return port;
}

// The address others on the network reach this machine by: the one it
// would send from towards the outside (no packet is sent). Loopback when
// it has no such route.
std::string reachable_address()
{
    std::string found;
    socket_t s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    inet_pton(AF_INET, "192.0.2.1", &to.sin_addr);
    if (s != INVALID_SOCKET && connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
        sockaddr_in me{};
        socklen_t size = sizeof me;
        char text[INET_ADDRSTRLEN] = {};
        if (getsockname(s, reinterpret_cast<sockaddr*>(&me), &size) == 0 &&
            inet_ntop(AF_INET, &me.sin_addr, text, sizeof text))
            found = text;
    }
#ifdef _WIN32
    if (s != INVALID_SOCKET) closesocket(s);
#else
    if (s != INVALID_SOCKET) close(s);
#endif
    return found.empty() || found == "0.0.0.0" ? "127.0.0.1" : found;
}

// The address to print for the one listened on: every interface's is one
// a tablet can open.
std::string shown_address(const std::string& host)
{
    if (host == "0.0.0.0" || host == "::" || host.empty()) return reachable_address();
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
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

    ServeOptions served = options;
    if (!is_loopback(options.host)) served.access_token = new_token();
    Broadcast broadcast;
    Bench bench(served, broadcast);
    // Listening for the feed before the page's port: a taken one is said first.
    std::optional<Feed> feed;
    if (options.feed) {
        feed.emplace(*options.feed);
        bench.follow(*feed);
    }
    httplib::Server svr;
    svr.set_socket_options(own_port);
    svr.set_payload_max_length(max_payload);
    svr.set_read_timeout(5);
    svr.set_write_timeout(5);
    svr.set_keep_alive_timeout(1);  // an idle connection holds the bench's end no longer
    svr.new_task_queue = [] { return new ConnectionThreads; };
    routes(svr, bench, broadcast, served);

    if (!is_loopback(options.host))
        err << "tovrix: warning: serving on " << options.host
            << ", not on loopback: anyone who can reach this address and has its access token can fly the panel\n";
    int port = bind(svr, options);
    std::string url = "http://" + shown_address(options.host) + ":" + std::to_string(port) + "/";
    if (!served.access_token.empty()) url += "?token=" + served.access_token;
    out << "tovrix: serving the bench at " << url << std::endl;
    if (feed) out << "tovrix: the feed drives the inputs: listening on " << feed->address() << std::endl;

    std::atomic<bool> stopping = false;
    std::thread clock([&] { bench.fly(stopping); });
    std::thread feeder([&] {
        std::vector<std::string> notices;
        while (feed && !stopping) {
            if (feed->receive(std::chrono::milliseconds(100), notices)) bench.fed();
            for (const std::string& notice : notices) err << "tovrix: feed: " << notice << std::endl;
            notices.clear();
        }
    });
    std::thread waiter([&] {
        stop_requests.wait();
        stopping = true;
        bench.stop();
        broadcast.close();
        svr.stop();
    });
    if (options.open) open_in_browser(url, err);
    bool listened = svr.listen_after_bind();
    if (!stopping) stop_requests.stop();  // the server failed on its own: let the waiter go
    waiter.join();
    clock.join();
    feeder.join();
    if (!listened && !stopping) throw std::runtime_error(url + ": the server stopped");
    return 0;
}

}  // namespace tovrix::app
