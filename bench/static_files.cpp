#include "bench/static_files.h"

#include <fstream>
#include <sstream>

#include <httplib.h>

#include "bench/routes.h"

namespace tovrix::app {

void static_routes(httplib::Server& svr, const ServeOptions& options)
{
    std::filesystem::path reference = options.share_dir / "gauges.json";
    svr.Get("/api/gauges", [reference](const httplib::Request&, httplib::Response& res) {
        std::ifstream in(reference, std::ios::binary);
        if (!in) return error(res, 404, reference.string() + ": the gauge reference was not built");
        std::ostringstream text;
        text << in.rdbuf();
        res.set_content(text.str(), "application/json");
    });

    // The page, and the sounds it plays. The library refuses any path with
    // a ".." part and anything outside these folders.
    svr.set_mount_point("/", (options.share_dir / "web").string());
    svr.set_mount_point("/sound", (options.sound_root / "sound").string());
    svr.set_file_extension_and_mimetype_mapping("mjs", "text/javascript");
}

}  // namespace tovrix::app
