// `tovrix serve`: the live bench. An HTTP server (on loopback unless told
// otherwise) that flies a live session of both modules frame by frame and
// serves one page that paints the panel from the session's display lists,
// sends clicks and inputs back, and plays the sounds.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "bench/feed_address.h"

namespace tovrix::app {

struct ServeOptions {
    std::filesystem::path module_dir;
    std::filesystem::path sound_root;  // holds sound/TOVRIX/
    std::filesystem::path share_dir;   // holds web/
    std::filesystem::path art_dir;
    std::filesystem::path panel_file;
    std::optional<std::filesystem::path> scenario_file;  // played live, then the session goes on
    // Feed mode: the inputs come from the simulator's link, not a scenario.
    std::optional<FeedAddress> feed;
    std::string host = "127.0.0.1";
    int port = 8017;  // 0: any free port
    bool open = false;
    // What every request must carry off loopback (serve() makes it); empty
    // on loopback.
    std::string access_token;
};

// Whether the address is one of this machine's loopback addresses.
bool is_loopback(const std::string& host);

// Serves until SIGINT or SIGTERM. Prints the page's address on `out` once
// it listens (and in feed mode, then the feed's), a warning on `err` for a
// non-loopback address. Throws on a
// bad scenario or panel file (their own errors) or an address it cannot
// bind (std::runtime_error).
int serve(const ServeOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tovrix::app
