/*
 * Turns an uncompressed Windows bitmap into 32-bit ARGB pixels, top row first. The file path only
 * loads the bytes and hands them to the in-memory decoder, which does all the checking. The
 * decoder works in file order: headers, size limits, palette, then pixels. Each stage relies on
 * bounds proved by the one before, so the order of the checks matters. Failures leave as
 * ResourceError, and no partial image is returned.
 */
#include "formats/bitmap.h"

#include <string>

#include "formats/bmp_layout.h"

namespace tovrix::host {

namespace {

// Little-endian fields of the file and info headers.
uint32_t u32(const std::vector<uint8_t>& b, size_t at)
{
    // No bounds check here: the caller must know that at + 3 lies inside the buffer.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t u16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
int32_t s32(const std::vector<uint8_t>& b, size_t at) { return static_cast<int32_t>(u32(b, at)); }

constexpr size_t file_header_size = bmp_file_header_size;
constexpr uint32_t info_header_size = bmp_info_header_size;
constexpr uint32_t compression_none = bmp_compression_none;
constexpr int64_t largest_side = 32768;
constexpr int64_t largest_area = int64_t(1) << 25;  // pixels: 128 MiB in memory

}  // namespace

Bitmap read_bitmap(const std::filesystem::path& bmp)
{
    std::vector<uint8_t> data;
    // An InputError from reading is rethrown with its message as ResourceError, the type the
    // decoder throws too.
    try {
        const std::string file = read_input_file(bmp, bitmap_file_limit);
        data.assign(file.begin(), file.end());
    } catch (const InputError& e) {
        throw ResourceError(e.what());
    }
    return decode_bitmap(data, bmp.string());
}

Bitmap decode_bitmap(const std::vector<uint8_t>& data, const std::string& name)
{
    // Always throws; the Bitmap return type only allows the form "return fail(...)".
    auto fail = [&](const std::string& what) -> Bitmap { throw ResourceError(name + ": " + what); };

    // At least 54 bytes are guaranteed from here on, which covers every fixed header read below,
    // the last ending at offset 49.
    if (data.size() < file_header_size + info_header_size || data[0] != 'B' || data[1] != 'M')
        return fail("not a Windows bitmap file");
    const uint32_t pixels_at = u32(data, 10);
    const uint32_t header_size = u32(data, 14);
    if (header_size < info_header_size || header_size > data.size() - file_header_size)
        return fail("unsupported bitmap header of " + std::to_string(header_size) + " bytes");

    // Held in 64 bits so that negating a height of -2147483648 and multiplying the sides cannot
    // overflow.
    const int64_t width = s32(data, 18);
    const int64_t signed_height = s32(data, 22);
    const uint16_t planes = u16(data, 26);
    const int bpp = u16(data, 28);
    const uint32_t compression = u32(data, 30);
    const uint32_t colours_used = u32(data, 46);

    const bool top_down = signed_height < 0;
    const int64_t height = top_down ? -signed_height : signed_height;
    if (width <= 0 || height <= 0 || width > largest_side || height > largest_side)
        return fail("unsupported size " + std::to_string(width) + " x " + std::to_string(signed_height));
    // The side limits alone would admit 2^30 pixels; 32768 x 1024 is exactly the largest area
    // accepted.
    if (width * height > largest_area)
        return fail("unsupported size " + std::to_string(width) + " x " + std::to_string(signed_height) +
                    ": more than " + std::to_string(largest_area) + " pixels");
    if (planes != 1) return fail("unsupported plane count " + std::to_string(planes));
    if (bpp != 1 && bpp != 8 && bpp != 24)
        return fail("unsupported depth of " + std::to_string(bpp) + " bits per pixel (1, 8 or 24 are read)");
    if (compression != compression_none) return fail("compressed bitmaps are not read");

    // The palette follows the info header: blue, green, red, unused.
    std::vector<uint32_t> palette;
    if (bpp != 24) {
        const uint64_t full = uint64_t(1) << bpp;
        // A count of zero means the full palette, 256 entries at 8 bits.
        const uint64_t count = colours_used == 0 ? full : colours_used;
        if (count > full)
            return fail("palette of " + std::to_string(count) + " colours is too large for " + std::to_string(bpp) +
                        " bits per pixel");
        const uint64_t palette_at = file_header_size + header_size;
        // The entries must end at or before the first pixel byte, not merely within the file.
        if (palette_at + count * 4 > data.size() || palette_at + count * 4 > pixels_at)
            return fail("palette runs past the pixel data or the end of the file");
        for (uint64_t i = 0; i < count; ++i) {
            const size_t at = size_t(palette_at + i * 4);
            // The fourth stored byte is ignored and alpha forced to 255.
            palette.push_back(0xFF000000u | uint32_t(data[at + 2]) << 16 | uint32_t(data[at + 1]) << 8 | data[at]);
        }
    }

    const uint64_t stride = bmp_row_stride(uint64_t(width), uint64_t(bpp));
    // The lower bound matters for 24-bit files, which skip the palette check. Testing before the
    // resize rejects a short file claiming large dimensions without allocating its pixels.
    if (pixels_at < file_header_size + header_size || uint64_t(pixels_at) + stride * uint64_t(height) > data.size())
        return fail("pixel data runs past the end of the file");

    Bitmap out;
    out.width = int(width);
    out.height = int(height);
    out.bits_per_pixel = bpp;
    out.argb.resize(size_t(width * height));
    for (int64_t y = 0; y < height; ++y) {
        // With height 3 stored bottom-up, output row 0 comes from stored row 2.
        const int64_t stored_row = top_down ? y : height - 1 - y;
        const uint8_t* row = data.data() + pixels_at + stored_row * stride;
        uint32_t* dest = out.argb.data() + y * width;
        for (int64_t x = 0; x < width; ++x) {
            if (bpp == 24) {
                const uint8_t* p = row + x * 3;
                dest[x] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
                continue;
            }
            // One-bit pixels run from the high bit down: x = 10 is bit 5 of byte 1.
            const unsigned index = bpp == 8 ? row[x] : (row[x / 8] >> (7 - x % 8)) & 1u;
            // A palette may hold fewer than 2^bpp entries, so with 16 colours an 8-bit pixel of 16
            // fails here.
            if (index >= palette.size())
                return fail("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") uses colour " +
                            std::to_string(index) + " beyond the palette of " + std::to_string(palette.size()));
            dest[x] = palette[index];
        }
    }
    return out;
}

}  // namespace tovrix::host
