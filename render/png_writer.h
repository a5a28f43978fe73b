// Writing a painted picture as PNG.
#pragma once

#include <cairo.h>

#include <filesystem>

namespace tovrix::render {

// Writes an RGB24 image surface as an 8-bit RGB PNG. Uses libpng with fast
// compression: a flight's report writes dozens of panel pictures, and Cairo's
// own writer spends most of their time compressing. RenderError naming the
// file when it cannot be written.
void write_png_file(cairo_surface_t* surface, const std::filesystem::path& file);

}  // namespace tovrix::render
