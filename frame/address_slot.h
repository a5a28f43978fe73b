// The one way the frame path's caches find a slot by an address: the
// caches keyed by where a caller's text lies (a module's literal names,
// any distance apart) scatter the address (Fibonacci hashing) and take its
// top bits.
#pragma once

#include <cstddef>
#include <cstdint>

// The slot of a table of 2^bits slots (bits from 1 to 63) the address `at`
// falls on. Its neighbour, the slot ^ 1, is the second slot of the same
// address where a cache has two.
inline size_t address_slot(const void* at, unsigned bits)
{
    return static_cast<size_t>((uint64_t{reinterpret_cast<uintptr_t>(at)} * 0x9e3779b97f4a7c15u) >> (64 - bits));
}
