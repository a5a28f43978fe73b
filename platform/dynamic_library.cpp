// The dynamic-library layer over the dynamic loader.
//
// What a search costs is kept to what it means. The folders of
// TOVRIX_LIBRARY_PATH and the candidate files of a bare name are worked out
// once, on the first search (again only after library_search_changed()).
// GetModuleHandleA and GetProcAddress remember their last answers, and a
// kept answer is given again only once it is shown to be what the loader
// would give now. How that is shown:
//
// An answer that names a library (a handle, or an entry point inside the
// library asked of) is kept with the loader's record of that library as it
// was then: where the record is, the library's load address and the path
// the loader has it under (a handle is its record in this C library, which
// the keeping checks). It still holds while that same record is in the
// process with the same load address and the same path: the same file is
// mapped at the same place, so the handle and the entry points, its load
// address plus what the file says, are what a search would find. This
// holds across a library that left and came back, wherever its record
// lands: one that came back elsewhere has another load address or another
// record, one put in its place under another path has another path, and
// either is searched again. What it does not tell apart is a file rewritten
// on disk, at the same path, between a library's leaving and its coming
// back to the same place under a record at the same address; the loader
// itself, which knows a loaded library by its file, does not guard a file
// rewritten under it either.
//
// - While this layer itself holds a reference on the library (a
//   LoadLibraryA whose handle FreeLibrary has not given back), the library
//   cannot have left the process, so its record stands as kept and nothing
//   is read: a reference another holder gives back is only that holder's.
//   This is the common case: the module keeps the sound library loaded from
//   its first gauge's initialisation to its first kill.
// - Otherwise GetModuleHandleA, given a name and no handle, asks the loader
//   whether its kept record is still in the process: `_dl_find_object` on
//   an address inside the library (its dynamic section) says, without the
//   loader's lock, which record maps that address now. Only when it is the
//   kept one are the record's load address and path read.
// - And GetProcAddress, given the handle: the caller holds that library in
//   the process (the C library's dlsym asks as much), so its record is read
//   at once, with no call into the loader.
//
// The name asked with is compared with the kept one, except where the
// caller asks again with the same text and that text is one of this
// library's own constants (own_constant): the module's literal names.
//
// Answers that name no library - a library not found, an entry point not
// found, or one found in another library the asked one brought in, which
// might come back from elsewhere under the same asked one - are kept with
// the loader's counts of libraries come and gone (`dl_iterate_phdr`, under
// the loader's lock): while no library came into or left the process, a
// search gives what it gave before.
//
// Of the loaded libraries a name can mean (from several folders of the
// search), GetModuleHandleA gives the one loaded first, as Windows does for
// a name more than one loaded library answers to (see first_loaded). So a
// kept answer stays right while its library stays: one of the same name
// that comes into the process later, even from a folder searched earlier,
// is not the answer. LoadLibraryA with a bare name takes its reference on
// that same library, so the one loaded is the one held.
//
// What it costs: a read of the loader's counts takes and gives back the
// loader's lock, some 150 instructions; `_dl_find_object` is about 175, and
// GetProcAddress makes no call into the loader at all. A kept answer in a
// held library, asked for with a literal, costs a few loads and compares.
// Otherwise what is left of a kept answer is the compare of the path, by
// strcmp (its vector compare beats words for a path of some fifty bytes),
// and of the name asked with.
//
// Threads: the kept answers are for the thread that calls the modules, as
// they always were (nothing here is shared safely between threads). Another
// thread unloading a library while a look-up of that same library runs may
// leave the look-up reading the library's record as the loader frees it,
// where the loader's counts would have said "changed"; the handle such a
// look-up gives is stale at once either way, as on Windows.
#include "platform/dynamic_library.h"

#if !defined(_WIN32)

#include <dlfcn.h>
#include <link.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum {
    max_file = 4096,
    max_folders = 8192,
    max_candidates = 64,
    max_name = 256,
    max_symbols = 16,
    max_libraries = 4,
    max_constant_segments = 8
};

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

// This library's own constants: the segments the loader mapped it with that
// cannot be written. A name asked for with a text lying there (the module's
// own literal) is the same name whenever it is asked with again from the
// same place: writing a constant is undefined in the module's language, and
// the segments stay mapped as long as this code runs. Any other text, a
// caller's buffer or another library's, is compared every time.
struct Segment {
    uintptr_t begin;
    uintptr_t end;
};
Segment constantSegments[max_constant_segments];
int constantSegmentCount = -1;  // not yet read

int note_own_constants(dl_phdr_info* info, size_t, void*)
{
    const auto here = reinterpret_cast<uintptr_t>(&note_own_constants);
    const auto segment = [info](const ElfW(Phdr) & header) {
        const uintptr_t begin = info->dlpi_addr + header.p_vaddr;
        return Segment{begin, begin + header.p_memsz};
    };
    bool mine = false;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i)
        if (const ElfW(Phdr)& header = info->dlpi_phdr[i]; header.p_type == PT_LOAD) {
            const Segment loaded = segment(header);
            mine = mine || (here >= loaded.begin && here < loaded.end);
        }
    if (!mine) return 0;
    constantSegmentCount = 0;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum && constantSegmentCount < max_constant_segments; ++i)
        if (const ElfW(Phdr)& header = info->dlpi_phdr[i];
            header.p_type == PT_LOAD && (header.p_flags & PF_R) && !(header.p_flags & PF_W))
            constantSegments[constantSegmentCount++] = segment(header);
    return 1;
}

// Whether the text at `text`, `bytes` long with its terminator, is one of
// this library's constants.
bool own_constant(const char* text, size_t bytes)
{
    if (constantSegmentCount < 0) {
        constantSegmentCount = 0;
        dl_iterate_phdr(note_own_constants, nullptr);
    }
    const auto begin = reinterpret_cast<uintptr_t>(text);
    for (int i = 0; i < constantSegmentCount; ++i)
        if (const Segment& segment = constantSegments[i];
            begin >= segment.begin && begin < segment.end && segment.end - begin >= bytes)
            return true;
    return false;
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

// A library kept answers lie in, as the loader had it when they were found.
struct KeptLibrary {
    const link_map* record;  // null: a free entry
    ElfW(Addr) base;         // the record's load address
    const char* pathAt;      // the record's path, where the loader keeps it
    void* inside;            // an address in the library's mapping: its dynamic section
    int held;                // references this layer's LoadLibraryA took and FreeLibrary has not given back
    char path[max_file];     // the path's text
};
KeptLibrary keptLibraries[max_libraries];
int nextLibrarySlot = 0;

enum { by_counts = -1 };  // a kept answer that names no library

// GetModuleHandleA's last answer, for the name last asked for.
bool handleKnown = false;
const char* handleAsked;           // where the name was when it was asked for
bool handleAskedConstant = false;  // and the text there is one of this library's constants
char handleName[max_file];
HMODULE handleAnswer = nullptr;
int handleLibrary = by_counts;  // else the entry of keptLibraries it is
LoaderGeneration handleGeneration;

// GetProcAddress's last answers.
struct KnownSymbol {
    HMODULE module;      // null: a free entry
    const char* asked;   // where the name was when it was asked for
    bool askedConstant;  // and the text there is one of this library's constants
    char name[max_name];
    void* symbol;
    int library;                  // the entry of keptLibraries the symbol lies in, or by_counts
    LoaderGeneration generation;  // for by_counts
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

const link_map* record_of(HMODULE handle)
{
    if (!handle) return nullptr;
    link_map* record = nullptr;
    return dlinfo(handle, RTLD_DI_LINKMAP, &record) == 0 ? record : nullptr;
}

// Whether a live record is still the library kept: the same record, at the
// same load address, under the same path (its text compared, as a record
// freed and made again may have its path at the same place).
[[gnu::always_inline]] inline bool is_kept(const link_map* record, const KeptLibrary& kept)
{
    return record == kept.record && record->l_addr == kept.base && record->l_name == kept.pathAt &&
           std::strcmp(record->l_name, kept.path) == 0;
}

// Forgets every answer kept with the library entry `slot`.
void forget_library(int slot)
{
    if (handleLibrary == slot) handleKnown = false;
    for (KnownSymbol& known : knownSymbols)
        if (known.module && known.library == slot) known.module = nullptr;
    keptLibraries[slot].record = nullptr;
}

// The entry of keptLibraries for the library `handle` is, made if need be;
// by_counts when answers in it cannot be kept by its record: a handle that
// is not its record, or a path too long to keep.
int keep_library(HMODULE handle)
{
    const link_map* record = record_of(handle);
    if (!record || record != handle || !record->l_name || std::strlen(record->l_name) >= max_file) return by_counts;
    for (int i = 0; i < max_libraries; ++i)
        if (is_kept(record, keptLibraries[i])) return i;  // the same library as kept
    // The next entry in turn that holds no reference: a held one is never
    // forgotten, as its count is what lets answers in it stand unchecked.
    for (int tries = 0; tries < max_libraries; ++tries) {
        const int slot = nextLibrarySlot;
        nextLibrarySlot = (nextLibrarySlot + 1) % max_libraries;
        if (keptLibraries[slot].held > 0) continue;
        if (keptLibraries[slot].record) forget_library(slot);
        KeptLibrary& kept = keptLibraries[slot];
        kept.record = record;
        kept.base = record->l_addr;
        kept.pathAt = record->l_name;
        kept.inside = record->l_ld;
        kept.held = 0;
        std::strcpy(kept.path, record->l_name);
        return slot;
    }
    return by_counts;  // every entry holds a library
}

// `_dl_find_object` came with the C library 2.35; without it every answer
// is kept by the loader's counts.
#if defined(DLFO_EH_SEGMENT_TYPE)
constexpr bool can_find_object = true;
#else
constexpr bool can_find_object = false;
struct dl_find_object {
    link_map* dlfo_link_map;
};
int _dl_find_object(void*, dl_find_object*) { return -1; }
#endif

// Whether the kept library is in the process as it was kept: the record
// that maps its dynamic section now, if any, read only once the loader
// named it.
[[gnu::always_inline]] inline bool still_loaded(const KeptLibrary& kept)
{
    if (kept.held > 0) return true;  // this layer holds it in the process
    dl_find_object found;
    return _dl_find_object(kept.inside, &found) == 0 && found.dlfo_link_map == kept.record &&
           is_kept(found.dlfo_link_map, kept);
}

// Whether `symbol` lies in the mapping of `record` itself (not in a library
// it brought in).
bool lies_in(void* symbol, const link_map* record)
{
    dl_find_object found;
    return can_find_object && symbol && _dl_find_object(symbol, &found) == 0 && found.dlfo_link_map == record;
}

// Of two loaded libraries, the one the loader took in first: the loader
// lists them in the order they came.
struct TwoRecords {
    const link_map* record[2];
    int first;
};

int note_first(dl_phdr_info* info, size_t, void* data)
{
    auto* two = static_cast<TwoRecords*>(data);
    for (int i = 0; i < 2; ++i)
        if (info->dlpi_addr == two->record[i]->l_addr && info->dlpi_name == two->record[i]->l_name) {
            two->first = i;
            return 1;
        }
    return 0;
}

HMODULE first_loaded(HMODULE a, HMODULE b)
{
    const link_map* record_a = record_of(a);
    const link_map* record_b = record_of(b);
    if (!record_a || !record_b) return a;
    TwoRecords two{{record_a, record_b}, 0};
    dl_iterate_phdr(note_first, &two);
    return two.first == 0 ? a : b;
}

// `same_place`: the name is asked with the text the entry was kept for.
[[gnu::always_inline]] inline bool answers(const KnownSymbol& known,
                                           HMODULE module,
                                           const char* name,
                                           bool same_place = false)
{
    if (known.module != module || !((same_place && known.askedConstant) || std::strcmp(known.name, name) == 0))
        return false;
    if (known.library != by_counts) {
        const KeptLibrary& kept = keptLibraries[known.library];
        return kept.held > 0 || is_kept(static_cast<const link_map*>(module), kept);
    }
    return known.generation == current_generation();
}

// Callers pass the same texts again: the entry asked for with the same text is
// tried first, so a hit costs one comparison of names.
const KnownSymbol* find_known(HMODULE module, const char* name)
{
    const KnownSymbol& same_text = symbol_slot(name);
    if (same_text.asked == name && answers(same_text, module, name, true)) return &same_text;
    for (const KnownSymbol& known : knownSymbols)
        if (known.module && answers(known, module, name)) return &known;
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
    // A bare name a loaded library answers to gives that library, as on
    // Windows, and not a copy of the same name from a folder searched
    // earlier: the reference is taken on the one GetModuleHandleA gives.
    HMODULE handle = nullptr;
    if (!std::strchr(name, '/'))
        if (const link_map* loaded = record_of(GetModuleHandleA(name)); loaded && loaded->l_name && *loaded->l_name)
            handle = dlopen(loaded->l_name, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        handle = resolve(name, [](const char* file) -> HMODULE { return dlopen(file, RTLD_NOW | RTLD_LOCAL); });
    if (handle)
        if (const int slot = keep_library(handle); slot != by_counts) ++keptLibraries[slot].held;
    return handle;
}

namespace {

// GetModuleHandleA for another name, or once the kept answer no longer
// holds: a search, its answer kept. Of the loaded libraries the name can
// mean, the one loaded first, as a kept answer stays with it: a library
// the name means that comes later cannot have come first.
[[gnu::noinline]] HMODULE search_loaded(const char* name)
{
    const LoaderGeneration now = current_generation();
    HMODULE handle = nullptr;
    resolve(name, [&handle](const char* file) -> HMODULE {
        if (HMODULE found = open_loaded(file); found && found != handle)
            handle = handle ? first_loaded(handle, found) : found;
        return nullptr;  // every candidate
    });
    handleKnown = std::strlen(name) < max_file;
    if (handleKnown) {
        handleAsked = name;
        handleAskedConstant = own_constant(name, std::strlen(name) + 1);
        std::strcpy(handleName, name);
        handleAnswer = handle;
        handleLibrary = handle && can_find_object ? keep_library(handle) : by_counts;
        handleGeneration = now;
    }
    return handle;
}

// GetModuleHandleA beyond the answer kept for the same literal in a held
// library: one kept for the same name in a library not held, at another
// address or kept by the loader's counts, or a search.
[[gnu::noinline]] HMODULE look_up_handle(const char* name)
{
    if (handleKnown && ((name == handleAsked && handleAskedConstant) || std::strcmp(name, handleName) == 0) &&
        (handleLibrary != by_counts ? still_loaded(keptLibraries[handleLibrary])
                                    : handleGeneration == current_generation()))
        return handleAnswer;
    return search_loaded(name);
}

}  // namespace

// The answer kept for the same literal in a library this layer holds is
// given here, with nothing to call, so it saves no register; every other
// answer is worked out of line.
HMODULE GetModuleHandleA(const char* name)
{
    if (!name) return nullptr;
    if (name == handleAsked && handleKnown && handleAskedConstant && handleLibrary != by_counts &&
        keptLibraries[handleLibrary].held > 0) [[likely]]
        return handleAnswer;
    return look_up_handle(name);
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
[[gnu::noinline]] FARPROC look_up_symbol(HMODULE module, const char* name)
{
    if (const KnownSymbol* known = find_known(module, name)) return as_entry(known->symbol);
    const LoaderGeneration now = current_generation();
    void* symbol = dlsym(module, name);
    if (std::strlen(name) < max_name) {
        const int library = lies_in(symbol, record_of(module)) ? keep_library(module) : by_counts;
        KnownSymbol* chosen = &symbol_slot(name);
        if (chosen->module && chosen->asked != name) {
            chosen = &knownSymbols[nextSymbolSlot];
            nextSymbolSlot = (nextSymbolSlot + 1) % max_symbols;
        }
        KnownSymbol& slot = *chosen;
        slot.module = module;
        slot.asked = name;
        slot.askedConstant = own_constant(name, std::strlen(name) + 1);
        std::strcpy(slot.name, name);
        slot.symbol = symbol;
        slot.library = library;
        slot.generation = now;
    }
    return as_entry(symbol);
}

}  // namespace

// The same for an entry point: kept for the same literal, in a library
// this layer holds, here; the rest out of line.
FARPROC GetProcAddress(HMODULE module, const char* name)
{
    if (!module || !name) return nullptr;
    const KnownSymbol& same_text = symbol_slot(name);
    if (same_text.asked == name && same_text.askedConstant && same_text.module == module &&
        same_text.library != by_counts && keptLibraries[same_text.library].held > 0) [[likely]]
        return as_entry(same_text.symbol);
    return look_up_symbol(module, name);
}

int FreeLibrary(HMODULE module)
{
    if (!module) return 0;
    // The reference given back is one of this layer's when it holds the
    // library: counted off before the loader may unload it.
    for (KeptLibrary& kept : keptLibraries)
        if (kept.record == module && kept.held > 0) {
            --kept.held;
            break;
        }
    return dlclose(module) == 0;
}

#endif
