#include "formats/cleanup.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>

#include <cstdio>
#else
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#endif

namespace tovrix::host::cleanup {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::filesystem::path> paths;  // to remove
    std::vector<std::filesystem::path> kept;   // put in place
};

// Never destroyed: a signal or a fatal path may reach it while the
// process's statics go.
Registry& registry()
{
    static Registry* const r = new Registry;
    return *r;
}

// Removes the path, again while other threads still fill a folder.
void remove_path(const std::filesystem::path& path) noexcept
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
        if (!ec) return;
    }
}

// "a, b and c"
std::string listed(const std::vector<std::filesystem::path>& paths)
{
    std::string text;
    for (size_t i = 0; i < paths.size(); ++i)
        text += (i == 0 ? "" : i + 1 == paths.size() ? " and " : ", ") + paths[i].string();
    return text;
}

// Removes what is added, says so, and gives the line to print.
std::string wind_up(const std::string& why) noexcept
{
    std::vector<std::filesystem::path> kept;
    {
        Registry& r = registry();
        std::unique_lock lock(r.mutex, std::try_to_lock);
        try {
            if (lock.owns_lock()) kept = r.kept;
        } catch (...) {
        }
    }
    remove_all_now();
    try {
        return "tovrix: interrupted (" + why + "); " +
               (kept.empty() ? std::string("nothing written") : "kept " + listed(kept) + ", nothing else written") +
               "\n";
    } catch (...) {
        return "tovrix: interrupted\n";
    }
}

#if defined(_WIN32)
BOOL WINAPI on_console_event(DWORD event)
{
    const char* why = event == CTRL_C_EVENT       ? "Ctrl+C"
                      : event == CTRL_BREAK_EVENT ? "Ctrl+Break"
                                                  : "the console is closing";
    const std::string line = wind_up(why);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    // The status Windows gives a program Ctrl+C ends.
    ExitProcess(0xC000013AU);
    return TRUE;
}
#else
const char* signal_name(int sig)
{
    switch (sig) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        default: return "a signal";
    }
}

[[noreturn]] void interrupted(int sig)
{
    // On a terminal, over a progress bar drawn on the line.
    const std::string line = (isatty(STDERR_FILENO) == 1 ? "\r\033[K" : "") + wind_up(signal_name(sig));
    for (size_t done = 0; done < line.size();) {
        const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // Ended by the signal itself, as without us, so a shell or a parent sees it.
    ::signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    _exit(128 + sig);
}
#endif

}  // namespace

void add(const std::filesystem::path& path)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.paths.push_back(path);
}

void drop(const std::filesystem::path& path)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase(r.paths, path);
}

void written(const std::filesystem::path& path)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.kept.push_back(path);
}

void remove_all_now() noexcept
{
    Registry& r = registry();
    // A thread that faulted holding the lock never gives it back: after a
    // while the process, ending, goes on without it.
    std::unique_lock lock(r.mutex, std::defer_lock);
    for (int attempt = 0; attempt < 200 && !lock.try_lock(); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (const std::filesystem::path& path : r.paths) remove_path(path);
    r.paths.clear();
}

void catch_signals()
{
#if defined(_WIN32)
    SetConsoleCtrlHandler(on_console_event, TRUE);
#else
    sigset_t caught;
    sigemptyset(&caught);
    bool any = false;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction now {};
        if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler != SIG_IGN) any = sigaddset(&caught, sig) == 0 || any;
    }
    // Blocked in this thread and so in every thread it starts; one thread
    // of ours takes them, where ordinary code may run.
    pthread_sigmask(SIG_BLOCK, &caught, nullptr);
    if (any)
        std::thread([caught] {
            int sig = 0;
            while (sigwait(&caught, &sig) != 0) {
            }
            interrupted(sig);
        }).detach();
#endif
    // A process ended by exit() from anywhere leaves nothing either.
    std::atexit([] { remove_all_now(); });
}

}  // namespace tovrix::host::cleanup
