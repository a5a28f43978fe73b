// The dynamic-library layer over the dynamic loader.
//
// A search is worked out once: the folders of TOVRIX_LIBRARY_PATH and the
// candidate files of a bare name are read on the first search (again only
// after library_search_changed()).
//
// Two caches keep answers the module asks for every frame (the sound
// library's handle and its entry points), and both keep an answer only for
// a library this layer holds: one a LoadLibraryA of this layer loaded and
// its FreeLibrary has not given back. While the layer holds that reference
// the library can neither leave the process nor be replaced under it (the
// loader maps a path once and keeps the mapping while any reference
// stands; another holder's release gives back only its own), so its handle
// and its entry points are what the loader would answer again. The
// layer's last release of a library drops every answer kept for it, so a
// library that leaves and comes back, from the same file, a file rewritten
// in place, renamed over or reached through a symlink turned elsewhere, is
// asked of the loader again. An answer for a library the layer does not
// hold is never kept: it is asked of the loader every time.
//
// - The handle cache: GetModuleHandleA's last answer, keyed by the name's
//   text; dropped at the layer's last release of that library and when the
//   search changes.
// - The entry-point cache: GetProcAddress's answers, keyed by the handle and
//   the name's text, each in a slot found by the name's address (two slots
//   an address, address_slot); dropped at the layer's last release of the
//   handle. dlsym with a handle searches that library and the libraries it
//   brought in, none of which can leave while it stays, so an entry point
//   not found, or found in one of those, is kept too.
//
// A name is compared with the kept text, except where it is asked again
// from the same address and that text is one of this layer's own library's
// constants (own_constant): the module's literal names, which nothing
// writes while this code is mapped.
//
// Of the loaded libraries a name can mean (from several folders of the
// search), GetModuleHandleA gives the one loaded first, as Windows does for
// a name more than one loaded library answers to (see first_loaded): one of
// the same name that comes later, even from a folder searched earlier, is
// not the answer, so a kept answer stays right while its library stays.
// LoadLibraryA with a bare name takes its reference on that same library.
//
// Threads: the caches are for the thread that calls the modules, as they
// always were; nothing here is shared safely between threads.
#include "platform/dynamic_library.h"

#if !defined(_WIN32)

#include <dlfcn.h>
#include <link.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/address_slot.h"

namespace {

enum {
    max_file = 4096,
    max_folders = 8192,
    max_candidates = 64,
    max_name = 256,
    max_held = 8,
    entry_slot_bits = 6,
    max_constant_segments = 8
};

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

// The libraries this layer holds: the handles its LoadLibraryA gave, each
// with the references its FreeLibrary has not given back yet.
struct HeldLibrary {
    HMODULE handle;  // null: a free entry
    int references;
};
HeldLibrary heldLibraries[max_held];

// The handle cache (GetModuleHandleA's last answer), empty while `asked` is
// null. Its answer is a library the layer holds.
struct HandleCache {
    const char* asked;   // where the name was when it was asked for
    bool askedConstant;  // and the text there is one of this library's constants
    char name[max_file];
    HMODULE answer;
};
HandleCache handleCache;

// One slot of the entry-point cache, free while `module` is null. Its
// module is a library the layer holds.
struct EntrySlot {
    HMODULE module;
    const char* asked;   // where the name was when it was asked for
    bool askedConstant;  // and the text there is one of this library's constants
    char name[max_name];
    void* symbol;
};
EntrySlot entryCache[size_t{1} << entry_slot_bits];

EntrySlot& first_entry_slot(const char* asked) { return entryCache[address_slot(asked, entry_slot_bits)]; }
EntrySlot& second_entry_slot(const char* asked) { return entryCache[address_slot(asked, entry_slot_bits) ^ 1]; }

bool layer_holds(HMODULE module)
{
    for (const HeldLibrary& held : heldLibraries)
        if (held.handle == module && held.references > 0) return true;
    return false;
}

// Drops every answer kept for `module`: the layer no longer holds it.
void drop_answers(HMODULE module)
{
    if (handleCache.asked && handleCache.answer == module) handleCache.asked = nullptr;
    for (EntrySlot& slot : entryCache)
        if (slot.module == module) slot.module = nullptr;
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

}  // namespace

void library_search_changed()
{
    searchKnown = false;
    handleCache.asked = nullptr;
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
    if (!handle) return nullptr;
    HeldLibrary* free_entry = nullptr;
    for (HeldLibrary& held : heldLibraries) {
        if (held.handle == handle) {
            ++held.references;
            return handle;
        }
        if (!held.handle && !free_entry) free_entry = &held;
    }
    if (free_entry) *free_entry = {handle, 1};  // else not held: nothing is kept for it
    return handle;
}

namespace {

// GetModuleHandleA beyond the answer kept for the same literal: the kept
// answer for the same text, else a search, its answer kept when the layer
// holds it. Of the loaded libraries the name can mean, the one loaded
// first.
[[gnu::noinline]] HMODULE look_up_handle(const char* name)
{
    if (handleCache.asked && std::strcmp(name, handleCache.name) == 0) return handleCache.answer;
    HMODULE handle = nullptr;
    resolve(name, [&handle](const char* file) -> HMODULE {
        if (HMODULE found = open_loaded(file); found && found != handle)
            handle = handle ? first_loaded(handle, found) : found;
        return nullptr;  // every candidate
    });
    if (const size_t bytes = std::strlen(name) + 1; handle && bytes <= max_file && layer_holds(handle)) {
        std::memcpy(handleCache.name, name, bytes);
        handleCache.asked = name;
        handleCache.askedConstant = own_constant(name, bytes);
        handleCache.answer = handle;
    }
    return handle;
}

}  // namespace

// The answer kept for the same literal is given here, with nothing to
// call, so it saves no register; every other answer is worked out of line.
HMODULE GetModuleHandleA(const char* name)
{
    if (!name) return nullptr;
    if (name == handleCache.asked && handleCache.askedConstant) [[likely]]
        return handleCache.answer;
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

[[gnu::always_inline]] inline bool answers(const EntrySlot& slot, HMODULE module, const char* name)
{
    return slot.module == module && slot.asked == name && (slot.askedConstant || std::strcmp(slot.name, name) == 0);
}

// GetProcAddress beyond the answer kept for the same literal in its first
// slot: either slot of the name's address, else the loader's answer, kept
// when the layer holds the library (in the first slot the second is not
// free, else the second).
[[gnu::noinline]] FARPROC look_up_symbol(HMODULE module, const char* name)
{
    EntrySlot& first = first_entry_slot(name);
    EntrySlot& second = second_entry_slot(name);
    if (answers(first, module, name)) return as_entry(first.symbol);
    if (answers(second, module, name)) return as_entry(second.symbol);
    void* symbol = dlsym(module, name);
    if (const size_t bytes = std::strlen(name) + 1; bytes <= max_name && layer_holds(module)) {
        EntrySlot& slot = first.module && !second.module ? second : first;
        slot.module = module;
        slot.asked = name;
        slot.askedConstant = own_constant(name, bytes);
        std::memcpy(slot.name, name, bytes);
        slot.symbol = symbol;
    }
    return as_entry(symbol);
}

}  // namespace

// The same for an entry point: the answer kept for the same literal in the
// name's first slot here, the rest out of line.
FARPROC GetProcAddress(HMODULE module, const char* name)
{
    if (!module || !name) return nullptr;
    const EntrySlot& slot = first_entry_slot(name);
    if (slot.asked == name && slot.askedConstant && slot.module == module) [[likely]]
        return as_entry(slot.symbol);
    return look_up_symbol(module, name);
}

int FreeLibrary(HMODULE module)
{
    if (!module) return 0;
    // The layer's last reference given back: nothing kept for the library
    // stands once the loader may unload it.
    for (HeldLibrary& held : heldLibraries)
        if (held.handle == module) {
            if (--held.references == 0) {
                held.handle = nullptr;
                drop_answers(module);
            }
            break;
        }
    return dlclose(module) == 0;
}

#endif
