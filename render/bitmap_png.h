// A module bitmap as a PNG file's bytes, for painters outside this process
// (the bench's page).
#pragma once

#include <string>

#include "formats/bitmap.h"

namespace tovrix::render {

enum class BlackKey { opaque, see_through };

// 8-bit RGBA PNG of the bitmap; with see_through, pure black (0,0,0) pixels
// get alpha 0, as the panel system's transparency draws them.
std::string encode_png(const tovrix::host::Bitmap& bitmap, BlackKey key);

}  // namespace tovrix::render
