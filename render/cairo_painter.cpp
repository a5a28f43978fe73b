/*
 * Draws display lists with Cairo: the background, then window faces, then shapes, then gauges,
 * each over what came before. PreparedImages turns module bitmaps into premultiplied, keyed,
 * dimmed or stretched pixels once, behind a mutex, so that several painters can share them. A
 * CairoPainter wraps those pixels in surfaces of its own and keeps its own fonts, so the prepared
 * pixels must outlive the painter's surfaces. draw() sets up a picture and runs paint() on it,
 * while prepare() runs the same face and gauge code on a scratch picture just to fill the image
 * caches.
 */
#include "render/cairo_painter.h"

#include "render/png_writer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include <fontconfig/fontconfig.h>

namespace tovrix::render {

namespace {

// Compared with the area of a stretched image in place(). 2048 x 2048 is exactly the limit and is
// still made whole.
constexpr double largest_whole_stretch = 1 << 22;  // pixels: 16 MiB, four times a full panel window

// Cairo and fontconfig keep fonts and their configuration for the whole
// process; this hands them back at exit, so leak checkers see a clean end.
struct FontCachesAtExit {
    // Cairo goes first, since its fonts hold on to fontconfig's patterns. No Cairo object may
    // still be in use when this runs.
    ~FontCachesAtExit()
    {
        cairo_debug_reset_static_data();
        FcFini();
    }
};

// The local static is built on the first call, once even with several threads, and that is what
// registers the destructor for exit. Later calls do nothing.
void release_font_caches_at_exit() { static FontCachesAtExit at_exit; }

// Scales each channel by level: 0xFF8000 at 0.5 gives about 0.5, 0.25 and 0.
void set_rgb(cairo_t* cr, uint32_t rgb, double level)
{
    cairo_set_source_rgb(
        cr, (rgb >> 16 & 0xFF) / 255.0 * level, (rgb >> 8 & 0xFF) / 255.0 * level, (rgb & 0xFF) / 255.0 * level);
}

// Whether the context maps user space onto the picture without turning it,
// growing it along both axes.
bool upright(const cairo_matrix_t& m) { return m.xy == 0.0 && m.yx == 0.0 && m.xx > 0.0 && m.yy > 0.0; }

// The picture pixels a user-space box covers, edges rounded to whole pixels,
// so that boxes sharing an edge in user space share it on the picture.
struct PixelBox {
    int x, y, width, height;
};
// Rounds the edges and takes the size from them, instead of rounding the size. At scale 1.5, boxes
// 0..1 and 1..2 become pixels 0..2 and 2..3: widths 2 and 1, with no gap or overlap. The matrix
// must be upright, as its turning terms are not read. A small box can come out with width or
// height 0.
PixelBox pixel_box(const cairo_matrix_t& m, double x, double y, double width, double height)
{
    auto left = std::lround(m.xx * x + m.x0), right = std::lround(m.xx * (x + width) + m.x0);
    auto top = std::lround(m.yy * y + m.y0), bottom = std::lround(m.yy * (y + height) + m.y0);
    return {int(left), int(top), int(right - left), int(bottom - top)};
}

// Clips to a user-space box: on whole pixels where the context is upright.
void clip_box(cairo_t* cr, double x, double y, double width, double height)
{
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // A turned box has no whole-pixel form, so it is clipped along its true edges.
    if (!upright(m)) {
        cairo_rectangle(cr, x, y, width, height);
        cairo_clip(cr);
        return;
    }
    PixelBox b = pixel_box(m, x, y, width, height);
    // The rounded box is in picture pixels, so it has to be drawn without the caller's matrix,
    // which is put back afterwards. The clip stays in force until the caller restores the context.
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, b.x, b.y, b.width, b.height);
    cairo_clip(cr);
    cairo_set_matrix(cr, &m);
}

}  // namespace

// Gives back the asked name if fontconfig lists at least one font of that family, otherwise the
// fallback. An empty name goes straight to the fallback, without a query.
std::string font_family(const std::string& asked)
{
    release_font_caches_at_exit();
    const std::string fallback = "Liberation Mono";
    if (asked.empty()) return fallback;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(asked.c_str()));
    FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, nullptr);
    // Listing returns just the fonts that match the family. Fontconfig's matching call would offer
    // a substitute for an unknown name and hide that it is missing.
    FcFontSet* fonts = FcFontList(nullptr, pattern, fields);
    bool found = fonts && fonts->nfont > 0;
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(fields);
    FcPatternDestroy(pattern);
    return found ? asked : fallback;
}

namespace {

// The box of a surface's pixels that are not wholly see-through.
void find_shown(cairo_surface_t* s, int& left, int& top, int& right, int& bottom)
{
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // The box starts inside out. If no pixel shows, left stays at the width and right at 0, and
    // callers take right <= left to mean there is nothing to draw.
    left = w;
    top = h;
    right = bottom = 0;
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        int first = 0;
        while (first < w && !(row[first] >> 24)) ++first;
        if (first == w) continue;
        // This scan needs no lower bound, because the row is known to have a shown pixel at first.
        // last ends one past the final shown pixel: with pixels 3 to 5 shown, first is 3 and last
        // is 6.
        int last = w;
        while (!(row[last - 1] >> 24)) --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y + 1;
    }
}

}  // namespace

// Finds or makes the pixels for one key. The lock must be held on entry and is held again on
// return or throw, but it is released while pixels are being worked on, so other entries may
// appear meanwhile. An entry that is not ready marks work in progress. Width 0 asks for the bitmap
// at its own size.
const PreparedImages::Made& PreparedImages::made(std::unique_lock<std::mutex>& lock,
                                                 const std::string& module,
                                                 int32_t id,
                                                 ImageLook look,
                                                 double level,
                                                 int width,
                                                 int height,
                                                 ImagePart part)
{
    const bool keyed = look == ImageLook::keyed || look == ImageLook::keyed_dimmed;
    const bool dimmed = dims(look);
    const ImageKey key = image_key(module, id, look, level, width, height, part);
    // Made, or being made on another thread: wait for it.
    for (auto found = m_made.find(key); found != m_made.end(); found = m_made.find(key)) {
        if (found->second.ready) return found->second;
        // The key is looked up afresh after each wake, because a maker that fails erases its
        // entry. The loop then ends and this thread makes the image itself.
        m_made_ready.wait(lock);
    }
    // Made here, the lock let go meanwhile; the art is read with it held.
    const auto at = m_made.emplace(key, Made{}).first;
    // The unfinished entry is already in the map, so whatever throws in here must lead to its
    // removal; otherwise threads waiting for this key would never go on.
    try {
        std::unique_ptr<cairo_surface_t, SurfaceDelete> owned;
        cairo_surface_t* s = nullptr;
        if (width == 0) {
            const host::Bitmap& b = m_art.bitmap(module, id);
            // The bitmap is still read after this, so the art must keep it in place and unchanged
            // while other threads ask for other bitmaps.
            lock.unlock();
            owned.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b.width, b.height));
            s = owned.get();
            // A surface that could not be created has no pixels to fill; the status check after
            // both branches reports it.
            if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
                // Cairo requires a flush before its pixels are touched directly, and mark_dirty
                // afterwards so that it notices the change.
                cairo_surface_flush(s);
                unsigned char* data = cairo_image_surface_get_data(s);
                int stride = cairo_image_surface_get_stride(s);
                for (int y = 0; y < b.height; ++y) {
                    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
                    const uint32_t* from = b.argb.data() + static_cast<size_t>(y) * b.width;
                    for (int x = 0; x < b.width; ++x) {
                        uint32_t argb = from[x];
                        if (keyed && (argb & 0xFFFFFF) == 0) {
                            // The whole pixel is zeroed, colour and alpha, so keyed black adds
                            // nothing to what lies beneath.
                            row[x] = 0;
                            continue;
                        }
                        if (!dimmed && argb >> 24 == 0xFF) {
                            row[x] = argb;  // opaque: premultiplying changes nothing
                            continue;
                        }
                        // Cairo keeps colours premultiplied by alpha.
                        double k = (dimmed ? level : 1.0) * (argb >> 24) / 255.0;
                        // Scales one channel and leaves it at its place in the word. For
                        // 0x80FF0000 undimmed, k is 128/255, so red becomes 128 and the pixel
                        // 0x80800000.
                        auto channel = [&](int shift) {
                            return static_cast<uint32_t>(std::lround((argb >> shift & 0xFF) * k)) << shift;
                        };
                        // Dimming lowers the colours and leaves alpha as it was: 0xFF804020 at
                        // level 0.5 becomes 0xFF402010, darker but just as opaque.
                        row[x] = (argb & 0xFF000000) | channel(16) | channel(8) | channel(0);
                    }
                }
                cairo_surface_mark_dirty(s);
            }
        } else {
            // Stretched once with a good filter; each frame then only copies it.
            const Made& own = made(lock, module, id, look, level, 0, 0, {});
            // The nested call asked for width 0, so it goes no deeper, and it returned with the
            // lock held. The pixels it found are finished, so they can be read without the lock.
            lock.unlock();
            // A part of width 0 stands for the whole stretched image.
            const bool whole = part.width == 0;
            owned.reset(cairo_image_surface_create(
                CAIRO_FORMAT_ARGB32, whole ? width : part.width, whole ? height : part.height));
            s = owned.get();
            // Read through a surface of this thread's own.
            const std::unique_ptr<cairo_surface_t, SurfaceDelete> source(
                own.data ? cairo_image_surface_create_for_data(
                               own.data, CAIRO_FORMAT_ARGB32, own.width, own.height, own.stride)
                         : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, own.width, own.height));
            const std::unique_ptr<cairo_t, ContextDelete> context(cairo_create(s));
            cairo_t* cr = context.get();
            // Set before the scaling, so the shift counts in stretched pixels: with part.x 4000,
            // column 4000 of the stretched image lands in column 0 of this surface.
            cairo_translate(cr, -part.x, -part.y);
            cairo_scale(cr, double(width) / own.width, double(height) / own.height);
            cairo_set_source_surface(cr, source.get(), 0, 0);
            // Repeats the edge pixels outwards. Without it the filter would mix the image's border
            // with see-through surroundings and leave soft edges.
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_paint(cr);
            cairo_surface_flush(s);
        }
        if (cairo_status_t status = cairo_surface_status(s); status != CAIRO_STATUS_SUCCESS) {
            throw RenderError(module + " bitmap " + std::to_string(id) + ": " + cairo_status_to_string(status));
        }
        // The raw pointer s stays good after the move, as only the ownership of the surface
        // changes hands.
        Made i{std::move(owned),
               cairo_image_surface_get_data(s),
               cairo_image_surface_get_width(s),
               cairo_image_surface_get_height(s),
               cairo_image_surface_get_stride(s)};
        find_shown(s, i.left, i.top, i.right, i.bottom);
        i.ready = true;
        // The pixels and their box are finished by now, so the lock is needed just to store them.
        // A waiting thread sees either the unfinished entry or the complete one.
        lock.lock();
        at->second = std::move(i);
    } catch (...) {
        // Left for the next that needs it to try again (and meet the same error).
        if (!lock.owns_lock()) lock.lock();
        m_made.erase(at);
        m_made_ready.notify_all();
        throw;
    }
    // Waiters for different keys share this one condition, so all are woken; those whose image is
    // not ready wait again.
    m_made_ready.notify_all();
    return at->second;
}

// Returns the pixel address and measurements by value, copied under the lock. The pixels still
// belong to this object, and the caller must not write to them or use them after it is gone.
PreparedImages::Image PreparedImages::image(
    const std::string& module, int32_t id, ImageLook look, double level, int width, int height, ImagePart part)
{
    std::unique_lock lock(m_mutex);
    const Made& m = made(lock, module, id, look, level, width, height, part);
    return {m.data, m.width, m.height, m.stride, m.left, m.top, m.right, m.bottom};
}

// Reads the size from the art without making an image. The lock is needed because made() reads the
// same art under it.
std::pair<int, int> PreparedImages::size(const std::string& module, int32_t id)
{
    const std::lock_guard lock(m_mutex);
    const host::Bitmap& b = m_art.bitmap(module, id);
    return {b.width, b.height};
}

// m_prepared is taken from *m_own, so m_own must be initialised first, which follows the order of
// declaration in the class.
CairoPainter::CairoPainter(host::Art& art) : m_own(std::make_unique<PreparedImages>(art)), m_prepared(*m_own) {}

// Looks in this painter's own images first and goes to the shared ones, and their lock, just once
// for each key. place() keeps a returned reference across a second call, so adding an entry must
// not move the earlier ones.
const CairoPainter::Image& CairoPainter::image(
    const std::string& module, int32_t id, Look look, double level, int width, int height, Part part)
{
    const ImageKey key = image_key(module, id, look, level, width, height, part);
    if (auto found = m_images.find(key); found != m_images.end()) return found->second;
    const PreparedImages::Image shared = m_prepared.image(module, id, look, level, width, height, part);
    // A surface of this painter's own on the shared pixels, which it only
    // reads: nothing of Cairo's is shared between threads.
    std::unique_ptr<cairo_surface_t, SurfaceDelete> own(
        shared.data ? cairo_image_surface_create_for_data(const_cast<unsigned char*>(shared.data),
                                                          CAIRO_FORMAT_ARGB32,
                                                          shared.width,
                                                          shared.height,
                                                          shared.stride)
                    : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, shared.width, shared.height));
    // Thrown before anything is stored, so a later call for the same key starts over.
    if (cairo_status_t status = cairo_surface_status(own.get()); status != CAIRO_STATUS_SUCCESS)
        throw RenderError(module + " bitmap " + std::to_string(id) + ": " + cairo_status_to_string(status));
    return m_images.emplace(key, Image{std::move(own), shared.left, shared.top, shared.right, shared.bottom})
        .first->second;
}

// Faces are kept under the name asked for, even when the fallback stands in, so fontconfig is
// queried once for each name.
cairo_font_face_t* CairoPainter::font(const std::string& asked)
{
    if (auto found = m_fonts.find(asked); found != m_fonts.end()) return found->second.get();
    auto face = std::unique_ptr<cairo_font_face_t, FontDelete>(
        cairo_toy_font_face_create(font_family(asked).c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL));
    return m_fonts.emplace(asked, std::move(face)).first->second.get();
}

void CairoPainter::paint(cairo_t* cr, const host::DisplayList& list)
{
    // The night setting governs the background and the faces. Shapes and gauge items carry their
    // own dim flag, and with it set they take night_level whatever list.night says.
    double level = list.night ? list.night_level : 1.0;
    cairo_save(cr);
    set_rgb(cr, list.background, level);
    cairo_rectangle(cr, 0, 0, list.width, list.height);
    cairo_fill(cr);
    for (const host::WindowFace& f : list.faces) paint_face(cr, f, list.night, list.night_level);
    for (const host::HostShape& s : list.shapes) paint_shape(cr, s, s.dim ? list.night_level : 1.0);
    for (const host::GaugeDisplay& g : list.gauges) paint_gauge(cr, g, list.night_level);
    cairo_restore(cr);
}

// Stretches the module's bitmap 0 over the face's box: a bitmap 1024 wide on a face 512 wide is
// drawn at scale 0.5.
void CairoPainter::paint_face(cairo_t* cr, const host::WindowFace& f, bool night, double level)
{
    const auto [width, height] = m_prepared.size(f.module, 0);
    // Written as a negated test so that NaN is turned away too. A zero size would make a matrix
    // Cairo cannot invert, and the context would stay in error from then on.
    if (width <= 0 || height <= 0 || !(f.width > 0.0 && f.height > 0.0)) return;
    cairo_save(cr);
    cairo_translate(cr, f.x, f.y);
    cairo_scale(cr, f.width / width, f.height / height);
    clip_box(cr, 0, 0, width, height);
    place(cr, f.module, 0, night ? Look::keyed_dimmed : Look::keyed, level, 0, 0);
    cairo_restore(cr);
}

void CairoPainter::paint_shape(cairo_t* cr, const host::HostShape& s, double level)
{
    using Kind = host::HostShape::Kind;
    cairo_save(cr);
    set_rgb(cr, s.color, level);
    switch (s.kind) {
        case Kind::disc:
            cairo_arc(cr, s.x, s.y, s.radius, 0, 2 * std::numbers::pi);
            cairo_fill(cr);
            break;
        case Kind::ring:
            cairo_arc(cr, s.x, s.y, s.radius, 0, 2 * std::numbers::pi);
            cairo_set_line_width(cr, s.line_width);
            cairo_stroke(cr);
            break;
        case Kind::line:
            cairo_move_to(cr, s.x, s.y);
            cairo_line_to(cr, s.x2, s.y2);
            cairo_set_line_width(cr, s.line_width);
            // Round caps carry the line half its width beyond each end point.
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
            break;
        case Kind::box:
            // For a box, x2 and y2 are its width and height; for a line they are the end point.
            cairo_rectangle(cr, s.x, s.y, s.x2, s.y2);
            cairo_fill(cr);
            break;
        case Kind::text: {
            if (s.text.empty() || !(s.font_size > 0.0)) break;
            cairo_set_font_face(cr, bold_font());
            cairo_set_font_size(cr, s.font_size);
            cairo_text_extents_t extents;
            cairo_text_extents(cr, s.text.c_str(), &extents);
            // Centres the ink of the text on (x, y), not its advance or baseline. With x 100,
            // width 20 and x_bearing 2 the pen starts at 88, and the ink runs from 90 to 110.
            cairo_move_to(
                cr, s.x - extents.width / 2 - extents.x_bearing, s.y - extents.height / 2 - extents.y_bearing);
            cairo_show_text(cr, s.text.c_str());
            break;
        }
    }
    cairo_restore(cr);
}

// Made at first use and kept. This way to a font does not pass through font_family(), so it has to
// register the release at exit itself.
cairo_font_face_t* CairoPainter::bold_font()
{
    if (!m_bold) {
        release_font_caches_at_exit();
        m_bold.reset(cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD));
    }
    return m_bold.get();
}

void CairoPainter::paint_gauge(cairo_t* cr, const host::GaugeDisplay& g, double level)
{
    // Zero, negative, infinite and NaN scales are skipped here. Cairo's errors stick to the
    // context, so one bad gauge would otherwise make draw() fail for the whole picture.
    if (!(g.scale_x > 0.0 && g.scale_y > 0.0 && std::isfinite(g.scale_x) && std::isfinite(g.scale_y))) return;
    cairo_save(cr);
    cairo_translate(cr, g.x, g.y);
    cairo_scale(cr, g.scale_x, g.scale_y);
    // Keeps the gauge's items, such as a turned needle, from painting beyond its own box.
    clip_box(cr, 0, 0, g.width, g.height);
    for (const host::DisplayItem& item : g.items) paint_item(cr, g.module, item, level);
    cairo_restore(cr);
}

// Draws an image with its top left corner at (x, y) in user space. In an upright context it copies
// pixels one to one, from the image at its own size or from a kept copy stretched to the size
// needed; otherwise it hands over to turn().
void CairoPainter::place(
    cairo_t* cr, const std::string& module, int32_t id, Look look, double level, double x, double y)
{
    const Image& own = image(module, id, look, level);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (!upright(m)) return turn(cr, own, x, y, 0, 0, 0);
    // Unturned images go onto whole pixels: sharp, and Cairo's fast path.
    int w = cairo_image_surface_get_width(own.surface.get()), h = cairo_image_surface_get_height(own.surface.get());
    // Where the whole image lands on the picture: 100 x 50 at scale 1.5 from the origin covers 150
    // x 75 pixels.
    PixelBox box = pixel_box(m, x, y, w, h);
    if (box.width <= 0 || box.height <= 0) return;
    // Of an image stretched beyond panel size, only the part that can land in
    // the picture is made: a gauge stretched far beyond the picture costs
    // what it shows.
    cairo_save(cr);
    // With the identity matrix the clip's extents come back in picture pixels, the same unit as
    // box.
    cairo_identity_matrix(cr);
    double clip_left, clip_top, clip_right, clip_bottom;
    cairo_clip_extents(cr, &clip_left, &clip_top, &clip_right, &clip_bottom);
    cairo_restore(cr);
    const double left = std::max<double>(box.x, std::floor(clip_left)),
                 top = std::max<double>(box.y, std::floor(clip_top));
    // Widened to double before adding, so a far-off or huge box cannot overflow int.
    const double right = std::min<double>(double(box.x) + box.width, std::ceil(clip_right));
    const double bottom = std::min<double>(double(box.y) + box.height, std::ceil(clip_bottom));
    // Wholly outside the clip: leave before a stretched image is made for nothing.
    if (right <= left || bottom <= top) return;
    // A stretch of panel size is made whole and kept for every frame; only a
    // larger one is made part by part.
    Part part{int(left) - box.x, int(top) - box.y, int(right - left), int(bottom - top)};
    // 2000 x 2000 is 4,000,000 pixels and is made whole; 5000 x 1000 is over the limit and is cut.
    // An empty part also keeps the position out of the request, so a moving image of constant size
    // finds the same copy again.
    if (double(box.width) * box.height <= largest_whole_stretch) part = {};
    const bool own_size = box.width == w && box.height == h;
    const Image& i = own_size ? own : image(module, id, look, level, box.width, box.height, part);
    if (i.right <= i.left) return;
    // A part is set down where it belongs in the full box: with box.x -3000 and part.x 3000 it
    // starts at column 0. An image at its own size is uncut, so the part does not count.
    const int at_x = own_size ? box.x : box.x + part.x, at_y = own_size ? box.y : box.y + part.y;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, i.surface.get(), at_x, at_y);
    // Fills just the box of pixels that show; the see-through margin would cost time and change
    // nothing.
    cairo_rectangle(cr, at_x + i.left, at_y + i.top, i.right - i.left, i.bottom - i.top);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Draws an image turned so that its pivot, given in image pixels, lands on (x, y). Positive
// degrees turn clockwise on the picture, as y grows downwards.
void CairoPainter::turn(cairo_t* cr, const Image& i, double x, double y, double pivot_x, double pivot_y, double degrees)
{
    if (i.right <= i.left) return;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, degrees * std::numbers::pi / 180.0);
    // The last transform set is the first a point meets: the pivot moves to the origin, the image
    // turns about it, then it is carried to (x, y). Another order would swing the image round its
    // corner.
    cairo_translate(cr, -pivot_x, -pivot_y);
    // Only the pixels the turned image can reach, as a whole-pixel box: the
    // filter shades the image's own edges, so no outline needs drawing.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    // right and bottom lie one past the last shown pixel, so these four are the true outer corners
    // of what shows.
    for (auto [cx, cy] : {std::pair{i.left, i.top}, {i.right, i.top}, {i.left, i.bottom}, {i.right, i.bottom}}) {
        double dx = cx, dy = cy;
        cairo_matrix_transform_point(&m, &dx, &dy);
        left = std::min(left, dx);
        right = std::max(right, dx);
        top = std::min(top, dy);
        bottom = std::max(bottom, dy);
    }
    cairo_identity_matrix(cr);
    // One spare pixel on each side leaves room for the filter's soft edge. A span from 10.3 to
    // 20.7 gives a start of 9 and a width of 13, so 9 to 22.
    cairo_rectangle(cr,
                    std::floor(left) - 1,
                    std::floor(top) - 1,
                    std::ceil(right) - std::floor(left) + 2,
                    std::ceil(bottom) - std::floor(top) + 2);
    cairo_clip(cr);
    // The clip was set in picture pixels; the image itself needs the turned matrix again.
    cairo_set_matrix(cr, &m);
    cairo_set_source_surface(cr, i.surface.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_restore(cr);
}

void CairoPainter::paint_item(cairo_t* cr, const std::string& module, const host::DisplayItem& item, double level)
{
    double dim = item.dim ? level : 1.0;
    if (item.kind == ELEMENT_TYPE_STRING) {
        cairo_save(cr);
        // The background is filled even when there is no text to write on it.
        if (item.background) {
            set_rgb(cr, *item.background, dim);
            cairo_rectangle(cr, item.x, item.y, item.box_width, item.box_height);
            cairo_fill(cr);
        }
        if (!item.text.empty() && item.font_size > 0.0) {
            cairo_set_font_face(cr, font(item.font));
            cairo_set_font_size(cr, item.font_size);
            cairo_font_extents_t extents;
            cairo_font_extents(cr, &extents);
            set_rgb(cr, item.color, dim);
            // The item's y is the top of the text line, while Cairo writes from the baseline, so
            // the font's ascent is added.
            cairo_move_to(cr, item.x, item.y + extents.ascent);
            cairo_show_text(cr, item.text.c_str());
        }
        cairo_restore(cr);
        return;
    }
    // A negative bitmap leaves nothing to draw, its window frame included.
    if (item.bitmap < 0) return;

    Look look =
        item.transparent ? (item.dim ? Look::keyed_dimmed : Look::keyed) : (item.dim ? Look::dimmed : Look::plain);
    if (item.window >= 0) {
        // The strip inside its window's frame, then the frame over it.
        const Image& window = image(module, item.window, item.dim ? Look::keyed_dimmed : Look::keyed, level);
        cairo_save(cr);
        clip_box(cr,
                 item.window_x,
                 item.window_y,
                 cairo_image_surface_get_width(window.surface.get()),
                 cairo_image_surface_get_height(window.surface.get()));
        place(cr, module, item.bitmap, look, level, item.x, item.y);
        // Drawn after the strip and with black keyed out, so the strip shows through the frame's
        // black pixels.
        place(
            cr, module, item.window, item.dim ? Look::keyed_dimmed : Look::keyed, level, item.window_x, item.window_y);
        cairo_restore(cr);
    } else if (item.angle == 0.0) {
        // The pivot belongs at the item's position, so the corner is set back by it: x 100 with
        // pivot_x 20 starts at 80. Unturned items go through place() to stay on whole pixels.
        place(cr, module, item.bitmap, look, level, item.x - item.pivot_x, item.y - item.pivot_y);
    } else {
        turn(cr, image(module, item.bitmap, look, level), item.x, item.y, item.pivot_x, item.pivot_y, item.angle);
    }
}

// Paints the list at the given scale and returns the picture. A surface passed in onto is used
// again if it is sound and has the right format and size; otherwise it is dropped and a new one
// made. The file name serves just for error messages here.
CairoPainter::Surface CairoPainter::draw(const host::DisplayList& list,
                                         double scale,
                                         const std::filesystem::path& file,
                                         Surface onto)
{
    const host::PictureSize size = host::picture_size(list.width, list.height, scale);
    // The negated comparison also refuses a NaN scale.
    if (!(scale > 0.0) || !host::picture_fits(size))
        throw RenderError(file.string() + ": no picture can be made of " + host::picture_size_problem(size));
    const double w = size.width, h = size.height;
    Surface s(nullptr, cairo_surface_destroy);
    if (onto && cairo_surface_status(onto.get()) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_format(onto.get()) == CAIRO_FORMAT_RGB24 &&
        cairo_image_surface_get_width(onto.get()) == static_cast<int>(w) &&
        cairo_image_surface_get_height(onto.get()) == static_cast<int>(h)) {
        // Cleared as Cairo clears it: as a new one.
        s = std::move(onto);
        std::unique_ptr<cairo_t, decltype(&cairo_destroy)> clear(cairo_create(s.get()), cairo_destroy);
        // Without clearing, the old picture could show through where the new list paints nothing.
        cairo_set_operator(clear.get(), CAIRO_OPERATOR_CLEAR);
        cairo_paint(clear.get());
    } else {
        s.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(w), static_cast<int>(h)));
    }
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(s.get()), cairo_destroy);
    cairo_scale(cr.get(), scale, scale);
    paint(cr.get(), list);
    // Cairo's calls go quiet after an error and the context keeps the first one, so a single check
    // after painting covers the drawing done through it.
    cairo_status_t status = cairo_status(cr.get());
    if (status != CAIRO_STATUS_SUCCESS)
        throw RenderError(file.string() + ": cannot be drawn: " + cairo_status_to_string(status));
    // Completes pending drawing, so the caller can read the pixels directly.
    cairo_surface_flush(s.get());
    return s;
}

// Fills the image caches by painting faces and gauges onto a scratch picture at scale 1. Shapes
// are left out, as they use no bitmaps. Each caller goes through all the pieces but starts at its
// own place, so callers on several threads mostly make different images and then find the others'
// ready.
void CairoPainter::prepare(const host::DisplayList& list, size_t part, size_t parts)
{
    const host::PictureSize size = host::picture_size(list.width, list.height);
    // Zero parts must stop here, before the division by parts below.
    if (!host::picture_fits(size) || parts == 0) return;
    const double w = size.width, h = size.height;
    const std::unique_ptr<cairo_surface_t, SurfaceDelete> s(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(w), static_cast<int>(h)));
    const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(s.get()), cairo_destroy);
    const size_t pieces = list.gauges.size() + 1;
    // With 5 pieces and 2 parts, part 0 starts at piece 0 and part 1 at 1 * 5 / 2 = 2, going on 2,
    // 3, 4, 0, 1. Piece 0 is the faces, and piece n is gauge n - 1.
    for (size_t k = 0, from = part % parts * pieces / parts; k < pieces; ++k) {
        const size_t piece = (from + k) % pieces;
        try {
            if (piece == 0)
                for (const host::WindowFace& f : list.faces) paint_face(cr.get(), f, list.night, list.night_level);
            else
                paint_gauge(cr.get(), list.gauges[piece - 1], list.night_level);
        } catch (const std::exception&) {
            return;  // the painting proper meets it again and names its picture
        }
    }
}

void CairoPainter::write_png(const host::DisplayList& list, double scale, const std::filesystem::path& file)
{
    // The surface returned by draw() is a temporary that lives until the whole statement ends, so
    // its pointer stays good while the file is written.
    write_png_file(draw(list, scale, file).get(), file);
}

}  // namespace tovrix::render
