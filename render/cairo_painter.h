// The Cairo painter: draws display lists, to any Cairo context or to PNG.
#pragma once

#include <cstdint>
#include <filesystem>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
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

// How a bitmap is made ready to draw: pure black see-through (keyed),
// dimmed to a level, both or neither.
enum class ImageLook { plain, keyed, dimmed, keyed_dimmed };

inline bool dims(ImageLook look) { return look == ImageLook::dimmed || look == ImageLook::keyed_dimmed; }

// Which image made ready a bitmap, look, level, size and part ask for: the
// level counts only in a look that dims.
using ImageKey = std::tuple<std::string, int32_t, ImageLook, double, int, int, ImagePart>;
inline ImageKey image_key(
    const std::string& module, int32_t id, ImageLook look, double level, int width, int height, ImagePart part)
{
    return {module, id, look, dims(look) ? level : 1.0, width, height, part};
}

struct SurfaceDelete {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDelete {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// Bitmaps made ready to draw, shared by the painters of any number of
// threads: each is made once, by the first painter that needs it (others
// that need it meanwhile wait for it; different ones are made side by
// side), read through the art (which nothing else may use meanwhile) and
// kept; its pixels are never written again, so the painters only read them.
class PreparedImages {
public:
    explicit PreparedImages(host::Art& art) : m_art(art) {}
    PreparedImages(const PreparedImages&) = delete;
    PreparedImages& operator=(const PreparedImages&) = delete;

    // A bitmap in one look, at its own size or stretched to width x height;
    // with a part, only that part of the stretched image (the rest is never
    // made, so its cost follows the part). Its pixels (ARGB32) are only to
    // be read, by a surface of one's own on them; left to bottom is the box
    // of those that are not wholly see-through (empty when right <= left).
    // RenderError when it cannot be made, ResourceError when the art has no
    // such bitmap.
    struct Image {
        const unsigned char* data;
        int width, height, stride;
        int left, top, right, bottom;
    };
    Image image(const std::string& module,
                int32_t id,
                ImageLook look,
                double level,
                int width = 0,
                int height = 0,
                ImagePart part = {});

    // The size of bitmap `id` of the module.
    std::pair<int, int> size(const std::string& module, int32_t id);

    // Runs `use` on the art, which nothing else uses meanwhile (a layout
    // that reads bitmap sizes, say); a bitmap the art has read stays where
    // it is, so images are made from it with the art let go.
    template <class Use>
    decltype(auto) with_art(Use&& use)
    {
        const std::lock_guard lock(m_mutex);
        return use(m_art);
    }

private:
    struct Made {
        std::unique_ptr<cairo_surface_t, SurfaceDelete> surface;
        unsigned char* data = nullptr;
        int width = 0, height = 0, stride = 0;
        int left = 0, top = 0, right = 0, bottom = 0;
        bool ready = false;  // else being made by one thread, others waiting
    };
    // With the lock held (let go while the pixels are made).
    const Made& made(std::unique_lock<std::mutex>& lock,
                     const std::string& module,
                     int32_t id,
                     ImageLook look,
                     double level,
                     int width,
                     int height,
                     ImagePart part);

    // Guards the art and the map; an image, once ready, is only read.
    std::mutex m_mutex;
    std::condition_variable m_made_ready;
    host::Art& m_art;
    std::map<ImageKey, Made> m_made;
};

class CairoPainter {
public:
    // Bitmaps read through `art` and made ready by this painter alone.
    explicit CairoPainter(host::Art& art);
    // Bitmaps made ready once for every painter sharing `images`, on any
    // thread: a painter itself is for one thread at a time.
    explicit CairoPainter(PreparedImages& images) : m_prepared(images) {}
    ~CairoPainter() = default;
    CairoPainter(const CairoPainter&) = delete;
    CairoPainter& operator=(const CairoPainter&) = delete;

    // Draws the list in picture pixels onto `cr` (whatever transformation it
    // has), background first. Bitmaps are read through the art at first use
    // and kept, ready for the next list (and for the painters sharing them).
    void paint(cairo_t* cr, const host::DisplayList& list);

    // A painted picture, owned: an RGB24 image surface.
    using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

    // Draws the list `scale` times its size onto a picture of its own, which
    // another thread may then encode (write_png_file): onto `onto`, a picture
    // done with, where it has the size needed (cleared first, the same as a
    // new one), else a new one. RenderError naming `file` (the picture's
    // destination) when no such picture can be made.
    Surface draw(const host::DisplayList& list,
                 double scale,
                 const std::filesystem::path& file,
                 Surface onto = Surface(nullptr, cairo_surface_destroy));

    // Draws the list `scale` times its size and writes it as PNG.
    void write_png(const host::DisplayList& list, double scale, const std::filesystem::path& file);

    // Makes ready the bitmaps of the list at scale 1, painting it onto a
    // picture thrown away, in pieces (the faces, then each gauge) from the
    // `part`-th of `parts` equal shares round: painters that begin together
    // on lists alike, each from a share of its own, make different bitmaps
    // side by side. Errors are left to the painting proper.
    void prepare(const host::DisplayList& list, size_t part, size_t parts);

private:
    using Look = ImageLook;

    struct FontDelete {
        void operator()(cairo_font_face_t* f) const { cairo_font_face_destroy(f); }
    };

    // A prepared image as this painter draws it: a surface of its own on the
    // shared pixels, and the box of its pixels that are not wholly
    // see-through (empty when right <= left).
    struct Image {
        std::unique_ptr<cairo_surface_t, SurfaceDelete> surface;
        int left = 0, top = 0, right = 0, bottom = 0;
    };

    using Part = ImagePart;

    // The bitmap in that look (see PreparedImages::image).
    const Image& image(
        const std::string& module, int32_t id, Look look, double level, int width = 0, int height = 0, Part part = {});
    cairo_font_face_t* font(const std::string& asked);
    // A window's background, under its gauges: dimmed at night like the
    // gauges' elements that are not bright.
    void paint_face(cairo_t* cr, const host::WindowFace& face, bool night, double level);
    void paint_gauge(cairo_t* cr, const host::GaugeDisplay& gauge, double level);
    void paint_shape(cairo_t* cr, const host::HostShape& shape, double level);
    cairo_font_face_t* bold_font();
    void paint_item(cairo_t* cr, const std::string& module, const host::DisplayItem& item, double level);
    // Draws an image unturned with its top-left at (x, y).
    void place(cairo_t* cr, const std::string& module, int32_t id, Look look, double level, double x, double y);
    // Draws an image with its pixel `pivot` at (x, y), turned by `degrees`.
    void turn(cairo_t* cr, const Image& image, double x, double y, double pivot_x, double pivot_y, double degrees);

    std::unique_ptr<PreparedImages> m_own;  // with an art of its own
    PreparedImages& m_prepared;
    std::map<ImageKey, Image> m_images;
    std::map<std::string, std::unique_ptr<cairo_font_face_t, FontDelete>> m_fonts;
    std::unique_ptr<cairo_font_face_t, FontDelete> m_bold;  // the host's own lettering
};

}  // namespace tovrix::render
