// The bench's files from the share folder: the page, the sounds it plays,
// and the gallery's reference of every gauge.
#pragma once

#include "bench/server.h"

namespace httplib {
class Server;
}  // namespace httplib

namespace tovrix::app {

void static_routes(httplib::Server& svr, const ServeOptions& options);

}  // namespace tovrix::app
