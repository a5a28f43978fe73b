// Paths the process removes when it is ended before it can tidy up itself.
#pragma once

#include <filesystem>

namespace tovrix::host::cleanup {

// Removes the path (recursively, never following symlinks) if the process is
// ended by SIGINT, SIGTERM or SIGHUP (Windows: console control events) or by a
// reported module fault.
void add(const std::filesystem::path& path);
void drop(const std::filesystem::path& path);  // no longer to be removed
// Removes everything added now (for fatal paths that end the process).
void remove_all_now() noexcept;
void catch_signals();  // called once by main

}  // namespace tovrix::host::cleanup
