// What the bench needs of the operating system besides sockets: the user's
// request to stop (Ctrl+C, SIGTERM, the console closed), the desktop's
// browser, and where its bitmaps come from. bench_system_posix.cpp and
// bench_system_windows.cpp give it.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "display/art.h"

namespace tovrix::app {

struct ServeOptions;

// Catches the requests to stop from its construction on; made before any
// other thread, so that the requests come here and to no other thread.
class StopRequests {
public:
    StopRequests();
    ~StopRequests();
    StopRequests(const StopRequests&) = delete;
    StopRequests& operator=(const StopRequests&) = delete;

    // Until the user asks to stop, or stop() is called.
    void wait();
    void stop();
};

// Opens the page in the desktop's browser, without waiting; a warning on
// `err` when it cannot.
void open_in_browser(const std::string& url, std::ostream& err);

// The modules' bitmaps: natively the generated art files in the art folder,
// found through the resource scripts; on Windows the bitmap resources of
// the very modules flown, read from the .gau files.
host::Art bench_art(const ServeOptions& options);

// The bench's bundled files (web/, panels/): share/tovrix beside the
// program's folder.
std::filesystem::path default_share_dir();

}  // namespace tovrix::app
