// What the host needs from the operating system, in one place: loading a
// module file and finding its symbols, the program's own folder, where the
// modules' library search looks for GaugeSound, a private folder for
// temporary files, and catching a module's faults. os_posix.cpp and os_windows.cpp give it; the rest of host/ is the
// same on both.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Marks a function of the program that loaded libraries find by name among
// the program's exports (GaugeSound's sink).
#if defined(_WIN32)
#define TOVRIX_PROGRAM_EXPORT extern "C" __declspec(dllexport)
#else
#define TOVRIX_PROGRAM_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace tovrix::host::os {

// The file name ending of the gauge modules: ".gau" on Windows, ".so"
// elsewhere.
extern const char* const module_extension;

// The address of an exported symbol, or null.
void* find_symbol(void* library, const char* name);

// The folder of the running program's file.
std::filesystem::path program_folder();

// From now on a bare library name that a module loads ("GaugeSound") is
// looked for in that folder; with none, in no folder of ours, so a library
// not already loaded is not found.
void set_library_search(const std::optional<std::filesystem::path>& folder);

// Sets a variable of the process's environment, as the loaded libraries'
// C runtime reads it.
void set_environment(const char* name, const std::string& value);

// The folder for this process's temporary files (its module copies), made
// on first use under a fresh name that no one can tell beforehand,
// tovrix-XXXXXX in the system's temporary folder ($TMPDIR; %TEMP% on
// Windows): created there anew, never taken over if something stands at
// that name (POSIX: mkdtemp, then checked to be a directory, not a link, owned
// by this user and of mode 0700, refused otherwise). The process keeps it
// locked for as long as it stays (as a FolderLock does) and registers it with
// cleanup, so that it goes at every end the program can catch. The first
// use in a process also removes such folders that earlier runs left: of that
// pattern, owned by this user and locked by no live process, never following
// a link. Throws std::runtime_error naming the folder when none can be made.
std::filesystem::path process_temp_folder();
// Removes that folder with everything in it and gives up its lock, if there
// is one; the next process_temp_folder() makes a new one.
void remove_process_temp_folder();

// A library loaded from a copy of its file written into the process's
// temporary folder, so every load starts from its declared initial state
// and the file can change or go while it is loaded.
struct LoadedCopy {
    void* library = nullptr;
    intptr_t file = -1;  // the copy, kept open while loaded
    std::filesystem::path copy;
};
// Writes the copy under a new name (failing if anything stands there) and
// loads the very file written: POSIX through its descriptor, with no second
// look-up by name; Windows by name, the file held open meanwhile so that no
// one can write, rename or remove it. Null library on failure, with the
// reason in `reason`.
LoadedCopy load_private_copy(const std::filesystem::path& file, std::string& reason);
// Unloads the library and removes its copy.
void unload_private_copy(LoadedCopy& loaded);

// What the layer above does with a module routine that faults (an invalid
// memory access, an illegal instruction, an arithmetic fault, abort()).
struct ModuleFaultHooks {
    bool (*in_call)();                  // whether a module routine runs on this thread
    void (*faulted)(const char* name);  // POSIX: called by the signal handler; it throws
};
// From the first call on, a fault while hooks.in_call() says a module routine
// runs goes to hooks.faulted with its name ("SIGSEGV", "SIGABRT", ...). On
// POSIX that is called in the faulting thread's signal handler, whose
// exception unwinds through the module's frames to the host's (the handler
// runs on the thread's own stack: a stack overflowed is not caught); on
// Windows a fault is caught by guard_module_call only. Any other fault goes
// on as it would have without us. Idempotent.
void catch_module_faults(const ModuleFaultHooks& hooks);
#if defined(_WIN32)
// Runs body(context); when it faults as above, returns the fault's name
// instead, else null. Nested calls each catch their own.
const char* guard_module_call(void (*body)(void*), void* context);
#endif

// Standard output takes bytes as written: lines end in "\n" on every system.
void binary_standard_output();

}  // namespace tovrix::host::os
