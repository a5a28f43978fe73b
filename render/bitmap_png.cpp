/*
 * Copies a module bitmap into a Cairo ARGB32 surface, settling each pixel's alpha on the way, and
 * has Cairo encode the surface as PNG into a string. Failure of either step is thrown as
 * RenderError.
 */
#include "render/bitmap_png.h"

#include <cairo.h>

#include <memory>

#include "render/cairo_painter.h"

namespace tovrix::render {

std::string encode_png(const tovrix::host::Bitmap& bitmap, BlackKey key)
{
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height), cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) throw RenderError("cannot make a bitmap surface");
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < bitmap.height; ++y) {
        // The stride counts bytes, so the row is found before the cast to pixels.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < bitmap.width; ++x) {
            uint32_t argb = bitmap.argb[static_cast<size_t>(y) * bitmap.width + x];
            // Alpha is 255 or, keyed, 0 with black: premultiplied already.
            row[x] = key == BlackKey::see_through && (argb & 0xffffff) == 0 ? 0 : (argb | 0xff000000);
        }
    }
    // Cairo must be told that pixels were written behind its back before it reads the surface
    // again.
    cairo_surface_mark_dirty(surface.get());
    std::string out;
    // Cairo delivers the file in pieces; each is appended to the string passed as closure.
    auto write = [](void* closure, const unsigned char* bytes, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(bytes), length);
        return CAIRO_STATUS_SUCCESS;
    };
    if (cairo_surface_write_to_png_stream(surface.get(), write, &out) != CAIRO_STATUS_SUCCESS)
        throw RenderError("cannot encode a bitmap as PNG");
    return out;
}

}  // namespace tovrix::render
