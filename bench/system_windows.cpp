#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>

#include "bench/server.h"
#include "bench/system.h"
#include "formats/bitmap.h"
#include "formats/bmp_layout.h"
#include "sim/os.h"
#include "sim/runner.h"

namespace tovrix::app {

namespace {

// The console's control handler runs on a thread of the system's own.
// Closing the console ends the process once the handler returns: it waits
// (within the few seconds the system gives) for the bench to unload the
// modules first.
std::mutex stop_mutex;
std::condition_variable stop_changed;
bool stopping = false, stopped = false;

BOOL WINAPI on_console_event(DWORD event)
{
    std::unique_lock lock(stop_mutex);
    stopping = true;
    stop_changed.notify_all();
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        stop_changed.wait_for(lock, std::chrono::seconds(4), [] { return stopped; });
    return TRUE;
}

BOOL CALLBACK collect_bitmap(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR ids)
{
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::set<int32_t>*>(ids)->insert(static_cast<int32_t>(reinterpret_cast<uintptr_t>(name)));
    return TRUE;
}

void put_u32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int n = 0; n < 4; ++n) b[at + static_cast<size_t>(n)] = static_cast<uint8_t>(v >> (8 * n));
}

// A bitmap resource is a bitmap file without its file header: the header
// put back in front, it reads as the file it was made from.
std::vector<uint8_t> as_bitmap_file(const uint8_t* data, uint32_t size)
{
    std::vector<uint8_t> file(data, data + size);
    file.insert(file.begin(), host::bmp_file_header_size, 0);
    uint32_t pixels_at = host::bmp_file_header_size;
    if (size >= host::bmp_info_header_size) {
        BITMAPINFOHEADER info;
        std::memcpy(&info, data, sizeof info);
        uint32_t colours = info.biClrUsed ? info.biClrUsed : info.biBitCount <= 8 ? 1u << info.biBitCount : 0u;
        pixels_at += info.biSize + colours * 4;
    }
    file[0] = 'B';
    file[1] = 'M';
    put_u32(file, 2, static_cast<uint32_t>(file.size()));
    put_u32(file, 10, pixels_at);
    return file;
}

}  // namespace

StopRequests::StopRequests() { SetConsoleCtrlHandler(on_console_event, TRUE); }

StopRequests::~StopRequests()
{
    SetConsoleCtrlHandler(on_console_event, FALSE);
    std::lock_guard lock(stop_mutex);
    stopped = true;
    stop_changed.notify_all();
}

void StopRequests::wait()
{
    std::unique_lock lock(stop_mutex);
    stop_changed.wait(lock, [] { return stopping; });
}

void StopRequests::stop() { on_console_event(CTRL_C_EVENT); }

void open_in_browser(const std::string& url, std::ostream& err)
{
    std::wstring wide(url.begin(), url.end());  // the address is ASCII
    auto started =
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (started <= 32) err << "tovrix: warning: the browser could not be started: open " << url << " yourself\n";
}

// Each module's bitmaps from the module file itself, mapped as data: none
// of its code runs.
host::Art bench_art(const ServeOptions& options)
{
    host::Art art;
    for (const char* module : host::module_names) {
        std::filesystem::path file = host::module_file(options.module_dir, module);
        HMODULE image =
            LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        if (!image)
            throw host::ResourceError(file.string() + ": cannot be read for its bitmaps (error " +
                                      std::to_string(GetLastError()) + ")");
        std::set<int32_t> ids;
        EnumResourceNamesW(
            image, MAKEINTRESOURCEW(2) /* RT_BITMAP */, collect_bitmap, reinterpret_cast<LONG_PTR>(&ids));
        try {
            for (int32_t id : ids) {
                std::string name = file.string() + ": bitmap " + std::to_string(id);
                HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(2));
                HGLOBAL loaded = found ? LoadResource(image, found) : nullptr;
                const auto* data = static_cast<const uint8_t*>(loaded ? LockResource(loaded) : nullptr);
                if (!data) throw host::ResourceError(name + ": cannot be loaded");
                art.add(module, id, host::decode_bitmap(as_bitmap_file(data, SizeofResource(image, found)), name));
            }
        } catch (...) {
            FreeLibrary(image);
            throw;
        }
        FreeLibrary(image);
    }
    return art;
}

std::filesystem::path default_share_dir() { return host::os::program_folder().parent_path() / "share" / "tovrix"; }

}  // namespace tovrix::app
