// The host's system layer over Win32.
#define _CRT_RAND_S  // rand_s, before the C library's first header
#include "sim/os.h"

#include <fcntl.h>
#include <intrin.h>
#include <io.h>
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include "formats/cleanup.h"
#include "formats/folder_lock.h"

namespace tovrix::host::os {

const char* const module_extension = ".gau";

namespace {

// Turns a Win32 error code into one line of text. With the allocate flag, FormatMessageA makes the
// buffer itself and stores its address through the cast pointer, so the text must be copied before
// LocalFree releases it.
std::string system_message(DWORD code)
{
    // Stays null when no message is found; LocalFree accepts null, so the fallback path ("error
    // 126" for code 126) needs no branch of its own.
    char* text = nullptr;
    DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr,
                       code,
                       0,
                       reinterpret_cast<char*>(&text),
                       0,
                       nullptr);
    std::string message = length ? std::string(text, length) : "error " + std::to_string(code);
    LocalFree(text);
    // System messages normally end in a line break, which would split the line the reason is
    // printed in.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message;
}

}  // namespace

void* find_symbol(void* library, const char* name)
{
    FARPROC entry = GetProcAddress(static_cast<HMODULE>(library), name);
    void* address;
    // FARPROC is a function pointer, so its bytes are copied into the void pointer instead of
    // being cast; a null result stays null.
    static_assert(sizeof address == sizeof entry);
    std::memcpy(&address, &entry, sizeof address);
    return address;
}

std::filesystem::path program_folder()
{
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        // A length equal to the buffer size means the path was cut off, so only a shorter one is
        // accepted. Otherwise the buffer doubles: 260, 520, 1040 characters.
        if (length < name.size()) return std::filesystem::path(std::wstring(name.data(), length)).parent_path();
        name.resize(name.size() * 2);
    }
}

// LoadLibraryA looks in the program's folder, the system folders, this one
// directory and PATH. An empty directory also drops the current folder from
// the search.
void set_library_search(const std::optional<std::filesystem::path>& folder)
{
    SetDllDirectoryW(folder ? folder->c_str() : L"");
}

// The program and the libraries share msvcrt.dll, and with it this
// environment.
void set_environment(const char* name, const std::string& value) { _putenv_s(name, value.c_str()); }

namespace {

constexpr const wchar_t* folder_prefix = L"tovrix-";
constexpr size_t random_letters = 6;

// tovrix-XXXXXX as process_temp_folder makes it; a name of digits alone is
// an older host's folder, named after its process and never locked.
bool of_our_pattern(const std::wstring& name)
{
    const size_t prefix = std::wcslen(folder_prefix);
    if (name.size() != prefix + random_letters || name.compare(0, prefix, folder_prefix) != 0) return false;
    bool digits_only = true;
    for (wchar_t c : name.substr(prefix)) {
        const bool digit = c >= L'0' && c <= L'9';
        if (!digit && !(c >= L'a' && c <= L'z') && !(c >= L'A' && c <= L'Z')) return false;
        digits_only = digits_only && digit;
    }
    return !digits_only;
}

// Removes what the folder holds, a link (a reparse point) as itself, never
// what it points at.
void empty_folder(const std::filesystem::path& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder / L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::filesystem::path entry = folder / name;
        const DWORD attributes = found.dwFileAttributes;
        if (attributes & FILE_ATTRIBUTE_READONLY)
            SetFileAttributesW(entry.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            DeleteFileW(entry.c_str());
            continue;
        }
        if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) empty_folder(entry);
        RemoveDirectoryW(entry.c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// Removes the folders of our pattern in `temp` whose lock no live process
// holds.
void remove_stale_folders(const std::filesystem::path& temp)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((temp / (std::wstring(folder_prefix) + L"*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const DWORD attributes = found.dwFileAttributes;
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
            !of_our_pattern(found.cFileName))
            continue;
        const std::filesystem::path folder = temp / found.cFileName;
        {
            FolderLock lock(folder);
            if (lock.outcome() != FolderLock::Outcome::held) continue;
            empty_folder(folder);  // all but the lock file, open
        }
        RemoveDirectoryW(folder.c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

struct ProcessFolder {
    std::mutex guard;
    std::filesystem::path path;
    std::optional<FolderLock> lock;
};

ProcessFolder& process_folder()
{
    static ProcessFolder the_folder;
    return the_folder;
}

std::wstring random_name()
{
    static const wchar_t letters[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::wstring name = folder_prefix;
    for (size_t i = 0; i < random_letters; ++i) {
        unsigned value = 0;
        rand_s(&value);
        name += letters[value % (std::size(letters) - 1)];
    }
    return name;
}

}  // namespace

std::filesystem::path process_temp_folder()
{
    ProcessFolder& f = process_folder();
    std::lock_guard lock(f.guard);
    if (f.lock) return f.path;
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    remove_stale_folders(temp);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::filesystem::path folder = temp / random_name();
        // Created anew: fails if anything stands at that name.
        if (!CreateDirectoryW(folder.c_str(), nullptr)) {
            if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
            throw std::runtime_error(temp.string() + ": no private folder for the module copies can be made there: " +
                                     system_message(GetLastError()));
        }
        f.lock.emplace(folder);
        if (f.lock->outcome() != FolderLock::Outcome::held) {  // another run's sweep took it
            f.lock.reset();
            continue;
        }
        f.path = folder;
        cleanup::add(f.path);
        return f.path;
    }
    throw std::runtime_error(temp.string() + ": no private folder for the module copies can be made there");
}

void remove_process_temp_folder()
{
    ProcessFolder& f = process_folder();
    std::lock_guard lock(f.guard);
    if (!f.lock) return;
    empty_folder(f.path);
    f.lock.reset();  // and with it the lock file
    RemoveDirectoryW(f.path.c_str());
    cleanup::drop(f.path);
}

// The copy is written through a handle that shares reading alone, then
// held through one for reading alone that shares reading alone (reopened
// from the first, not by name): while the loader opens it by name and for
// as long as it stays loaded, no one can write, rename or remove it.
LoadedCopy load_private_copy(const std::filesystem::path& file, std::string& reason)
{
    static unsigned counter = 0;
    LoadedCopy loaded;
    loaded.copy = process_temp_folder() / (std::to_string(counter++) + "-" + file.filename().string());
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        reason = "cannot be read";
        return loaded;
    }
    HANDLE out = CreateFileW(
        loaded.copy.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        reason = loaded.copy.string() + ": " + system_message(GetLastError());
        return loaded;
    }
    bool written = true;
    std::vector<char> buffer(1 << 16);
    while (written && in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        DWORD put = 0;
        const auto got = static_cast<DWORD>(in.gcount());
        written = got == 0 || (WriteFile(out, buffer.data(), got, &put, nullptr) && put == got);
    }
    written = written && in.eof();
    HANDLE reading =
        written ? ReOpenFile(out, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, 0) : INVALID_HANDLE_VALUE;
    CloseHandle(out);
    HANDLE held = INVALID_HANDLE_VALUE;
    if (reading != INVALID_HANDLE_VALUE) {
        held = ReOpenFile(reading, GENERIC_READ, FILE_SHARE_READ, 0);
        CloseHandle(reading);
    }
    if (held == INVALID_HANDLE_VALUE) {
        reason = loaded.copy.string() + ": " + system_message(GetLastError());
        DeleteFileW(loaded.copy.c_str());
        return loaded;
    }
    loaded.library = LoadLibraryW(loaded.copy.c_str());
    if (!loaded.library) {
        reason = system_message(GetLastError());
        CloseHandle(held);
        DeleteFileW(loaded.copy.c_str());
        return loaded;
    }
    loaded.file = reinterpret_cast<intptr_t>(held);
    return loaded;
}

void unload_private_copy(LoadedCopy& loaded)
{
    if (loaded.library) FreeLibrary(static_cast<HMODULE>(loaded.library));
    if (loaded.file != -1) CloseHandle(reinterpret_cast<HANDLE>(loaded.file));
    if (!loaded.copy.empty()) DeleteFileW(loaded.copy.c_str());
    loaded = {};
}

void binary_standard_output()
{
    // Text already buffered is written out under the old mode before the switch.
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

namespace {

// The innermost guarded call of this thread.
struct Guard {
    void* jump[5];  // __builtin_setjmp's
    const char* fault = nullptr;
    Guard* outer = nullptr;
    DWORD handlers = 0;  // the head of the thread's chain of exception handlers
};
thread_local Guard* innermost = nullptr;

// The C runtime's names of the faults, as the POSIX build reports them.
const char* fault_name(DWORD code)
{
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION:
        case EXCEPTION_IN_PAGE_ERROR:
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
        case EXCEPTION_STACK_OVERFLOW: return "SIGSEGV";
        case EXCEPTION_DATATYPE_MISALIGNMENT: return "SIGBUS";
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
        case EXCEPTION_INT_OVERFLOW:
        case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        case EXCEPTION_FLT_INVALID_OPERATION:
        case EXCEPTION_FLT_OVERFLOW:
        case EXCEPTION_FLT_UNDERFLOW:
        case EXCEPTION_FLT_INEXACT_RESULT:
        case EXCEPTION_FLT_DENORMAL_OPERAND:
        case EXCEPTION_FLT_STACK_CHECK: return "SIGFPE";
        case EXCEPTION_ILLEGAL_INSTRUCTION:
        case EXCEPTION_PRIV_INSTRUCTION: return "SIGILL";
        default: return nullptr;
    }
}

[[noreturn]] void back_to_the_call(Guard* guard, const char* fault)
{
    guard->fault = fault;
    __builtin_longjmp(guard->jump, 1);
}

LPTOP_LEVEL_EXCEPTION_FILTER earlier_filter = nullptr;

// Only what no handler took: an exception the module or the system handles
// itself is none of ours.
LONG WINAPI on_unhandled(EXCEPTION_POINTERS* exception)
{
    const char* fault = fault_name(exception->ExceptionRecord->ExceptionCode);
    if (Guard* guard = innermost; guard && fault) back_to_the_call(guard, fault);
    return earlier_filter ? earlier_filter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

void on_abort(int signal)
{
    if (Guard* guard = innermost) back_to_the_call(guard, "SIGABRT");
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

// The program and the modules share msvcrt.dll: its abort() raises SIGABRT
// through the handler set here. A fault is told to the call that a guard
// runs, so the hooks are not needed here.
void catch_module_faults(const ModuleFaultHooks&)
{
    static std::once_flag once;
    std::call_once(once, [] {
        earlier_filter = SetUnhandledExceptionFilter(on_unhandled);
        std::signal(SIGABRT, on_abort);
    });
}

// The jump comes back from the exception's dispatch, which put handlers of
// its own at the head of the chain: the head of before the call is put back.
const char* guard_module_call(void (*body)(void*), void* context)
{
    Guard guard;
    guard.outer = innermost;
    guard.handlers = __readfsdword(0);
    if (__builtin_setjmp(guard.jump) != 0) {
        __writefsdword(0, guard.handlers);
        innermost = guard.outer;
        std::signal(SIGABRT, on_abort);  // the runtime puts back the default before a handler runs
        return guard.fault;
    }
    innermost = &guard;
    try {
        body(context);
    } catch (...) {
        innermost = guard.outer;
        throw;
    }
    innermost = guard.outer;
    return nullptr;
}

}  // namespace tovrix::host::os
