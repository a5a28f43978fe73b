// What a run has begun and not finished, removed when the run is ended
// before it could finish it: by an interrupt (SIGINT, SIGTERM or SIGHUP;
// on Windows the console's control events) or by a fatal fault. A process
// killed outright (SIGKILL) removes nothing; the next run writing into the
// same folder does (see PendingOutput).
#pragma once

#include <filesystem>

namespace tovrix::host::cleanup {

// Removes the path (recursively, never following symlinks) if the process is
// ended by SIGINT, SIGTERM or SIGHUP (Windows: console control events) or by
// a reported module fault.
void add(const std::filesystem::path& path);
void drop(const std::filesystem::path& path);  // no longer to be removed
// Removes everything added now (for fatal paths that end the process).
void remove_all_now() noexcept;
// Called once by main, before any other thread starts: from then on those
// signals end the process by removing what is added, saying so in one line
// on standard error, and ending with the signal's own status (128 + its
// number to a shell). A signal the process was started ignoring (nohup, a
// background job's SIGINT) stays ignored.
void catch_signals();

// An output put in place: named by the interrupt's line as kept.
void written(const std::filesystem::path& path);

}  // namespace tovrix::host::cleanup
