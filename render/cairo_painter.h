// The Cairo painter: draws display lists, to any Cairo context or to PNG.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>

#include <cairo.h>

#include "display/art.h"
#include "display/display_list.h"

namespace tovrix::render {

// A picture that cannot be made or written: names the file.
class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The font family strings are drawn in: the one asked for where the system
// has it, else Liberation Mono (the same widths as Courier New).
std::string font_family(const std::string& asked);

// A part of a stretched image: its box within the image stretched whole
// (empty: all of it).
struct ImagePart {
    int x = 0, y = 0, width = 0, height = 0;
    auto operator<=>(const ImagePart&) const = default;
};

class CairoPainter {
public:
    explicit CairoPainter(host::Art& art) : m_art(art) {}
    ~CairoPainter() = default;
    CairoPainter(const CairoPainter&) = delete;
    CairoPainter& operator=(const CairoPainter&) = delete;

    // Draws the list in picture pixels onto `cr` (whatever transformation it
    // has), background first. Bitmaps are read through the art at first use
    // and kept, ready for the next list.
    void paint(cairo_t* cr, const host::DisplayList& list);

    // A painted picture, owned: an RGB24 image surface.
    using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

    // Draws the list `scale` times its size onto a picture of its own, which
    // another thread may then encode (write_png_file): the painter's caches
    // stay with the thread that paints. RenderError naming `file` (the
    // picture's destination) when no such picture can be made.
    Surface draw(const host::DisplayList& list, double scale, const std::filesystem::path& file);

    // Draws the list `scale` times its size and writes it as PNG.
    void write_png(const host::DisplayList& list, double scale, const std::filesystem::path& file);

private:
    enum class Look { plain, keyed, dimmed, keyed_dimmed };

    // A bitmap made ready to draw at one size, and the box of its pixels
    // that are not wholly see-through (empty when right <= left).
    struct SurfaceDelete {
        void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    };
    struct FontDelete {
        void operator()(cairo_font_face_t* f) const { cairo_font_face_destroy(f); }
    };
    struct ContextDelete {
        void operator()(cairo_t* c) const { cairo_destroy(c); }
    };

    struct Image {
        std::unique_ptr<cairo_surface_t, SurfaceDelete> surface;
        int left = 0, top = 0, right = 0, bottom = 0;
    };

    using Part = ImagePart;

    // The bitmap in that look, at its own size or stretched to width x
    // height; with a part, only that part of the stretched image (the rest
    // is never made, so its cost follows the part).
    const Image& image(
        const std::string& module, int32_t id, Look look, double level, int width = 0, int height = 0, Part part = {});
    cairo_font_face_t* font(const std::string& asked);
    // A window's background, under its gauges: dimmed at night like the
    // gauges' elements that are not bright.
    void paint_face(cairo_t* cr, const host::WindowFace& face, bool night, double level);
    void paint_gauge(cairo_t* cr, const host::GaugeDisplay& gauge, double level);
    void paint_item(cairo_t* cr, const std::string& module, const host::DisplayItem& item, double level);
    // Draws an image unturned with its top-left at (x, y).
    void place(cairo_t* cr, const std::string& module, int32_t id, Look look, double level, double x, double y);
    // Draws an image with its pixel `pivot` at (x, y), turned by `degrees`.
    void turn(cairo_t* cr, const Image& image, double x, double y, double pivot_x, double pivot_y, double degrees);

    host::Art& m_art;
    std::map<std::tuple<std::string, int32_t, Look, double, int, int, Part>, Image> m_images;
    std::map<std::string, std::unique_ptr<cairo_font_face_t, FontDelete>> m_fonts;
};

}  // namespace tovrix::render
