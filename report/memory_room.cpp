#include "report/memory_room.h"

#include <algorithm>
#include <cmath>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fstream>
#include <string>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace tovrix::app {

namespace {

constexpr uint64_t mib = uint64_t{1} << 20;

// A thread's stack as std::thread makes it: the system's default.
uint64_t thread_stack()
{
#if defined(__GLIBC__)
    pthread_attr_t attr;
    size_t size = 0;
    if (pthread_getattr_default_np(&attr) == 0) {
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
    }
    return size ? size : 8 * mib;
#elif defined(_WIN32)
    return 2 * mib;  // MinGW's default reserve
#else
    return 8 * mib;
#endif
}

// The address space a thread's first allocation reserves for its own heap:
// glibc gives each thread an arena of 64 MiB (1 MiB on 32-bit systems).
uint64_t heap_arena()
{
#if defined(__GLIBC__)
    return sizeof(long) >= 8 ? 64 * mib : 1 * mib;
#else
    return 0;
#endif
}

#if !defined(_WIN32)
// What the process's control group (a container's, a service's) still lets
// it take, where the group sets a limit: cgroup v2's memory.max, else v1's
// memory controller.
std::optional<uint64_t> group_room()
{
    std::ifstream groups("/proc/self/cgroup");
    for (std::string line; std::getline(groups, line);) {
        // "0::/PATH" (v2) or "N:memory:/PATH" (v1)
        const size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1), path = line.substr(second + 1);
        std::string dir, limit, usage;
        if (controllers.empty()) {
            dir = "/sys/fs/cgroup" + path;
            limit = "/memory.max";
            usage = "/memory.current";
        } else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
            dir = "/sys/fs/cgroup/memory" + path;
            limit = "/memory.limit_in_bytes";
            usage = "/memory.usage_in_bytes";
        } else {
            continue;
        }
        uint64_t most = 0, used = 0;
        if (std::ifstream(dir + limit) >> most && std::ifstream(dir + usage) >> used)
            return most > used ? most - used : 0;
    }
    return std::nullopt;
}
#endif

}  // namespace

MemoryRoom memory_room()
{
    MemoryRoom room;
#if defined(_WIN32)
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status)) {
        room.address_space = status.ullAvailVirtual;
        room.memory = status.ullAvailPhys;
    }
#else
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        uint64_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const uint64_t held = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
        room.address_space = limit.rlim_cur > held ? limit.rlim_cur - held : 0;
    }
    std::ifstream meminfo("/proc/meminfo");
    for (std::string key; meminfo >> key;) {
        uint64_t kib = 0;
        if (key == "MemAvailable:" && meminfo >> kib) {
            room.memory = kib * 1024;
            break;
        }
        meminfo.ignore(256, '\n');
    }
    if (const std::optional<uint64_t> group = group_room())
        room.memory = room.memory ? std::min(*room.memory, *group) : *group;
#endif
    return room;
}

WorkerNeed picture_worker_need(double width, double height)
{
    const double pixels = std::max(1.0, std::ceil(width)) * std::max(1.0, std::ceil(height));
    // Three pictures of 4 bytes a pixel, and the encoder's rows and state.
    const auto pictures = static_cast<uint64_t>(std::min(pixels, 1e15) * 4 * 3);
    const uint64_t encoder = pictures / 6 + 4 * mib;
    return {pictures + encoder + thread_stack() + heap_arena(), pictures + encoder};
}

unsigned workers_for(unsigned cores, const MemoryRoom& room, const WorkerNeed& need)
{
    uint64_t workers = std::max(cores, 1u);
    auto bound = [&](const std::optional<uint64_t>& free, uint64_t each) {
        if (!free || each == 0) return;
        workers = std::min(workers, *free > memory_kept_back ? (*free - memory_kept_back) / each : 0);
    };
    bound(room.address_space, need.address_space);
    bound(room.memory, need.memory);
    return static_cast<unsigned>(std::max<uint64_t>(workers, 1));
}

}  // namespace tovrix::app
