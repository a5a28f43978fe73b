#include "platform/dynamic_library.h"

#if !defined(_WIN32)

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Calls `try_path` with each candidate file for `name` until one gives a
// handle. No allocation: candidates are built in a fixed buffer.
template <typename Open>
HMODULE resolve(const char* name, Open try_path)
{
    if (!name) return nullptr;
    if (std::strchr(name, '/')) return try_path(name);

    char candidate[4096];
    const char* path = std::getenv("TOVRIX_LIBRARY_PATH");
    if (!path) {
        if (std::snprintf(candidate, sizeof candidate, "%s.so", name) >= static_cast<int>(sizeof candidate))
            return nullptr;
        return try_path(candidate);
    }
    while (*path) {
        const char* end = std::strchr(path, ':');
        size_t length = end ? static_cast<size_t>(end - path) : std::strlen(path);
        if (length > 0) {
            int written = std::snprintf(candidate, sizeof candidate, "%.*s/%s.so", static_cast<int>(length), path, name);
            if (written > 0 && written < static_cast<int>(sizeof candidate))
                if (HMODULE handle = try_path(candidate)) return handle;
        }
        if (!end) break;
        path = end + 1;
    }
    return nullptr;
}

}  // namespace

HMODULE LoadLibraryA(const char* name)
{
    return resolve(name, [](const char* file) -> HMODULE { return dlopen(file, RTLD_NOW | RTLD_LOCAL); });
}

HMODULE GetModuleHandleA(const char* name)
{
    return resolve(name, [](const char* file) -> HMODULE {
        // RTLD_NOLOAD still counts a reference; give it back at once.
        HMODULE handle = dlopen(file, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        if (handle) dlclose(handle);
        return handle;
    });
}

FARPROC GetProcAddress(HMODULE module, const char* name)
{
    if (!module || !name) return nullptr;
    void* symbol = dlsym(module, name);
    FARPROC entry;
    static_assert(sizeof entry == sizeof symbol);
    std::memcpy(&entry, &symbol, sizeof entry);
    return entry;
}

int FreeLibrary(HMODULE module)
{
    if (!module) return 0;
    return dlclose(module) == 0;
}

#endif
