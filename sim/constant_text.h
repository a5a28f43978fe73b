// The constant bytes of the modules the host holds loaded. A text lying
// wholly in a module's non-writable segment cannot change while the host
// holds the module: writing a constant object is undefined in the module's
// own language, and the mapping stays as long as the host's reference keeps
// the module in the process (another party's unloading gives back only its
// own reference). So a text the host kept from such a place, found again at
// the same address, is still the text it kept, with no need to compare it.
//
// Ranges are added when the host loads a module and removed before it
// unloads it; every removal starts a new generation. A text found constant
// is trusted as of the generation it was found in, and only while the
// generation is still that one: the check is one load and one compare.
//
// Threads: the runner loads, flies and unloads on one thread; the live
// bench makes and ends its sessions (loading and unloading their modules)
// on whichever thread holds the bench's lock, the one its frames run under.
// The registry assumes only that a module is not unloaded while a frame
// that runs its gauges is under way, which the host never does anyway; its
// ranges are guarded by a lock of their own (taken only when a text is kept)
// and the generation is read and bumped atomically, so sessions on different
// threads may load and unload their own modules at any time: a removal only
// makes every slot kept before compare its text again.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tovrix::host::constant_text {

// The bytes [begin, begin + bytes).
struct Range {
    const char* begin = nullptr;
    size_t bytes = 0;
};

namespace detail {
extern std::atomic<uint64_t> generation;
}

// Registers one module's constant ranges; the number returned removes them.
uint64_t add(std::span<const Range> ranges);
// Removes the ranges `add` registered under that number (none for another)
// and starts a new generation.
void remove(uint64_t registration);

// The generation now: 1 at first, one more at each removal.
inline uint64_t generation() { return detail::generation.load(std::memory_order_acquire); }

// The generation as of which [at, at + bytes) is constant, lying wholly
// inside one registered range, read with the ranges in one step; 0, which is
// never a generation, when it is not.
uint64_t constant_as_of(const char* at, size_t bytes);

}  // namespace tovrix::host::constant_text
