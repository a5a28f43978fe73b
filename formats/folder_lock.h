// An exclusive lock on a folder: what keeps a folder from the sweeps that
// remove what dead runs left (an output's temporaries, the host's private
// folders) and keeps a second run out of a folder one is writing into.
#pragma once

#include <cstdint>
#include <filesystem>

namespace tovrix::host {

// An exclusive lock on a folder, held by this process while the object
// lives and given up by the system when the process ends in any way. Advisory:
// it keeps out other runs that ask for it, nothing else. POSIX locks the
// folder itself; Windows a lock file in it, which keeps the folder from
// being renamed while held.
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

}  // namespace tovrix::host
