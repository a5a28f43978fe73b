/*
 * Turns a Cairo RGB24 surface into a PNG file, row by row, with each failure thrown as a
 * RenderError that names the file. The surface is checked before the file is opened, so a wrong
 * picture does not truncate a file already there. libpng reports errors by a long jump back into
 * the function, which then throws, so the order in which the buffer, file and libpng structures
 * are declared matters.
 */
#include "render/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>
#include <vector>

#include "render/cairo_painter.h"

namespace tovrix::render {

namespace {

struct Writer {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // The info pointer is passed only once it exists, so this also cleans up when creation stopped
    // halfway.
    ~Writer() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// libpng's failures come back here, quietly: the reason is the system's
// (a full disk), said once by the error thrown.
[[noreturn]] void png_failed(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// An error number of 0 means the system gave no reason; it is reported as a general input/output
// error instead of "success".
std::string reason(int error) { return std::generic_category().message(error ? error : EIO); }

}  // namespace

void write_png_file(cairo_surface_t* surface, const std::filesystem::path& file)
{
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_RGB24)
        throw RenderError(file.string() + ": cannot be written: not an RGB picture");

    // A row at a time as RGB bytes, from Cairo's native-endian 0x00RRGGBB words.
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * 3);

    // Cleared so that an error left by earlier calls is not reported as the reason.
    errno = 0;
    std::unique_ptr<FILE, decltype(&std::fclose)> out(std::fopen(file.c_str(), "wb"), std::fclose);
    if (!out) throw RenderError(file.string() + ": cannot be written: " + reason(errno));
    Writer w;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, nullptr);
    if (w.png) w.info = png_create_info_struct(w.png);
    if (!w.png || !w.info) throw RenderError(file.string() + ": cannot be written: out of memory");
    errno = 0;
    // A libpng failure lands here a second time and throws, which runs the destructors of
    // everything declared above. Objects with destructors belong above this line, because the jump
    // itself does not run them.
    if (setjmp(png_jmpbuf(w.png))) throw RenderError(file.string() + ": cannot be written: " + reason(errno));
    png_init_io(w.png, out.get());
    png_set_IHDR(w.png,
                 w.info,
                 static_cast<png_uint_32>(width),
                 static_cast<png_uint_32>(height),
                 8,
                 PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(w.png, 1);
    png_set_filter(w.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(w.png, w.info);
    for (int y = 0; y < height; ++y) {
        // Rows are `stride` bytes apart, which may be more than four times the width; the offset
        // is widened first so that a tall picture cannot overflow int.
        auto* src = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            // The word 0x00112233 becomes the bytes 11, 22, 33.
            rgb[3 * size_t(x)] = static_cast<unsigned char>(src[x] >> 16);
            rgb[3 * size_t(x) + 1] = static_cast<unsigned char>(src[x] >> 8);
            rgb[3 * size_t(x) + 2] = static_cast<unsigned char>(src[x]);
        }
        png_write_row(w.png, rgb.data());
    }
    png_write_end(w.png, nullptr);
    // Flushing brings out a write error that was still hidden in the buffer, such as a full disk.
    if (std::fflush(out.get()) != 0 || std::ferror(out.get()))
        throw RenderError(file.string() + ": cannot be written: " + reason(errno));
}

}  // namespace tovrix::render
