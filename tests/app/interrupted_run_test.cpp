// A run ended by a signal leaves no temporary behind: an interrupt removes
// what it began, and the temporary of a run killed outright is removed by
// the next run writing into the same folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Gives a test an empty folder holding just the scenario to run. What an earlier run or case left
// is wiped first, since the tests count temporaries and would take old ones for new. At 18 frames
// a second, 10886400 frames are the 604800 seconds of a week.
fs::path folder_of(const std::string& test)
{
    const fs::path dir = tovrix::test::scratch_dir() / "interrupted_run_test" / test;
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Long enough to be caught in flight: a simulated week of one gauge.
    std::ofstream(dir / "week.json") << R"({"rate_hz": 18, "gauges": ["TOVRIXVSI"], "steps": [{"frames": 10886400}]})";
    return dir;
}

// Lists the names that begin with a dot and contain ".new-" or ".old-", in the order the folder
// yields them. The lists compared below hold one name when all goes well, so the order does not
// matter there.
std::vector<std::string> temporaries(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".") &&
            (name.find(".new-") != std::string::npos || name.find(".old-") != std::string::npos))
            names.push_back(name);
    }
    return names;
}

// Starts tovrix with the signals at their defaults, whatever this process
// does with them, its standard output and error into files of the test's.
pid_t start(const std::vector<std::string>& args, const fs::path& errors)
{
    // The pointers lead into the caller's strings, which live until posix_spawn has returned. The
    // casts are there because it takes pointers to non-const characters.
    std::vector<char*> argv{const_cast<char*>(TOVRIX_TEST_PROGRAM)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // An ignored or blocked signal is inherited by a started program, for example SIGHUP under
    // nohup. Resetting both makes the outcome independent of how the tests were started.
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    // Without these flags the two sets above would have no effect.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Output goes beside the error file with ".out" added; the bench test reads it to learn when
    // the server is up.
    const std::string output = errors.string() + ".out";
    posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // posix_spawn returns an error number and not -1. Callers must check for a positive pid before
    // kill(), because kill(-1, ...) would signal every process it may reach.
    if (posix_spawn(&pid, argv[0], &files, &attr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    return pid;
}

// Looks every 10 ms, up to 1000 times, so it gives up after about ten seconds. It is satisfied by
// at least `count` temporaries.
bool temporary_appears(const fs::path& dir, size_t count = 1)
{
    for (int i = 0; i < 1000; ++i) {
        if (temporaries(dir).size() >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Gives the whole file as text, and an empty string when it cannot be opened, so it can be polled
// before the file exists.
std::string read(const fs::path& file)
{
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(InterruptedRun, LeavesNothingAndEndsByTheSignal)
{
    struct Case {
        int sig;
        const char* line;
    };
    const Case cases[] = {
        {SIGINT, "tovrix: interrupted (SIGINT); nothing written\n"},
        {SIGTERM, "tovrix: interrupted (SIGTERM); nothing written\n"},
        {SIGHUP, "tovrix: interrupted (SIGHUP); nothing written\n"},
    };
    for (const Case& c : cases) {
        const fs::path dir = folder_of("signal");
        const pid_t pid =
            start({"run", (dir / "week.json").string(), "--events", (dir / "events.jsonl").string()}, dir / "errors");
        ASSERT_GT(pid, 0);
        // The signal must come while the run is writing; sent earlier, it would show nothing about
        // the clean-up.
        ASSERT_TRUE(temporary_appears(dir)) << c.line;
        kill(pid, c.sig);
        int status = 0;
        waitpid(pid, &status, 0);
        // The status must say that the signal ended the process, not that it exited with some
        // code, so that a calling shell sees an interrupt.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << c.line << " status " << status;
        EXPECT_TRUE(temporaries(dir).empty()) << c.line;
        EXPECT_FALSE(fs::exists(dir / "events.jsonl")) << c.line;
        // The whole error output is compared, so any further message fails the test.
        EXPECT_EQ(read(dir / "errors"), c.line);
    }
}

// Two long runs write into one folder; one is killed outright, then a third, short run writes
// there. It must tell the dead run's temporary from the one still in use.
TEST(InterruptedRun, NextRunSweepsWhatAKilledRunLeftAndKeepsALiveOnes)
{
    const fs::path dir = folder_of("killed");
    const auto week_into = [&](const std::string& name) {
        return start({"run", (dir / "week.json").string(), "--events", (dir / name).string()}, dir / (name + ".err"));
    };
    const pid_t live = week_into("live.jsonl");
    ASSERT_GT(live, 0);
    ASSERT_TRUE(temporary_appears(dir));
    // Taken before the second run starts, so the list holds the live run's temporary alone.
    const std::vector<std::string> live_ones = temporaries(dir);
    const pid_t killed = week_into("killed.jsonl");
    ASSERT_GT(killed, 0);
    ASSERT_TRUE(temporary_appears(dir, 2));
    // SIGKILL cannot be caught, so the run has no chance to remove its temporary. Waiting for it
    // makes sure it has ended before the next run looks.
    kill(killed, SIGKILL);
    waitpid(killed, nullptr, 0);

    const fs::path short_run = fs::path(TOVRIX_TEST_SOURCE_DIR) / ".." / "scenarios" / "vsi_climb.json";
    const pid_t next = start({"run", short_run.string(), "--events", (dir / "other.jsonl").string()}, dir / "errors");
    int status = -1;
    waitpid(next, &status, 0);
    EXPECT_EQ(status, 0) << read(dir / "errors");
    EXPECT_EQ(temporaries(dir), live_ones);  // the killed run's gone, the live run's kept
    EXPECT_TRUE(fs::exists(dir / "other.jsonl"));

    // The live run must still be able to clean up after the sweep, which leaves the folder without
    // temporaries.
    kill(live, SIGTERM);
    waitpid(live, nullptr, 0);
    EXPECT_TRUE(temporaries(dir).empty());
}

// The bench takes SIGINT and SIGTERM itself and stops in good order.
TEST(InterruptedRun, BenchStopsByItself)
{
    for (int sig : {SIGINT, SIGTERM}) {
        const fs::path dir = folder_of("bench");
        // Port 0 leaves the choice of a free port to the system.
        const pid_t pid = start({"serve", "--port", "0"}, dir / "errors");
        ASSERT_GT(pid, 0);
        // Waits up to about 30 seconds for the server to say it is serving. A signal sent during
        // the start would not test how a running bench stops.
        for (int i = 0; i < 3000 && read(dir / "errors.out").find("serving the bench") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(pid, sig);
        int status = -1;
        waitpid(pid, &status, 0);
        // Status 0 means a normal exit with code 0, unlike an interrupted run, which ends by the
        // signal itself.
        EXPECT_EQ(status, 0) << sig << ": " << read(dir / "errors");
    }
}

}  // namespace
