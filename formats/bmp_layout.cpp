/*
 * Builds the bytes that precede the pixel rows of an uncompressed bitmap, appended field by field
 * in little-endian order. The order and width of the put calls are the layout, so a change to one
 * shifts everything after it.
 */
#include "formats/bmp_layout.h"

namespace tovrix::host {

namespace {

constexpr uint32_t pixels_per_metre = 2835;  // 72 dots per inch

void put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

}  // namespace

std::vector<uint8_t> bitmap_headers(int width, int height, int bits, const std::vector<uint32_t>& palette)
{
    const uint32_t palette_size = uint32_t(palette.size()) * 4;
    const uint32_t pixels_at = bmp_file_header_size + bmp_info_header_size + palette_size;
    // A 3 x 2 image at 24 bits has 12-byte rows, so 24 bytes of pixels and a file of 54 + 24 = 78.
    const auto image_size = uint32_t(bmp_row_stride(uint64_t(width), uint64_t(bits)) * uint64_t(height));
    std::vector<uint8_t> b;
    b.reserve(pixels_at + image_size);
    b.push_back('B');
    b.push_back('M');
    put32(b, pixels_at + image_size);
    put32(b, 0);
    put32(b, pixels_at);
    put32(b, bmp_info_header_size);
    put32(b, uint32_t(width));
    put32(b, uint32_t(height));  // positive: bottom row first
    put16(b, 1);
    put16(b, uint32_t(bits));
    put32(b, bmp_compression_none);
    put32(b, image_size);
    put32(b, pixels_per_metre);
    put32(b, pixels_per_metre);
    put32(b, uint32_t(palette.size()));
    put32(b, 0);
    for (uint32_t c : palette) {
        // Entry 0x00302010 is stored as 10 20 30 00; its top byte is dropped.
        b.push_back(uint8_t(c));
        b.push_back(uint8_t(c >> 8));
        b.push_back(uint8_t(c >> 16));
        b.push_back(0);
    }
    return b;
}

}  // namespace tovrix::host
