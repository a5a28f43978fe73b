#include "bench/static_files.h"

#include <fstream>
#include <optional>
#include <sstream>

#include <httplib.h>

#include "bench/routes.h"

namespace tovrix::app {

namespace {

// A file's whole text; nullopt when it cannot be read.
std::optional<std::string> file_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

void static_routes(httplib::Server& svr, const ServeOptions& options)
{
    std::filesystem::path reference = options.share_dir / "gauges.json";
    svr.Get("/api/gauges", [reference](const httplib::Request&, httplib::Response& res) {
        auto text = file_text(reference);
        if (!text) return error(res, 404, reference.string() + ": the gauge reference was not built");
        res.set_content(*text, "application/json");
    });

    // A screen of one gauge or one window: the page finds which in its path.
    std::filesystem::path screen = options.share_dir / "web" / "screen.html";
    svr.Get(R"(/(gauge/[A-Za-z0-9_]{1,64}|window/\d{1,4}))", [screen](const httplib::Request&, httplib::Response& res) {
        auto text = file_text(screen);
        if (!text) return error(res, 404, screen.string() + ": the screen page is not there");
        res.set_content(*text, "text/html");
    });

    // The page, and the sounds it plays. The library refuses any path with
    // a ".." part and anything outside these folders.
    svr.set_mount_point("/", (options.share_dir / "web").string());
    svr.set_mount_point("/sound", (options.sound_root / "sound").string());
    svr.set_file_extension_and_mimetype_mapping("mjs", "text/javascript");
}

}  // namespace tovrix::app
