// How many picture workers the memory can hold: each takes address space
// (its stack, its own heap arena, the pictures under way) and memory (the
// pictures, the encoder's state), so a process under an address-space limit
// (ulimit -v) or on a machine short of memory runs fewer of them than it has
// cores. The pictures are the same bytes whatever the number.
#pragma once

#include <cstdint>
#include <optional>

namespace tovrix::app {

// What the process may still take, in bytes; none where nothing limits it.
struct MemoryRoom {
    std::optional<uint64_t> address_space;  // the address-space limit less what the process holds now
    std::optional<uint64_t> memory;         // memory the system has available
};

// The room now: getrlimit(RLIMIT_AS) and /proc/self/statm, and MemAvailable
// of /proc/meminfo or the control group's memory limit, whichever is less,
// on Linux; GlobalMemoryStatusEx on Windows.
MemoryRoom memory_room();

// What one worker needs, in bytes.
struct WorkerNeed {
    uint64_t address_space;
    uint64_t memory;
};

// The need of a worker painting and encoding pictures of width x height
// pixels: the pictures it may have under way (two, and one kept to paint
// over), the encoder's state, its stack and (with glibc) the heap arena it
// reserves.
WorkerNeed picture_worker_need(double width, double height);

// Held back from the room for the rest of the process: the flight, its
// modules, the track and the layout's bitmaps.
inline constexpr uint64_t memory_kept_back = uint64_t{192} << 20;

// As many of `cores` workers as the room holds once memory_kept_back is
// left aside, and at least one.
unsigned workers_for(unsigned cores, const MemoryRoom& room, const WorkerNeed& need);

}  // namespace tovrix::app
