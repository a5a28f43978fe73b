#include "formats/folder_lock.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace tovrix::host {

#if defined(_WIN32)
// A lock file in the folder, opened without sharing and removed when closed.
FolderLock::FolderLock(const std::filesystem::path& folder)
{
    HANDLE file = CreateFileW((folder / ".tovrix-lock").c_str(),
                              GENERIC_WRITE,
                              0,
                              nullptr,
                              OPEN_ALWAYS,
                              FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        m_outcome = GetLastError() == ERROR_SHARING_VIOLATION ? Outcome::busy : Outcome::failed;
        return;
    }
    m_handle = reinterpret_cast<intptr_t>(file);
    m_outcome = Outcome::held;
}

FolderLock::~FolderLock()
{
    if (m_outcome == Outcome::held) CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}
#else
// flock() on the folder itself: no lock file is left behind.
FolderLock::FolderLock(const std::filesystem::path& folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_outcome = errno == EWOULDBLOCK ? Outcome::busy : Outcome::failed;
        close(fd);
        return;
    }
    m_handle = fd;
    m_outcome = Outcome::held;
}

FolderLock::~FolderLock()
{
    if (m_handle >= 0) close(static_cast<int>(m_handle));
}
#endif

}  // namespace tovrix::host
