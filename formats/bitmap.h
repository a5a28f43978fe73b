#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/resource_script.h"

namespace tovrix::host {

// A bitmap as the modules carry it, unpacked to one colour per pixel.
struct Bitmap {
    int width = 0;
    int height = 0;
    int bits_per_pixel = 0;      // as stored in the file: 1, 8 or 24
    std::vector<uint32_t> argb;  // 0xAARRGGBB, unpremultiplied, top row first, alpha 255
};

// Reads an uncompressed Windows bitmap file of 1 or 8 bits per pixel with a
// palette, or 24 bits per pixel, stored bottom-up or top-down. Throws
// ResourceError naming the file on anything it cannot read.
Bitmap read_bitmap(const std::filesystem::path& bmp);

// The same from a bitmap file's bytes held in memory, `name` standing for
// the file in the messages.
Bitmap decode_bitmap(const std::vector<uint8_t>& data, const std::string& name);

}  // namespace tovrix::host
