/*
 * Takes the stop signals with sigwait instead of a handler, starts the desktop's browser, and
 * finds the art and share folders. A StopRequests must exist before other threads start, since
 * they inherit the mask it sets.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "bench/server.h"
#include "bench/system.h"
#include "sim/os.h"

namespace tovrix::app {

namespace {

sigset_t stop_signals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

}  // namespace

// The signals are blocked in every thread and taken by the one that waits.
StopRequests::StopRequests()
{
    sigset_t signals = stop_signals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

StopRequests::~StopRequests() = default;

void StopRequests::wait()
{
    sigset_t signals = stop_signals();
    int signal = 0;
    // A signal that came before this call is still pending, so it returns at once.
    sigwait(&signals, &signal);
}

// Blocked in every thread, the signal stays pending until wait() takes it; unblocked, it would end
// the process.
void StopRequests::stop() { kill(getpid(), SIGTERM); }

// The desktop's browser, without a shell between; its signals are not ours
// to block.
void open_in_browser(const std::string& url, std::ostream& err)
{
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    // A spawned program inherits the caller's mask and would start with SIGINT and SIGTERM
    // blocked; the flag below makes this empty mask count.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // Failure is a nonzero error number, not -1. On success the detached thread reaps the child,
    // which would otherwise stay a zombie.
    if (posix_spawnp(&pid, "xdg-open", nullptr, &attr, argv, environ) != 0)
        err << "tovrix: warning: xdg-open could not be started: open " << url << " yourself\n";
    else
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    posix_spawnattr_destroy(&attr);
}

host::Art bench_art(const ServeOptions& options)
{
    return host::Art(host::art_folder(options.art_dir), host::face_folder(options.art_dir));
}

std::filesystem::path default_share_dir() { return host::os::program_folder().parent_path() / "share" / "tovrix"; }

}  // namespace tovrix::app
