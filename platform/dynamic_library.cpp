// The dynamic-library layer over the dynamic loader.
//
// What a search costs is kept to what it means. The folders of
// TOVRIX_LIBRARY_PATH and the candidate files of a bare name are worked out
// once, on the first search (again only after library_search_changed()).
// GetModuleHandleA and GetProcAddress remember their last answers together
// with the loader's count of libraries come and gone: while no library has
// come into or left the process, a no-load open of the same files and a
// symbol look-up in the same library give what they gave before, so the
// answer is given again without asking the loader. A library that left the
// process changes the count, so it is found gone as before.
#include "platform/dynamic_library.h"

#if !defined(_WIN32)

#include <dlfcn.h>
#include <link.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum { max_file = 4096, max_folders = 8192, max_candidates = 64, max_name = 256, max_symbols = 16 };

// The loader's counts of libraries added to and removed from the process.
struct LoaderGeneration {
    bool known;  // a loader without the counts: no answer is given again
    unsigned long long adds;
    unsigned long long subs;
};

[[gnu::always_inline]] inline bool operator==(const LoaderGeneration& a, const LoaderGeneration& b)
{
    return a.known && b.known && a.adds == b.adds && a.subs == b.subs;
}

int read_generation(dl_phdr_info* info, size_t size, void* data)
{
    auto* generation = static_cast<LoaderGeneration*>(data);
    if (size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof info->dlpi_subs)
        *generation = {true, info->dlpi_adds, info->dlpi_subs};
    return 1;  // the first library carries the counts
}

LoaderGeneration current_generation()
{
    LoaderGeneration generation{false, 0, 0};
    dl_iterate_phdr(read_generation, &generation);
    return generation;
}

// The search, worked out for one bare name.
bool searchKnown = false;
bool searchFits = false;    // else every search is worked out as it goes
bool pathSet = false;       // TOVRIX_LIBRARY_PATH was set at the first search
char folders[max_folders];  // its value
bool candidatesKnown = false;
char searchName[max_name];                                          // the bare name the candidates are for
char candidateText[max_folders + max_candidates * (max_name + 5)];  // one after another
const char* candidates[max_candidates];
int candidateCount = 0;

// GetModuleHandleA's last answer, for the name last asked for.
bool handleKnown = false;
char handleName[max_file];
HMODULE handleAnswer = nullptr;
LoaderGeneration handleGeneration;

// GetProcAddress's last answers.
struct KnownSymbol {
    HMODULE module;
    const char* asked;  // where the name was when it was asked for
    char name[max_name];
    void* symbol;
    LoaderGeneration generation;
};
// Kept by where the name was asked for, so a caller asking again with the
// same text finds its entry at once; an entry whose slot is taken goes to
// the next in turn.
KnownSymbol knownSymbols[max_symbols];
int nextSymbolSlot = 0;

KnownSymbol& symbol_slot(const char* asked)
{
    // Fibonacci hashing of the address: its top four bits pick the slot.
    return knownSymbols[(reinterpret_cast<uintptr_t>(asked) * 0x9E3779B97F4A7C15ull) >> 60];
}

void read_search()
{
    const char* path = std::getenv("TOVRIX_LIBRARY_PATH");
    pathSet = path != nullptr;
    searchFits = !path || std::strlen(path) < sizeof folders;
    folders[0] = '\0';
    if (path && searchFits) std::strcpy(folders, path);
    candidatesKnown = false;
    searchKnown = true;
}

bool append(size_t& at, const char* text, size_t length)
{
    if (at + length > sizeof candidateText) return false;
    std::memcpy(candidateText + at, text, length);
    at += length;
    return true;
}

// The candidate files for a bare name: NAME.so in each folder of the path in
// order, or NAME.so alone (the loader's own search) without one. A file name
// too long to open is no candidate. False when the candidates do not fit.
bool work_out_candidates(const char* name)
{
    candidatesKnown = false;
    candidateCount = 0;
    if (std::strlen(name) >= sizeof searchName) return false;
    size_t at = 0;
    const size_t name_length = std::strlen(name);
    bool fits = true;
    auto add = [&](const char* folder, size_t length) {
        if (folder && length + 1 + name_length + 3 >= max_file) return;
        if (candidateCount == max_candidates) {
            fits = false;
            return;
        }
        size_t start = at;
        if ((folder && !(append(at, folder, length) && append(at, "/", 1))) || !append(at, name, name_length) ||
            !append(at, ".so", 4)) {
            fits = false;
            return;
        }
        candidates[candidateCount++] = candidateText + start;
    };
    if (!pathSet) add(nullptr, 0);
    for (const char* path = folders; *path;) {
        const char* end = std::strchr(path, ':');
        size_t length = end ? static_cast<size_t>(end - path) : std::strlen(path);
        if (length > 0) add(path, length);
        if (!end) break;
        path = end + 1;
    }
    if (fits) std::strcpy(searchName, name);
    candidatesKnown = fits;
    return fits;
}

// A search that does not fit the buffers above, worked out as it goes.
template <typename Open>
HMODULE resolve_as_it_goes(const char* name, Open try_path)
{
    char candidate[max_file];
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
            int written =
                std::snprintf(candidate, sizeof candidate, "%.*s/%s.so", static_cast<int>(length), path, name);
            if (written > 0 && written < static_cast<int>(sizeof candidate))
                if (HMODULE handle = try_path(candidate)) return handle;
        }
        if (!end) break;
        path = end + 1;
    }
    return nullptr;
}

// Calls `try_path` with each candidate file for `name` until one gives a
// handle.
template <typename Open>
HMODULE resolve(const char* name, Open try_path)
{
    if (std::strchr(name, '/')) return try_path(name);
    if (!searchKnown) read_search();
    if (!searchFits || ((!candidatesKnown || std::strcmp(name, searchName) != 0) && !work_out_candidates(name)))
        return resolve_as_it_goes(name, try_path);
    for (int i = 0; i < candidateCount; ++i)
        if (HMODULE handle = try_path(candidates[i])) return handle;
    return nullptr;
}

HMODULE open_loaded(const char* file)
{
    // RTLD_NOLOAD still counts a reference; give it back at once.
    HMODULE handle = dlopen(file, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle;
}

[[gnu::always_inline]] inline bool answers(const KnownSymbol& known,
                                           HMODULE module,
                                           const char* name,
                                           const LoaderGeneration& now)
{
    return known.module == module && known.generation == now && std::strcmp(known.name, name) == 0;
}

// Callers pass the same texts again: the entry asked for with the same text is
// tried first, so a hit costs one comparison of names.
const KnownSymbol* find_known(HMODULE module, const char* name, const LoaderGeneration& now)
{
    const KnownSymbol& same_text = symbol_slot(name);
    if (same_text.asked == name && answers(same_text, module, name, now)) return &same_text;
    for (const KnownSymbol& known : knownSymbols)
        if (known.module && answers(known, module, name, now)) return &known;
    return nullptr;
}

}  // namespace

void library_search_changed()
{
    searchKnown = false;
    handleKnown = false;
}

HMODULE LoadLibraryA(const char* name)
{
    if (!name) return nullptr;
    return resolve(name, [](const char* file) -> HMODULE { return dlopen(file, RTLD_NOW | RTLD_LOCAL); });
}

namespace {

// GetModuleHandleA for another name, or once a library came or went: a
// search, its answer kept.
[[gnu::noinline]] HMODULE search_loaded(const char* name, const LoaderGeneration& now)
{
    HMODULE handle = resolve(name, open_loaded);
    handleKnown = std::strlen(name) < sizeof handleName;
    if (handleKnown) {
        std::strcpy(handleName, name);
        handleAnswer = handle;
        handleGeneration = now;
    }
    return handle;
}

}  // namespace

// The kept answer is tried here, the search out of line, so the common
// answer keeps little across the loader's call.
HMODULE GetModuleHandleA(const char* name)
{
    if (!name) return nullptr;
    const LoaderGeneration now = current_generation();
    if (handleKnown && now == handleGeneration && std::strcmp(name, handleName) == 0) [[likely]]
        return handleAnswer;
    return search_loaded(name, now);
}

namespace {

FARPROC as_entry(void* symbol)
{
    FARPROC entry;
    static_assert(sizeof entry == sizeof symbol);
    std::memcpy(&entry, &symbol, sizeof entry);
    return entry;
}

// GetProcAddress beyond the entry kept for the same text: kept elsewhere,
// or asked of the loader and kept.
[[gnu::noinline]] FARPROC look_up_symbol(HMODULE module, const char* name, const LoaderGeneration& now)
{
    if (const KnownSymbol* known = find_known(module, name, now)) return as_entry(known->symbol);
    void* symbol = dlsym(module, name);
    if (std::strlen(name) < max_name) {
        KnownSymbol* chosen = &symbol_slot(name);
        if (chosen->module && chosen->asked != name) {
            chosen = &knownSymbols[nextSymbolSlot];
            nextSymbolSlot = (nextSymbolSlot + 1) % max_symbols;
        }
        KnownSymbol& slot = *chosen;
        slot.module = module;
        slot.asked = name;
        std::strcpy(slot.name, name);
        slot.symbol = symbol;
        slot.generation = now;
    }
    return as_entry(symbol);
}

}  // namespace

// The entry kept for the same text is tried here, the rest out of line, so
// the common answer keeps little across the loader's call.
FARPROC GetProcAddress(HMODULE module, const char* name)
{
    if (!module || !name) return nullptr;
    const LoaderGeneration now = current_generation();
    const KnownSymbol& same_text = symbol_slot(name);
    if (same_text.asked == name && answers(same_text, module, name, now)) [[likely]]
        return as_entry(same_text.symbol);
    return look_up_symbol(module, name, now);
}

int FreeLibrary(HMODULE module)
{
    if (!module) return 0;
    return dlclose(module) == 0;
}

#endif
