// The gallery: every gauge of both modules drawn alone at twice its size,
// each into a PNG of its own and all together into one contact sheet with
// each gauge's MODULE!GAUGE under it.
#pragma once

#include <filesystem>
#include <string>

namespace tovrix::app {

inline constexpr double gallery_scale = 2.0;

struct GalleryJob {
    std::filesystem::path out_dir;  // created if missing
    std::filesystem::path module_dir;
    std::filesystem::path art_dir;
};

// "TOVRIX_PNLFLD-TOVRIXCPNL.png": the module, a hyphen (no name has one) and
// the gauge; no '!', which shells expand.
std::string gallery_file_name(const std::string& module, const std::string& gauge);

struct GallerySummary {
    size_t gauges = 0;
    std::filesystem::path sheet;  // out_dir/gallery.png
};

// Flies the gallery's state (see docs/command-line.md) and writes every
// picture under a temporary name, putting them in place only once all are
// written. SnapshotError or InputError for bad art, RenderError or
// std::runtime_error naming the file for one that cannot be written.
GallerySummary write_gallery(const GalleryJob& job);

}  // namespace tovrix::app
