#include "render/cairo_painter.h"

#include <cmath>
#include <memory>
#include <numbers>

#include <fontconfig/fontconfig.h>

namespace tovrix::render {

namespace {

constexpr int largest_picture_side = 32767;  // Cairo's image surfaces end there

// Cairo and fontconfig keep fonts and their configuration for the whole
// process; this hands them back at exit, so leak checkers see a clean end.
struct FontCachesAtExit {
    ~FontCachesAtExit()
    {
        cairo_debug_reset_static_data();
        FcFini();
    }
};

void release_font_caches_at_exit() { static FontCachesAtExit at_exit; }

void set_rgb(cairo_t* cr, uint32_t rgb, double level)
{
    cairo_set_source_rgb(cr, (rgb >> 16 & 0xFF) / 255.0 * level, (rgb >> 8 & 0xFF) / 255.0 * level,
                         (rgb & 0xFF) / 255.0 * level);
}

}  // namespace

std::string font_family(const std::string& asked)
{
    release_font_caches_at_exit();
    const std::string fallback = "Liberation Mono";
    if (asked.empty()) return fallback;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(asked.c_str()));
    FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, fields);
    bool found = fonts && fonts->nfont > 0;
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(fields);
    FcPatternDestroy(pattern);
    return found ? asked : fallback;
}

CairoPainter::~CairoPainter()
{
    for (auto& [key, s] : m_surfaces) cairo_surface_destroy(s);
    for (auto& [name, f] : m_fonts) cairo_font_face_destroy(f);
}

cairo_surface_t* CairoPainter::surface(const std::string& module, int32_t id, Look look, double level)
{
    bool keyed = look == Look::keyed || look == Look::keyed_dimmed;
    bool dimmed = look == Look::dimmed || look == Look::keyed_dimmed;
    if (!dimmed) level = 1.0;
    auto key = std::make_tuple(module, id, look, level);
    if (auto found = m_surfaces.find(key); found != m_surfaces.end()) return found->second;

    const host::Bitmap& b = m_art.bitmap(module, id);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b.width, b.height);
    if (cairo_status_t status = cairo_surface_status(s); status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        throw RenderError(module + " bitmap " + std::to_string(id) + ": " + cairo_status_to_string(status));
    }
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < b.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < b.width; ++x) {
            uint32_t argb = b.argb[static_cast<size_t>(y) * b.width + x];
            if (keyed && (argb & 0xFFFFFF) == 0) {
                row[x] = 0;
                continue;
            }
            // Cairo keeps colours premultiplied by alpha.
            double a = (argb >> 24) / 255.0, k = (dimmed ? level : 1.0) * a;
            auto channel = [&](int shift) { return static_cast<uint32_t>(std::lround((argb >> shift & 0xFF) * k)) << shift; };
            row[x] = (argb & 0xFF000000) | channel(16) | channel(8) | channel(0);
        }
    }
    cairo_surface_mark_dirty(s);
    m_surfaces.emplace(key, s);
    return s;
}

cairo_font_face_t* CairoPainter::font(const std::string& asked)
{
    if (auto found = m_fonts.find(asked); found != m_fonts.end()) return found->second;
    cairo_font_face_t* face =
        cairo_toy_font_face_create(font_family(asked).c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    m_fonts.emplace(asked, face);
    return face;
}

void CairoPainter::paint(cairo_t* cr, const host::DisplayList& list)
{
    double level = list.night ? list.night_level : 1.0;
    cairo_save(cr);
    set_rgb(cr, list.background, level);
    cairo_rectangle(cr, 0, 0, list.width, list.height);
    cairo_fill(cr);
    for (const host::GaugeDisplay& g : list.gauges) paint_gauge(cr, g, list.night_level);
    cairo_restore(cr);
}

void CairoPainter::paint_gauge(cairo_t* cr, const host::GaugeDisplay& g, double level)
{
    if (!(g.scale_x > 0.0 && g.scale_y > 0.0 && std::isfinite(g.scale_x) && std::isfinite(g.scale_y))) return;
    cairo_save(cr);
    cairo_translate(cr, g.x, g.y);
    cairo_scale(cr, g.scale_x, g.scale_y);
    cairo_rectangle(cr, 0, 0, g.width, g.height);
    cairo_clip(cr);
    for (const host::DisplayItem& item : g.items) paint_item(cr, g.module, item, level);
    cairo_restore(cr);
}

void CairoPainter::paint_item(cairo_t* cr, const std::string& module, const host::DisplayItem& item, double level)
{
    double dim = item.dim ? level : 1.0;
    if (item.kind == ELEMENT_TYPE_STRING) {
        cairo_save(cr);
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
            cairo_move_to(cr, item.x, item.y + extents.ascent);
            cairo_show_text(cr, item.text.c_str());
        }
        cairo_restore(cr);
        return;
    }
    if (item.bitmap < 0) return;

    Look look = item.transparent ? (item.dim ? Look::keyed_dimmed : Look::keyed) : (item.dim ? Look::dimmed : Look::plain);
    cairo_surface_t* image = surface(module, item.bitmap, look, level);
    double w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    cairo_save(cr);
    if (item.window >= 0) {
        // The strip inside its window's frame, then the frame over it.
        Look frame_look = item.dim ? Look::keyed_dimmed : Look::keyed;
        cairo_surface_t* window = surface(module, item.window, frame_look, level);
        cairo_rectangle(cr, item.window_x, item.window_y, cairo_image_surface_get_width(window),
                        cairo_image_surface_get_height(window));
        cairo_clip(cr);
        cairo_set_source_surface(cr, image, std::round(item.x), std::round(item.y));
        cairo_paint(cr);
        cairo_set_source_surface(cr, window, item.window_x, item.window_y);
        cairo_paint(cr);
    } else {
        // Unturned images stay on whole pixels: sharp, and Cairo's fast path.
        // Edge pixels are padded outwards so a stretched image keeps its edges.
        double x = -item.pivot_x, y = -item.pivot_y;
        if (item.angle == 0.0) {
            x = std::round(item.x - item.pivot_x);
            y = std::round(item.y - item.pivot_y);
        } else {
            cairo_translate(cr, item.x, item.y);
            cairo_rotate(cr, item.angle * std::numbers::pi / 180.0);
        }
        cairo_set_source_surface(cr, image, x, y);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_rectangle(cr, x, y, w, h);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void CairoPainter::write_png(const host::DisplayList& list, double scale, const std::filesystem::path& file)
{
    double w = std::ceil(list.width * scale), h = std::ceil(list.height * scale);
    if (!(scale > 0.0) || !(w >= 1.0 && w <= largest_picture_side && h >= 1.0 && h <= largest_picture_side))
        throw RenderError(file.string() + ": no picture can be made of " + std::to_string(list.width) + " x " +
                          std::to_string(list.height) + " pixels at scale " + std::to_string(scale));
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> s(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(w), static_cast<int>(h)), cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(s.get()), cairo_destroy);
    cairo_scale(cr.get(), scale, scale);
    paint(cr.get(), list);
    cairo_status_t status = cairo_status(cr.get());
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_write_to_png(s.get(), file.c_str());
    if (status != CAIRO_STATUS_SUCCESS)
        throw RenderError(file.string() + ": cannot be written: " + cairo_status_to_string(status));
}

}  // namespace tovrix::render
