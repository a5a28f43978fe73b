// The Windows bitmap file's layout, as read (bitmap.h) and as written
// (bitmap_headers): a 14-byte file header, a 40-byte info header, the
// palette, then the pixel rows, each padded to whole 32-bit words.
#pragma once

#include <cstdint>
#include <vector>

namespace tovrix::host {

inline constexpr uint32_t bmp_file_header_size = 14;
inline constexpr uint32_t bmp_info_header_size = 40;  // later versions extend it
inline constexpr uint32_t bmp_compression_none = 0;

// Bytes in one stored row of `width` pixels at `bits` bits per pixel.
constexpr uint64_t bmp_row_stride(uint64_t width, uint64_t bits) { return (width * bits + 31) / 32 * 4; }

// Both headers and the palette (0x00RRGGBB entries) of an uncompressed
// bitmap stored bottom row first at 72 dots per inch; the pixel rows follow.
std::vector<uint8_t> bitmap_headers(int width, int height, int bits, const std::vector<uint32_t>& palette);

}  // namespace tovrix::host
