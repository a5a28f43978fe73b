#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "tools/artgen/picture.h"

namespace tovrix::artgen {

// A paint colour, components 0 to 1.
struct Colour {
    double r, g, b;
};

// Paint colours of this cockpit. None is pure black: dark parts that are
// meant to be seen must not vanish where an element is drawn with
// transparency.
namespace paint {
inline constexpr Colour face{0.075, 0.078, 0.085};  // instrument face
inline constexpr Colour face_edge{0.16, 0.165, 0.175};
inline constexpr Colour bezel{0.23, 0.24, 0.25};
inline constexpr Colour bezel_light{0.40, 0.41, 0.43};
inline constexpr Colour bezel_dark{0.11, 0.115, 0.12};
inline constexpr Colour marking{0.95, 0.95, 0.93};  // white scale paint
inline constexpr Colour pointer{0.97, 0.97, 0.95};
inline constexpr Colour hub{0.13, 0.13, 0.14};
inline constexpr Colour amber{1.0, 0.62, 0.08};
inline constexpr Colour amber_dark{0.22, 0.13, 0.02};  // an unlit lamp's glass
inline constexpr Colour red{0.86, 0.10, 0.08};
inline constexpr Colour orange{0.98, 0.45, 0.05};
inline constexpr Colour yellow{1.0, 0.86, 0.10};
inline constexpr Colour green{0.15, 0.80, 0.25};
inline constexpr Colour panel{0.29, 0.31, 0.33};  // instrument panel grey
inline constexpr Colour panel_dark{0.18, 0.19, 0.20};
inline constexpr Colour knob{0.17, 0.17, 0.18};
inline constexpr Colour knob_light{0.45, 0.45, 0.47};
}  // namespace paint

enum class Weight { normal, bold };

// A Cairo drawing surface of a picture's exact size. Nothing drawn leaves a
// pixel see-through; what is never drawn stays see-through (pure black in
// the finished picture).
class Canvas {
public:
    Canvas(int width, int height);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return m_cr.get(); }
    int width() const { return m_width; }
    int height() const { return m_height; }

    void set(const Colour& c, double alpha = 1.0) const;
    // Fills the whole canvas.
    void fill(const Colour& c) const;
    void circle(double cx, double cy, double r) const;
    void fill_circle(double cx, double cy, double r, const Colour& c) const;
    void ring(double cx, double cy, double r_inner, double r_outer, const Colour& c) const;
    // A disc shaded from a lighter top left to a darker bottom right.
    void shaded_disc(double cx, double cy, double r, const Colour& light, const Colour& dark) const;
    void rounded_rect(double x, double y, double w, double h, double radius) const;
    // Text centred on (x, y) in the font "DejaVu Sans"; `stretch` below 1
    // narrows it.
    void text(const std::string& s,
              double x,
              double y,
              double size,
              const Colour& c,
              Weight weight = Weight::bold,
              double stretch = 1.0) const;
    // Text with its left end at x, centred vertically on y.
    void text_left(const std::string& s,
                   double x,
                   double y,
                   double size,
                   const Colour& c,
                   Weight weight = Weight::bold,
                   double stretch = 1.0) const;

    // The finished picture. Pixels covered less than a fifth are see-through;
    // the others take their colour over black and are never pure black.
    Picture picture() const;

private:
    struct SurfaceDelete {
        void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    };
    struct ContextDelete {
        void operator()(cairo_t* c) const { cairo_destroy(c); }
    };
    int m_width;
    int m_height;
    mutable std::vector<TextBox> m_texts;  // what text() and text_left() lettered
    std::unique_ptr<cairo_surface_t, SurfaceDelete> m_surface;
    std::unique_ptr<cairo_t, ContextDelete> m_cr;
};

// The whole picture in one colour (see-through when black).
Picture plain(int width, int height, uint32_t rgb);

// Fails unless fontconfig finds the font family every picture is lettered in.
void require_fonts();

}  // namespace tovrix::artgen
