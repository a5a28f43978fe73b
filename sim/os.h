// What the host needs from the operating system, in one place: loading a
// module file and finding its symbols, the program's own folder, where the
// modules' library search looks for GaugeSound, and a folder for temporary
// files. os_posix.cpp and os_windows.cpp give it; the rest of host/ is the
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

// Loads the library at that path, its symbols kept from libraries loaded
// later; null on failure, with the system's reason in `reason`.
void* load_library(const std::filesystem::path& file, std::string& reason);
// The address of an exported symbol, or null.
void* find_symbol(void* library, const char* name);
void unload_library(void* library);

// The folder of the running program's file.
std::filesystem::path program_folder();

// From now on a bare library name that a module loads ("GaugeSound") is
// looked for in that folder; with none, in no folder of ours, so a library
// not already loaded is not found.
void set_library_search(const std::optional<std::filesystem::path>& folder);

// Sets a variable of the process's environment, as the loaded libraries'
// C runtime reads it.
void set_environment(const char* name, const std::string& value);

// A folder for this process's temporary files, created if missing; its name
// holds the process id, so concurrent runs never share one.
std::filesystem::path process_temp_folder();

// An exclusive lock on a folder, held by this process while the object
// lives and given up by the system when the process ends in any way. Advisory:
// it keeps out other runs that ask for it, nothing else.
class FolderLock {
public:
    enum class Outcome { held, busy, failed };
    explicit FolderLock(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    Outcome outcome() const { return m_outcome; }

private:
    Outcome m_outcome = Outcome::failed;
    intptr_t m_handle = -1;
};

// Standard output takes bytes as written: lines end in "\n" on every system.
void binary_standard_output();

}  // namespace tovrix::host::os
