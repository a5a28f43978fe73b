/*
 * Reduces a picture to palette indices with libimagequant, then repairs the result so that black
 * falls exactly where the source is black. Pixels go in as opaque RGBA, the library chooses a
 * palette and remaps to it, and the palette is copied out before the repair pass, which may change
 * indices or append a colour. The library's handles sit in LiqPtr, so a throw at any stage still
 * frees them.
 */
#include <libimagequant.h>

#include <limits>
#include <memory>
#include <stdexcept>

#include "tools/artgen/picture.h"

namespace tovrix::artgen {

namespace {

struct LiqDelete {
    void operator()(liq_attr* a) const { liq_attr_destroy(a); }
    void operator()(liq_image* i) const { liq_image_destroy(i); }
    void operator()(liq_result* r) const { liq_result_destroy(r); }
};
template <typename T>
using LiqPtr = std::unique_ptr<T, LiqDelete>;

// Squared RGB distance, enough for ranking colours without a root: 0x102030 against 0x102233 gives
// 0 + 4 + 9 = 13.
int distance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int c = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        d += c * c;
    }
    return d;
}

}  // namespace

PalettePicture quantise(const Picture& picture)
{
    const size_t count = picture.rgb.size();
    std::vector<liq_color> rgba(count);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t c = picture.rgb[i];
        rgba[i] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255};
    }

    LiqPtr<liq_attr> attr(liq_attr_create());
    liq_set_max_colors(attr.get(), 256);
    // Large pictures are mostly flat panels; a faster search serves them.
    liq_set_speed(attr.get(), count > 200000 ? 8 : 3);
    // The library keeps a pointer to rgba and does not copy it, so the buffer must outlive the
    // image; being declared earlier, it is destroyed later. It must hold width * height pixels.
    LiqPtr<liq_image> image(liq_image_create_rgba(attr.get(), rgba.data(), picture.width, picture.height, 0));
    if (!image) throw std::runtime_error("libimagequant refused the picture");
    // Asks for a palette entry of exact black, which the repair pass needs for black source
    // pixels.
    liq_image_add_fixed_color(image.get(), liq_color{0, 0, 0, 255});
    liq_result* raw = nullptr;
    if (liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK)
        throw std::runtime_error("libimagequant could not quantise the picture");
    LiqPtr<liq_result> result(raw);
    // Dithering would sprinkle flat faces with noise; antialiased edges keep
    // their in-between colours without it.
    liq_set_dithering_level(result.get(), 0.0f);

    PalettePicture out;
    out.width = picture.width;
    out.height = picture.height;
    out.index.resize(count);
    if (liq_write_remapped_image(result.get(), image.get(), out.index.data(), count) != LIQ_OK)
        throw std::runtime_error("libimagequant could not remap the picture");
    const liq_palette* palette = liq_get_palette(result.get());
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color& c = palette->entries[i];
        out.palette.push_back(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
    }

    // Keep see-through exact: black stays black, nothing else becomes black.
    int black = -1;
    std::vector<int> nearest_opaque(out.palette.size(), -1);
    for (size_t i = 0; i < out.palette.size(); ++i)
        if (out.palette[i] == 0 && black < 0) black = int(i);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t source = picture.rgb[i];
        uint8_t& index = out.index[i];
        if (source == 0) {
            if (black < 0) throw std::runtime_error("quantised palette lost black");
            index = uint8_t(black);
        } else if (out.palette[index] == 0) {
            // A dark pixel was remapped to black and would turn see-through, so it takes the
            // nearest entry that is not black.
            int best = -1;
            int best_distance = std::numeric_limits<int>::max();
            for (size_t j = 0; j < out.palette.size(); ++j) {
                const int d = distance(out.palette[j], source);
                if (out.palette[j] != 0 && d < best_distance) {
                    best = int(j);
                    best_distance = d;
                }
            }
            if (best < 0) {
                // Only black in the palette: give the pixel its own colour.
                out.palette.push_back(source);
                // Happens at most once a picture, since later pixels find this entry in the search
                // above.
                best = int(out.palette.size() - 1);
                if (best > 255) throw std::runtime_error("palette overflow");
            }
            index = uint8_t(best);
        }
    }
    return out;
}

}  // namespace tovrix::artgen
