/*
 * Draws shapes and lettering with cairo on an ARGB surface and turns the result into a Picture of
 * plain RGB pixels. The shape methods build a path and fill it, while circle() and rounded_rect()
 * only add to the current path and leave the painting to the caller. Lettering goes through
 * show_text(), which also measures the inked box; the boxes gather in the canvas and picture()
 * hands them over with the pixels. In those pixels 0 is kept for see-through places, so drawn
 * black has to become another value.
 */
#include "tools/artgen/canvas.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tovrix::artgen {

namespace {

constexpr const char* font_family = "DejaVu Sans";
// A pixel of alpha 50 is dropped and one of 51 is kept, so the faint outer edge of antialiased
// shapes disappears.
constexpr int see_through_below = 51;  // alpha, of 255

}  // namespace

Canvas::Canvas(int width, int height)
    : m_width(width),
      m_height(height),
      m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      m_cr(cairo_create(m_surface.get()))
{
    // A context made on a failed surface is itself in an error state, so this one test covers
    // both.
    if (cairo_status(m_cr.get()) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot create a drawing surface");
    // The same lettering on every machine with the same fonts: no hinting,
    // grey antialiasing.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(m_cr.get(), options);
    cairo_font_options_destroy(options);
}

void Canvas::set(const Colour& c, double alpha) const { cairo_set_source_rgba(cr(), c.r, c.g, c.b, alpha); }

void Canvas::fill(const Colour& c) const
{
    set(c);
    cairo_paint(cr());
}

void Canvas::circle(double cx, double cy, double r) const
{
    // Without a new sub-path, cairo would draw a line from the current point to the start of the
    // arc.
    cairo_new_sub_path(cr());
    cairo_arc(cr(), cx, cy, r, 0, 2 * M_PI);
}

void Canvas::fill_circle(double cx, double cy, double r, const Colour& c) const
{
    cairo_new_path(cr());
    circle(cx, cy, r);
    set(c);
    cairo_fill(cr());
}

void Canvas::ring(double cx, double cy, double r_inner, double r_outer, const Colour& c) const
{
    cairo_new_path(cr());
    circle(cx, cy, r_outer);
    // Runs against the direction of the outer circle, so under cairo's default winding rule the
    // two cancel inside r_inner and the middle stays unpainted.
    cairo_arc_negative(cr(), cx, cy, r_inner, 2 * M_PI, 0);
    set(c);
    cairo_fill(cr());
}

void Canvas::shaded_disc(double cx, double cy, double r, const Colour& light, const Colour& dark) const
{
    // The blend runs between corners of the square around the disc, which lie outside it, so the
    // disc itself shows only about 15% to 85% of the way from light to dark.
    cairo_pattern_t* p = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
    cairo_pattern_add_color_stop_rgb(p, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(p, 1, dark.r, dark.g, dark.b);
    cairo_new_path(cr());
    circle(cx, cy, r);
    cairo_set_source(cr(), p);
    cairo_fill(cr());
    cairo_pattern_destroy(p);
}

void Canvas::rounded_rect(double x, double y, double w, double h, double radius) const
{
    // The four corner arcs run clockwise from the top right; cairo joins each to the next with a
    // straight line, which makes the sides.
    cairo_new_sub_path(cr());
    cairo_arc(cr(), x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr(), x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr(), x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr(), x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr());
}

namespace {

// Places text by its ink rather than by its advance or baseline: (x, y) is the middle of the ink,
// or the middle of its left edge when not centred.
TextBox show_text(cairo_t* cr,
                  const std::string& s,
                  double x,
                  double y,
                  double size,
                  const Colour& c,
                  Weight weight,
                  double stretch,
                  bool centred)
{
    cairo_save(cr);
    cairo_select_font_face(cr,
                           font_family,
                           CAIRO_FONT_SLANT_NORMAL,
                           weight == Weight::bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    // Measured before the stretch is applied; the scaling below then widens the ink and the
    // offsets alike, about x.
    cairo_text_extents(cr, s.c_str(), &e);
    cairo_translate(cr, x, y);
    cairo_scale(cr, stretch, 1.0);
    // With a bearing of 1 and a width of 10, centred text starts at -6 and its ink runs from -5 to
    // 5; otherwise it starts at -1 and the ink begins at 0.
    const double left = centred ? -(e.x_bearing + e.width / 2) : -e.x_bearing;
    const double baseline = -(e.y_bearing + e.height / 2);
    cairo_move_to(cr, left, baseline);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_show_text(cr, s.c_str());
    // The inked box, corner by corner into pixels (the canvas may be moved).
    TextBox box{s, 1e300, 1e300, -1e300, -1e300};
    // Must come before cairo_restore(), while the shift and stretch that placed the text still
    // apply. All four corners are taken because under a rotation any of them may be the outermost.
    for (double bx : {left + e.x_bearing, left + e.x_bearing + e.width})
        for (double by : {baseline + e.y_bearing, baseline + e.y_bearing + e.height}) {
            double dx = bx, dy = by;
            cairo_user_to_device(cr, &dx, &dy);
            box.left = std::min(box.left, dx);
            box.right = std::max(box.right, dx);
            box.top = std::min(box.top, dy);
            box.bottom = std::max(box.bottom, dy);
        }
    cairo_restore(cr);
    return box;
}

}  // namespace

void Canvas::text(
    const std::string& s, double x, double y, double size, const Colour& c, Weight weight, double stretch) const
{
    m_texts.push_back(show_text(cr(), s, x, y, size, c, weight, stretch, true));
}

void Canvas::text_left(
    const std::string& s, double x, double y, double size, const Colour& c, Weight weight, double stretch) const
{
    m_texts.push_back(show_text(cr(), s, x, y, size, c, weight, stretch, false));
}

Picture Canvas::picture() const
{
    // Cairo may hold back drawing, so it must be flushed before the pixels are read directly.
    cairo_surface_flush(m_surface.get());
    const unsigned char* data = cairo_image_surface_get_data(m_surface.get());
    const int stride = cairo_image_surface_get_stride(m_surface.get());
    Picture p;
    p.width = m_width;
    p.height = m_height;
    p.texts = m_texts;
    p.rgb.resize(size_t(m_width) * size_t(m_height));
    for (int y = 0; y < m_height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < m_width; ++x) {
            const uint32_t argb = row[x];  // premultiplied: the colour over black
            uint32_t rgb = argb & 0xFFFFFF;
            // Opaque black, 0xFF000000, becomes 0x010101, while a pixel below the alpha limit
            // becomes 0 whatever its colour.
            if (int(argb >> 24) < see_through_below)
                rgb = 0;
            else if (rgb == 0)
                rgb = 0x010101;
            p.rgb[size_t(y) * size_t(m_width) + size_t(x)] = rgb;
        }
    }
    return p;
}

Picture plain(int width, int height, uint32_t rgb)
{
    return Picture{width, height, std::vector<uint32_t>(size_t(width) * size_t(height), rgb), {}};
}

void require_fonts()
{
    // Fontconfig answers with the nearest font when the wanted one is absent, so finding a match
    // proves nothing until its family name is compared.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(font_family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* family = nullptr;
    const bool found = match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
                       std::string(reinterpret_cast<const char*>(family)) == font_family;
    // The family name belongs to the match, so it is compared above, before the match is released.
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    if (!found)
        throw std::runtime_error(std::string("the font \"") + font_family +
                                 "\" is missing (Debian package fonts-dejavu-core)");
}

}  // namespace tovrix::artgen
