#include "formats/output_file.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <stdexcept>
#include <system_error>

#include "formats/cleanup.h"
#include "formats/folder_lock.h"

#if defined(_WIN32)
#include <windows.h>

#include <algorithm>
#include <set>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tovrix::host {

namespace {

constexpr size_t random_digits = 16;

std::filesystem::path beside(const std::filesystem::path& target, const char* what)
{
    static std::mt19937_64 random{std::random_device{}()};
    // ".NAME.WHAT-0123456789abcdef", written in one go: GCC 12 at -O3 misreads
    // a chain of string concatenations here as overflowing.
    const std::string name = target.filename().string();
    std::vector<char> text(name.size() + 64);
    std::snprintf(
        text.data(), text.size(), ".%s.%s-%016llx", name.c_str(), what, static_cast<unsigned long long>(random()));
    return target.parent_path() / std::string(text.data());
}

// Whether a folder's entry is named as beside() names temporaries.
bool temporary_name(const std::string& name)
{
    constexpr size_t tail = 5 + random_digits;  // ".new-0123456789abcdef"
    if (name.size() < 2 + tail || name[0] != '.') return false;
    const std::string kind = name.substr(name.size() - tail, 5);
    if (kind != ".new-" && kind != ".old-") return false;
    for (size_t i = name.size() - random_digits; i < name.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])) || std::isupper(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

std::string reason(int error) { return std::generic_category().message(error); }

// The path a chain of symlinks ends at (the path itself when it is none);
// a loop is left as it stands, to fail when written.
std::filesystem::path followed(std::filesystem::path path)
{
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) return path;
        std::filesystem::path to = std::filesystem::read_symlink(path, ec);
        if (ec) return path;
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    return path;
}

#if defined(_WIN32)
// A name Windows gives a device in every folder: NUL, CON, COM1, "nul.txt",
// "\\.\NUL" alike.
bool windows_device(const std::filesystem::path& path)
{
    const std::string text = path.string();
    if (text.rfind("\\\\.\\", 0) == 0 || text.rfind("//./", 0) == 0) return true;
    std::string stem = path.filename().string();
    stem = stem.substr(0, stem.find('.'));
    while (!stem.empty() && (stem.back() == ' ' || stem.back() == ':')) stem.pop_back();
    std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return std::toupper(c); });
    static const std::set<std::string> devices{"CON",  "PRN",  "AUX",  "NUL",  "CONIN$", "CONOUT$", "COM1", "COM2",
                                               "COM3", "COM4", "COM5", "COM6", "COM7",   "COM8",    "COM9", "LPT1",
                                               "LPT2", "LPT3", "LPT4", "LPT5", "LPT6",   "LPT7",    "LPT8", "LPT9"};
    return devices.count(stem) > 0;
}

bool written_directly(const std::filesystem::path& target) { return windows_device(target); }

bool seekable(const std::filesystem::path&) { return true; }

// A temporary file's lock: one byte far beyond any end of file, locked
// through a handle that lets every other open, the writer's and the
// rename's, go ahead. A folder cannot be locked so; a stale temporary
// folder is left.
OVERLAPPED lock_place()
{
    OVERLAPPED at{};
    at.Offset = 0xfffffffeU;
    at.OffsetHigh = 0x7fffffffU;
    return at;
}

HANDLE open_shared(const std::filesystem::path& file, DWORD creation)
{
    return CreateFileW(file.c_str(),
                       GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr,
                       creation,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                       nullptr);
}

bool lock(HANDLE file, DWORD how)
{
    OVERLAPPED at = lock_place();
    return LockFileEx(file, how, 0, 1, 0, &at) != 0;
}

intptr_t create_locked(const std::filesystem::path& temporary, OutputForm form, int& error)
{
    if (form == OutputForm::folder) {
        std::error_code ec;
        if (!std::filesystem::create_directory(temporary, ec)) error = ec ? ec.value() : EEXIST;
        return -1;
    }
    HANDLE file = open_shared(temporary, CREATE_NEW);
    if (file == INVALID_HANDLE_VALUE) {
        error = GetLastError() == ERROR_FILE_EXISTS ? EEXIST : EACCES;
        return -1;
    }
    lock(file, LOCKFILE_EXCLUSIVE_LOCK);
    return reinterpret_cast<intptr_t>(file);
}

void unlock(intptr_t lock)
{
    if (lock != -1) CloseHandle(reinterpret_cast<HANDLE>(lock));
}

// A folder holding an open file cannot be renamed: a folder moved aside is
// left unlocked, and the sweep, which takes files only, leaves it.
constexpr bool lock_folders_aside = false;

// Removes the temporary files of runs that died in the folder: named as
// ours, regular files (never a link), whose lock no live process holds.
void sweep(const std::filesystem::path& folder)
{
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::filesystem::path path = it->path();
        if (!temporary_name(path.filename().string())) continue;
        std::error_code type_ec;
        if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, type_ec))) continue;
        HANDLE file = open_shared(path, OPEN_EXISTING);
        if (file == INVALID_HANDLE_VALUE) continue;
        const bool dead = lock(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY);
        CloseHandle(file);
        if (dead) DeleteFileW(path.c_str());
    }
}
#else
// Anything that is neither a regular file nor a folder, through symlinks:
// a device, a FIFO, a socket (/dev/fd/N of a pipe among them).
bool written_directly(const std::filesystem::path& target)
{
    struct stat st {};
    return stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// A FIFO or a socket cannot be sought in.
bool seekable(const std::filesystem::path& target)
{
    struct stat st {};
    return stat(target.c_str(), &st) != 0 || (!S_ISFIFO(st.st_mode) && !S_ISSOCK(st.st_mode));
}

// Creates the temporary and locks it; -1, with errno in `error`, when it
// cannot be. A sweeper may take a fresh one before its lock is: it is then
// gone, and made again under another name.
intptr_t create_locked(const std::filesystem::path& temporary, OutputForm form, int& error)
{
    int fd = -1;
    if (form == OutputForm::folder) {
        if (mkdir(temporary.c_str(), 0777) == 0) fd = open(temporary.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else {
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st {};
    if (flock(fd, LOCK_EX) != 0 || fstat(fd, &st) != 0 || st.st_nlink == 0) {
        close(fd);
        error = EEXIST;  // taken: another name
        return -1;
    }
    return fd;
}

void unlock(intptr_t lock)
{
    if (lock >= 0) close(static_cast<int>(lock));
}

// A folder about to become a temporary is locked as one, so the sweep
// leaves it.
constexpr bool lock_folders_aside = true;

// Removes the temporaries of runs that died in the folder: entries named
// as ours, regular files or folders (never through a symlink), owned by
// this user, whose lock no live process holds.
void sweep(const std::filesystem::path& folder)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    const uid_t us = geteuid();
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!temporary_name(name)) continue;
        const int fd = openat(dirfd(dir), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) && st.st_uid == us &&
            flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code ignored;
            std::filesystem::remove_all(folder / name, ignored);
        }
        close(fd);
    }
    closedir(dir);
}
#endif

}  // namespace

PendingOutput::PendingOutput(std::filesystem::path target, OutputForm form)
    : m_target(std::move(target)), m_final(followed(m_target))
{
    if (form != OutputForm::folder && written_directly(m_target)) {
        if (form == OutputForm::file || seekable(m_target)) {
            m_direct = true;
            m_temporary = m_target;
            return;
        }
        m_copied = true;
        std::error_code ec;
        m_final = std::filesystem::temp_directory_path(ec) / ("tovrix-" + m_target.filename().string());
    }
    sweep(m_final.parent_path());
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        error = 0;
        m_temporary = beside(m_final, "new");
        m_lock = create_locked(m_temporary, form, error);
    }
    if (error != 0) throw std::runtime_error(m_target.string() + ": cannot be written: " + reason(error));
    cleanup::add(m_temporary);
}

PendingOutput::~PendingOutput()
{
    unlock(m_lock);
    if (!m_direct && !m_committed) {
        std::error_code ec;
        std::filesystem::remove_all(m_temporary, ec);
        cleanup::drop(m_temporary);
    }
}

std::string PendingOutput::about_target(std::string message) const
{
    if (m_direct) return message;
    const std::string from = m_temporary.string(), to = m_target.string();
    for (size_t at = message.find(from); at != std::string::npos; at = message.find(from, at + to.size()))
        message.replace(at, from.size(), to);
    return message;
}

void PendingOutput::commit()
{
    if (m_committed) return;
    std::error_code ec;
    auto fail = [&](const std::string& what) {
        throw std::runtime_error(m_target.string() + ": " + what + ": " + ec.message());
    };
    if (m_direct) {
        // Written already, where it goes.
    } else if (m_copied) {
        std::ifstream from(m_temporary, std::ios::binary);
        errno = 0;
        std::ofstream to(m_target, std::ios::binary);
        if (!(to << from.rdbuf()) || !to.flush())
            throw std::runtime_error(m_target.string() + ": cannot be written: " + reason(errno ? errno : EIO));
        std::filesystem::remove(m_temporary, ec);
    } else if (std::filesystem::is_directory(m_temporary, ec) && std::filesystem::exists(m_final, ec)) {
        // A file replaces a file in one step. A folder cannot take another's
        // place in one step; the old one is moved aside first (locked, as a
        // temporary) and removed after.
        const auto old = beside(m_final, "old");
        std::optional<FolderLock> old_lock;  // given up as this block ends, by throwing or not
        if (lock_folders_aside) old_lock.emplace(m_final);
        std::filesystem::rename(m_final, old, ec);
        if (ec) fail("cannot be replaced");
        cleanup::add(old);
        std::filesystem::rename(m_temporary, m_final, ec);
        if (ec) {
            std::error_code back;
            std::filesystem::rename(old, m_final, back);
            cleanup::drop(old);
            fail("cannot be replaced");
        }
        std::filesystem::remove_all(old, ec);
        cleanup::drop(old);
    } else {
        std::filesystem::rename(m_temporary, m_final, ec);
        if (ec) fail("cannot be written");
    }
    m_committed = true;
    if (!m_direct) cleanup::drop(m_temporary);
    cleanup::written(m_target);
}

OutputStream::OutputStream(const PendingOutput& output) : std::ostream(&m_buffer), m_target(output.target())
{
    errno = 0;
    if (!m_buffer.open(output.temporary(), std::ios::binary | std::ios::out | std::ios::trunc)) {
        const int error = errno ? errno : EIO;
        throw std::runtime_error(m_target.string() + ": cannot be written: " + reason(error));
    }
}

void OutputStream::Buffer::failed()
{
    if (error == 0) error = errno ? errno : EIO;
}

OutputStream::Buffer::int_type OutputStream::Buffer::overflow(int_type c)
{
    errno = 0;
    const int_type done = std::filebuf::overflow(c);
    if (traits_type::eq_int_type(done, traits_type::eof())) failed();
    return done;
}

std::streamsize OutputStream::Buffer::xsputn(const char* s, std::streamsize n)
{
    errno = 0;
    const std::streamsize done = std::filebuf::xsputn(s, n);
    if (done < n) failed();
    return done;
}

int OutputStream::Buffer::sync()
{
    errno = 0;
    const int done = std::filebuf::sync();
    if (done != 0) failed();
    return done;
}

void OutputStream::finish()
{
    flush();
    errno = 0;
    if (!m_buffer.close()) m_buffer.failed();
    if (m_buffer.error != 0 || fail())
        throw std::runtime_error(m_target.string() +
                                 ": cannot be written: " + reason(m_buffer.error ? m_buffer.error : EIO));
}

void write_output(const std::filesystem::path& path, const std::string& text)
{
    PendingOutput output(path);
    OutputStream out(output);
    out << text;
    out.finish();
    output.commit();
}

namespace {

// The path made absolute, its symlinks followed where it exists.
std::filesystem::path normal(const std::filesystem::path& path)
{
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    if (ec) full = path;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(full, ec);
    full = (ec ? full : canonical).lexically_normal();
    return full.has_filename() || !full.has_relative_path() ? full : full.parent_path();
}

// Whether `inner` lies inside `outer` (both normal).
bool inside(const std::filesystem::path& inner, const std::filesystem::path& outer)
{
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty() && std::next(o) == outer.end()) break;  // a trailing separator
        if (i == inner.end() || *i != *o) return false;
    }
    return i != inner.end();
}

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b)
{
    if (a == b) return true;
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

}  // namespace

std::string overlapping_outputs(const std::vector<NamedOutput>& outputs)
{
    // A device or a FIFO takes what each writes: two outputs may go there.
    std::vector<std::filesystem::path> paths;
    for (const NamedOutput& o : outputs)
        paths.push_back(written_directly(o.path) ? std::filesystem::path() : normal(o.path));
    for (size_t a = 0; a < outputs.size(); ++a)
        for (size_t b = 0; b < outputs.size(); ++b) {
            if (a == b || paths[a].empty() || paths[b].empty()) continue;
            const std::string both = outputs[a].name + " and " + outputs[b].name;
            if (a < b && same_file(paths[a], paths[b]))
                return both + " are the same file; give each output a place of its own";
            if (!outputs[b].holds_others && inside(paths[a], paths[b]))
                return outputs[a].name + " lies inside " + outputs[b].name +
                       ", which replaces it; give each output a place of its own";
        }
    return {};
}

}  // namespace tovrix::host
