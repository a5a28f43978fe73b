// The host's system layer over POSIX and the dynamic loader.
#include "sim/os.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "formats/cleanup.h"

namespace tovrix::host::os {

const char* const module_extension = ".so";

void* find_symbol(void* library, const char* name) { return dlsym(library, name); }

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

namespace {

constexpr const char* folder_prefix = "tovrix-";

// tovrix-XXXXXX as mkdtemp makes it. A name of digits alone is left be: the
// folder of an older host, named after its process and never locked.
bool of_our_pattern(const char* name)
{
    const size_t prefix = std::strlen(folder_prefix);
    if (std::strncmp(name, folder_prefix, prefix) != 0 || std::strlen(name) != prefix + 6) return false;
    bool digits_only = true;
    for (const char* c = name + prefix; *c; ++c) {
        if (!std::isalnum(static_cast<unsigned char>(*c))) return false;
        digits_only = digits_only && std::isdigit(static_cast<unsigned char>(*c));
    }
    return !digits_only;
}

// A directory of ours, reached without following a link.
bool our_directory(const struct stat& st) { return S_ISDIR(st.st_mode) && st.st_uid == geteuid(); }

// Removes what the folder open as `folder` holds, never following a link
// (every entry is reached by its descriptor), and closes it.
void empty_folder(int folder)
{
    DIR* listing = fdopendir(folder);
    if (!listing) {
        close(folder);
        return;
    }
    while (dirent* entry = readdir(listing)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (unlinkat(folder, name, 0) == 0 || (errno != EISDIR && errno != EPERM)) continue;
        int inner = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0) continue;
        empty_folder(inner);
        unlinkat(folder, name, AT_REMOVEDIR);
    }
    closedir(listing);  // closes `folder`
}

// Removes the folders of our pattern in `temp` that are ours and whose lock
// no live process holds.
void remove_stale_folders(int temp)
{
    DIR* listing = fdopendir(dup(temp));
    if (!listing) return;
    while (dirent* entry = readdir(listing)) {
        const char* name = entry->d_name;
        if (!of_our_pattern(name)) continue;
        int folder = openat(temp, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) continue;
        struct stat st {};
        if (fstat(folder, &st) != 0 || !our_directory(st) || flock(folder, LOCK_EX | LOCK_NB) != 0) {
            close(folder);
            continue;
        }
        empty_folder(dup(folder));
        unlinkat(temp, name, AT_REMOVEDIR);
        close(folder);  // and with it the lock
    }
    closedir(listing);
}

struct ProcessFolder {
    std::mutex guard;
    int temp = -1;    // the system's temporary folder, while ours is in it
    int folder = -1;  // ours in it, locked
    std::string name;
    std::filesystem::path path;
};

ProcessFolder& process_folder()
{
    static ProcessFolder the_folder;
    return the_folder;
}

[[noreturn]] void no_folder(const std::filesystem::path& where, const std::string& why)
{
    throw std::runtime_error(where.string() + ": no private folder for the module copies can be made there: " + why);
}

// Makes, checks and locks our folder in `temp`; false when another run's
// sweep took the new folder before it was locked (then try again).
bool make_folder(ProcessFolder& f, const std::filesystem::path& temp)
{
    std::string pattern = (temp / (std::string(folder_prefix) + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) no_folder(temp, std::strerror(errno));
    const std::filesystem::path made(pattern);
    const std::string name = made.filename().string();
    int folder = openat(f.temp, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (folder < 0 || fstat(folder, &st) != 0) {
        if (folder >= 0) close(folder);
        return false;
    }
    if (!our_directory(st) || (st.st_mode & 07777) != 0700) {
        close(folder);
        throw std::runtime_error(made.string() +
                                 ": the new folder for the module copies is not a folder of "
                                 "this user's that only this user can reach (mode 0700); refused");
    }
    struct stat named {};
    if (flock(folder, LOCK_EX | LOCK_NB) != 0 || fstatat(f.temp, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_dev != st.st_dev || named.st_ino != st.st_ino) {
        close(folder);
        return false;
    }
    f.folder = folder;
    f.name = name;
    f.path = made;
    return true;
}

}  // namespace

std::filesystem::path process_temp_folder()
{
    ProcessFolder& f = process_folder();
    std::lock_guard lock(f.guard);
    if (f.folder >= 0) return f.path;
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) {
        const char* named = std::getenv("TMPDIR");
        no_folder(named ? named : "the temporary folder", ec.message());
    }
    f.temp = open(temp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (f.temp < 0) no_folder(temp, std::strerror(errno));
    try {
        remove_stale_folders(f.temp);
        for (int attempt = 0; !make_folder(f, temp); ++attempt)
            if (attempt == 8) no_folder(temp, "each new folder went before it could be locked");
    } catch (...) {
        close(f.temp);
        f.temp = -1;
        throw;
    }
    cleanup::add(f.path);
    return f.path;
}

void remove_process_temp_folder()
{
    ProcessFolder& f = process_folder();
    std::lock_guard lock(f.guard);
    if (f.folder < 0) return;
    empty_folder(dup(f.folder));
    unlinkat(f.temp, f.name.c_str(), AT_REMOVEDIR);
    close(f.folder);
    close(f.temp);
    f.folder = f.temp = -1;
    cleanup::drop(f.path);
}

LoadedCopy load_private_copy(const std::filesystem::path& file, std::string& reason)
{
    static std::atomic<unsigned> counter{0};
    LoadedCopy loaded;
    const std::filesystem::path folder = process_temp_folder();
    const std::string name = std::to_string(counter++) + "-" + file.filename().string();
    loaded.copy = folder / name;
    int in = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        reason = std::strerror(errno);
        return loaded;
    }
    int out = -1;
    {
        std::lock_guard lock(process_folder().guard);
        out = openat(process_folder().folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    }
    if (out < 0) {
        reason = loaded.copy.string() + ": " + std::strerror(errno);
        close(in);
        return loaded;
    }
    char buffer[1 << 16];
    ssize_t got = 0;
    while ((got = read(in, buffer, sizeof buffer)) > 0)
        for (ssize_t put = 0; put < got;) {
            ssize_t wrote = write(out, buffer + put, static_cast<size_t>(got - put));
            if (wrote < 0) {
                got = -1;
                break;
            }
            put += wrote;
        }
    const int copy_error = got < 0 ? errno : 0;
    close(in);
    if (copy_error == 0) {
        // The file written, through its descriptor: whatever the folder's
        // names point at by now.
        const std::string by_descriptor = "/proc/self/fd/" + std::to_string(out);
        loaded.library = dlopen(by_descriptor.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!loaded.library) {
            const char* error = dlerror();
            reason = error ? error : "unknown error";
            if (reason.starts_with(by_descriptor + ": ")) reason.erase(0, by_descriptor.size() + 2);
        }
    } else {
        reason = loaded.copy.string() + ": " + std::strerror(copy_error);
    }
    std::lock_guard lock(process_folder().guard);
    unlinkat(process_folder().folder, name.c_str(), 0);  // the mapping keeps it
    if (!loaded.library) {
        close(out);
        return loaded;
    }
    loaded.file = out;  // its number names the library among the loaded ones
    return loaded;
}

void unload_private_copy(LoadedCopy& loaded)
{
    if (loaded.library) dlclose(loaded.library);
    if (loaded.file >= 0) close(static_cast<int>(loaded.file));
    loaded = {};
}

void binary_standard_output() {}

namespace {

constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

const char* signal_name(int signal)
{
    switch (signal) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        default: return "SIGABRT";
    }
}

ModuleFaultHooks hooks{};
struct sigaction earlier_actions[std::size(fault_signals)];

// A fault inside a module call is the layer above's; any other goes on as it
// would have without us (the action before ours, else the default).
void on_fault(int signal, siginfo_t* info, void* context)
{
    if (hooks.in_call()) hooks.faulted(signal_name(signal));
    for (size_t i = 0; i < std::size(fault_signals); ++i) {
        if (fault_signals[i] != signal) continue;
        const struct sigaction& earlier = earlier_actions[i];
        if (earlier.sa_flags & SA_SIGINFO) {
            earlier.sa_sigaction(signal, info, context);
            return;
        }
        if (earlier.sa_handler != SIG_DFL && earlier.sa_handler != SIG_IGN) {
            earlier.sa_handler(signal);
            return;
        }
    }
    ::signal(signal, SIG_DFL);
    raise(signal);
}

}  // namespace

// The handlers go in with the first module (after the sanitizers' own, which
// they pass on to outside a module call). SA_NODEFER: the handler is left by
// an exception, and the signal must not stay blocked after it.
void catch_module_faults(const ModuleFaultHooks& with)
{
    static std::once_flag once;
    std::call_once(once, [&with] {
        hooks = with;
        struct sigaction action {};
        action.sa_sigaction = on_fault;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(fault_signals); ++i) sigaction(fault_signals[i], &action, &earlier_actions[i]);
    });
}

}  // namespace tovrix::host::os
