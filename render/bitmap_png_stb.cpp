// encode_png where Cairo is not to be had (the Windows host's bench): the
// same pixels, encoded by stb's image writer.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/bitmap_png.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace tovrix::render {

// The alpha written here comes from the key alone; the bitmap's own alpha byte is not read.
std::string encode_png(const tovrix::host::Bitmap& bitmap, BlackKey key)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height) * 4);
    // Should the bitmap hold fewer pixels than its size promises, the rest stay zero, which is
    // see-through black.
    for (size_t n = 0; n < bitmap.argb.size() && n * 4 < rgba.size(); ++n) {
        uint32_t argb = bitmap.argb[n];
        bool clear = key == BlackKey::see_through && (argb & 0xffffff) == 0;
        rgba[n * 4] = static_cast<uint8_t>(argb >> 16);
        rgba[n * 4 + 1] = static_cast<uint8_t>(argb >> 8);
        rgba[n * 4 + 2] = static_cast<uint8_t>(argb);
        rgba[n * 4 + 3] = clear ? 0 : 255;
    }
    std::string out;
    // The encoder may deliver its output in several pieces, so each is appended. The lambda
    // captures nothing, which lets it convert to a plain function pointer; the string travels
    // through context.
    auto write = [](void* context, void* bytes, int length) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(bytes), static_cast<size_t>(length));
    };
    if (!stbi_write_png_to_func(write, &out, bitmap.width, bitmap.height, 4, rgba.data(), bitmap.width * 4))
        throw std::runtime_error("cannot encode a bitmap as PNG");
    return out;
}

}  // namespace tovrix::render
