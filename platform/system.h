// The few services of the operating system the link module needs beside
// its socket: a steady clock, the file the module was loaded from, and a
// line on the platform's debug log. Plain free functions, no allocation.
#pragma once

#include <cstddef>
#include <cstdint>

// Microseconds of a clock that only goes forward, from an unspecified start.
uint64_t monotonic_microseconds();

// The path of the loaded file (module or program) that holds address, with
// a terminating zero, into out: false when it cannot be had or does not fit.
bool loaded_file_of(const void* address, char* out, size_t capacity);

// One line on the platform's debug log: OutputDebugStringA on Windows
// (what the simulator's developers watch), standard error elsewhere.
void debug_log_line(const char* line);
