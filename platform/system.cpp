// The link module's system services over Windows and over POSIX.
#include "platform/system.h"

#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>
#endif

uint64_t monotonic_microseconds()
{
#if defined(_WIN32)
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    const uint64_t ticks = static_cast<uint64_t>(now.QuadPart), per_second = static_cast<uint64_t>(frequency.QuadPart);
    return ticks / per_second * 1000000u + ticks % per_second * 1000000u / per_second;
#else
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
#endif
}

bool loaded_file_of(const void* address, char* out, size_t capacity)
{
    if (capacity == 0) return false;
#if defined(_WIN32)
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(address),
                            &module))
        return false;
    const DWORD length = GetModuleFileNameA(module, out, static_cast<DWORD>(capacity));
    return length > 0 && length < capacity;
#else
    Dl_info info;
    if (!dladdr(address, &info) || !info.dli_fname) return false;
    const size_t length = std::strlen(info.dli_fname);
    if (length >= capacity) return false;
    std::memcpy(out, info.dli_fname, length + 1);
    return true;
#endif
}

void debug_log_line(const char* line)
{
#if defined(_WIN32)
    OutputDebugStringA(line);
    OutputDebugStringA("\n");
#else
    // One write, so that the line is not split by another thread's output.
    char text[1500];
    size_t length = std::strlen(line);
    if (length > sizeof text - 1) length = sizeof text - 1;
    std::memcpy(text, line, length);
    text[length] = '\n';
    const ssize_t written = write(2, text, length + 1);
    (void)written;
#endif
}
