// The host's system layer over Win32.
#include "sim/os.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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

void* load_library(const std::filesystem::path& file, std::string& reason)
{
    HMODULE handle = LoadLibraryW(file.c_str());
    // The error code is read at once, because a later system call may overwrite it.
    if (!handle) reason = system_message(GetLastError());
    return handle;
}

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

void unload_library(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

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

std::filesystem::path process_temp_folder()
{
    auto dir = std::filesystem::temp_directory_path() / ("tovrix-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(dir);
    return dir;
}

// A lock file in the folder, opened without sharing and removed when closed.
FolderLock::FolderLock(const std::filesystem::path& folder)
{
    // The open handle is the lock, not the file's existence: share mode 0 refuses a second open,
    // while OPEN_ALWAYS accepts a file that is already there.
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
    // Only the held outcome has a real handle to close.
    if (m_outcome == Outcome::held) CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

void binary_standard_output()
{
    // Text already buffered is written out under the old mode before the switch.
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace tovrix::host::os
