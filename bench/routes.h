// The bench's HTTP routes: the checks every request passes, the session's
// state and the page's actions on it, the stream of frames and sounds, and
// scenario playback; the page's own files in static_files.h.
#pragma once

#include <string>

#include "bench/server.h"
#include "bench/session_state.h"
#include "bench/streams.h"

namespace httplib {
class Server;
struct Response;
}  // namespace httplib

namespace tovrix::app {

void routes(httplib::Server& svr, Bench& bench, Broadcast& broadcast, const ServeOptions& options);

// An answer of `status` saying what went wrong: {"error": what}.
void error(httplib::Response& res, int status, const std::string& what);

}  // namespace tovrix::app
