// The host's system layer over POSIX and the dynamic loader.
#include "sim/os.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tovrix::host::os {

const char* const module_extension = ".so";

void* load_library(const std::filesystem::path& file, std::string& reason)
{
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        reason = error ? error : "unknown error";
    }
    return handle;
}

void* find_symbol(void* library, const char* name) { return dlsym(library, name); }

void unload_library(void* library) { dlclose(library); }

std::filesystem::path program_folder()
{
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}

// The modules' platform layer reads TOVRIX_LIBRARY_PATH at each load; an
// empty value is a search through no folder.
void set_library_search(const std::optional<std::filesystem::path>& folder)
{
    setenv("TOVRIX_LIBRARY_PATH", folder ? folder->c_str() : "", 1);
}

void set_environment(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

std::filesystem::path process_temp_folder()
{
    auto dir = std::filesystem::temp_directory_path() / ("tovrix-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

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

void binary_standard_output() {}

}  // namespace tovrix::host::os
