/*
 * Writes pictures as BMP files of 24, 8 or 1 bit a pixel. Each writer starts a buffer with the
 * headers, appends the pixel rows to it with the bottom row first, as the format stores them, and
 * hands the whole to save(). Every row takes a full stride, and resizing the buffer fills it with
 * zeros, so the padding after the last pixel needs no code of its own.
 */
#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>

#include "formats/bmp_layout.h"
#include "tools/artgen/picture.h"

namespace tovrix::artgen {

namespace {

using host::bitmap_headers;

size_t stride_of(int width, int bits) { return size_t(host::bmp_row_stride(uint64_t(width), uint64_t(bits))); }

void save(const std::filesystem::path& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error(file.string() + ": cannot be written");
}

}  // namespace

void write_bitmap_24(const std::filesystem::path& file, const Picture& p)
{
    auto b = bitmap_headers(p.width, p.height, 24, {});
    const size_t stride = stride_of(p.width, 24);
    const size_t start = b.size();
    b.resize(start + stride * size_t(p.height));
    for (int y = 0; y < p.height; ++y) {
        const uint32_t* row = p.rgb.data() + size_t(y) * size_t(p.width);
        // In a picture 3 rows high, row 0 goes to slot 2, the last in the file.
        uint8_t* out = b.data() + start + size_t(p.height - 1 - y) * stride;
        // Lowest byte first, so 0xRRGGBB is stored as blue, green, red.
        for (int x = 0; x < p.width; ++x) {
            *out++ = uint8_t(row[x]);
            *out++ = uint8_t(row[x] >> 8);
            *out++ = uint8_t(row[x] >> 16);
        }
    }
    save(file, b);
}

void write_bitmap_8(const std::filesystem::path& file, const PalettePicture& p)
{
    auto b = bitmap_headers(p.width, p.height, 8, p.palette);
    const size_t stride = stride_of(p.width, 8);
    const size_t start = b.size();
    b.resize(start + stride * size_t(p.height));
    for (int y = 0; y < p.height; ++y) {
        const uint8_t* row = p.index.data() + size_t(y) * size_t(p.width);
        std::copy(row, row + p.width, b.data() + start + size_t(p.height - 1 - y) * stride);
    }
    save(file, b);
}

void write_bitmap_1(const std::filesystem::path& file, const Picture& p)
{
    auto b = bitmap_headers(p.width, p.height, 1, {0x000000, 0xFFFFFF});
    const size_t stride = stride_of(p.width, 1);
    for (int y = p.height - 1; y >= 0; --y) {
        const uint32_t* row = p.rgb.data() + size_t(y) * size_t(p.width);
        const size_t start = b.size();
        b.resize(start + stride);
        // The leftmost pixel is the top bit: x = 10 sets 0x20 in byte 1. Any colour but 0 counts
        // as white, palette entry 1.
        for (int x = 0; x < p.width; ++x)
            if (row[x] != 0) b[start + size_t(x / 8)] |= uint8_t(0x80u >> (x % 8));
    }
    save(file, b);
}

}  // namespace tovrix::artgen
