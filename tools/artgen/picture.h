#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tovrix::artgen {

// A finished picture as a module carries it: opaque colours, one per pixel,
// 0x00RRGGBB, top row first. Pure black (0) is what the panel system leaves
// see-through on elements drawn with transparency; every other colour is
// opaque.
// Where a piece of lettering landed on a picture: the box of its inked
// glyphs, in pixels.
struct TextBox {
    std::string text;
    double left, top, right, bottom;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;
    std::vector<TextBox> texts;  // every text lettered on it, in drawing order
};

// A picture reduced to a palette of at most 256 colours.
struct PalettePicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    std::vector<uint8_t> index;     // one per pixel, top row first
};

// Writes an uncompressed Windows bitmap, rows bottom-up as the format
// prefers, with no timestamps or other varying fields, so the same picture
// always gives the same bytes. Throws std::runtime_error naming the file.
void write_bitmap_24(const std::filesystem::path& file, const Picture& picture);
void write_bitmap_8(const std::filesystem::path& file, const PalettePicture& picture);
// One bit per pixel with the two-colour palette black, white: pixels that are
// pure black give 0, all others 1.
void write_bitmap_1(const std::filesystem::path& file, const Picture& picture);

// Reduces a picture to 256 colours with libimagequant, keeping its
// antialiasing. Pure black stays exactly black, and no pixel that was not
// pure black becomes black, so what is see-through stays so and nothing else
// turns see-through.
PalettePicture quantise(const Picture& picture);

}  // namespace tovrix::artgen
