#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tools/artgen/picture.h"

namespace tovrix::artgen {

namespace {

constexpr uint32_t file_header_size = 14;
constexpr uint32_t info_header_size = 40;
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

uint32_t stride_of(int width, int bits) { return (uint32_t(width) * uint32_t(bits) + 31) / 32 * 4; }

// Both headers and the palette; the pixel rows follow.
std::vector<uint8_t> headers(int width, int height, int bits, const std::vector<uint32_t>& palette)
{
    const uint32_t palette_size = uint32_t(palette.size()) * 4;
    const uint32_t pixels_at = file_header_size + info_header_size + palette_size;
    const uint32_t image_size = stride_of(width, bits) * uint32_t(height);
    std::vector<uint8_t> b;
    b.reserve(pixels_at + image_size);
    b.push_back('B');
    b.push_back('M');
    put32(b, pixels_at + image_size);
    put32(b, 0);
    put32(b, pixels_at);
    put32(b, info_header_size);
    put32(b, uint32_t(width));
    put32(b, uint32_t(height));  // positive: bottom row first
    put16(b, 1);
    put16(b, uint32_t(bits));
    put32(b, 0);  // uncompressed
    put32(b, image_size);
    put32(b, pixels_per_metre);
    put32(b, pixels_per_metre);
    put32(b, uint32_t(palette.size()));
    put32(b, 0);
    for (uint32_t c : palette) {
        b.push_back(uint8_t(c));
        b.push_back(uint8_t(c >> 8));
        b.push_back(uint8_t(c >> 16));
        b.push_back(0);
    }
    return b;
}

void save(const std::filesystem::path& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error(file.string() + ": cannot be written");
}

}  // namespace

void write_bitmap_24(const std::filesystem::path& file, const Picture& p)
{
    auto b = headers(p.width, p.height, 24, {});
    const size_t stride = stride_of(p.width, 24);
    const size_t start = b.size();
    b.resize(start + stride * size_t(p.height));
    for (int y = 0; y < p.height; ++y) {
        const uint32_t* row = p.rgb.data() + size_t(y) * size_t(p.width);
        uint8_t* out = b.data() + start + size_t(p.height - 1 - y) * stride;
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
    auto b = headers(p.width, p.height, 8, p.palette);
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
    auto b = headers(p.width, p.height, 1, {0x000000, 0xFFFFFF});
    const uint32_t stride = stride_of(p.width, 1);
    for (int y = p.height - 1; y >= 0; --y) {
        const uint32_t* row = p.rgb.data() + size_t(y) * size_t(p.width);
        const size_t start = b.size();
        b.resize(start + stride);
        for (int x = 0; x < p.width; ++x)
            if (row[x] != 0)
                b[start + size_t(x / 8)] |= uint8_t(0x80u >> (x % 8));
    }
    save(file, b);
}

}  // namespace tovrix::artgen
