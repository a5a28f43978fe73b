// The lettering of every bitmap a module carries, as the art generator draws
// it: no two texts touch, none leaves its bitmap, and each reads against the
// paint around it. Built once per module with that module's art, and once
// with the example panel's faces (tools/artgen).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/artgen/art.h"
#include "tools/artgen/canvas.h"

namespace {

using namespace tovrix::artgen;

// Texts closer than this read as one.
constexpr double gap = 1.0;

bool apart(const TextBox& a, const TextBox& b)
{
    return a.right + gap <= b.left || b.right + gap <= a.left || a.bottom + gap <= b.top || b.bottom + gap <= a.top;
}

std::string where(const TextBox& t)
{
    return "\"" + t.text + "\" at (" + std::to_string(t.left) + ", " + std::to_string(t.top) + ")-(" +
           std::to_string(t.right) + ", " + std::to_string(t.bottom) + ")";
}

TEST(Lettering, NoTwoTextsTouchAndNoneLeavesItsBitmap)
{
    require_fonts();
    const ArtContext ctx{declared_needles()};
    size_t lettered = 0;
    for (const Art& art : module_art()) {
        const Picture p = art.draw(ctx);
        lettered += p.texts.size();
        for (size_t i = 0; i < p.texts.size(); ++i) {
            const TextBox& t = p.texts[i];
            EXPECT_TRUE(t.left >= 0 && t.top >= 0 && t.right <= p.width && t.bottom <= p.height)
                << "bitmap " << art.id << ": " << where(t) << " leaves the " << p.width << " x " << p.height
                << " bitmap";
            for (size_t j = i + 1; j < p.texts.size(); ++j)
                EXPECT_TRUE(apart(t, p.texts[j]))
                    << "bitmap " << art.id << ": " << where(t) << " touches " << where(p.texts[j]);
        }
    }
    EXPECT_GT(lettered, 0u) << "no bitmap of the module is lettered: the check saw nothing";
}

// Relative luminance of a 0x00RRGGBB colour, as WCAG 2 defines it.
double luminance(uint32_t rgb)
{
    auto linear = [](uint32_t channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb >> 16 & 0xFF) + 0.7152 * linear(rgb >> 8 & 0xFF) + 0.0722 * linear(rgb & 0xFF);
}

double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// A text's contrast: its ink (the pixel inside its box that stands out most)
// against the paint around it (the median luminance of a two-pixel frame
// outside the box). Text on see-through paint is drawn over another bitmap,
// whose own lettering is checked there: it has no contrast here (0).
double text_contrast(const Picture& p, const TextBox& t)
{
    const int left = int(std::floor(t.left)), top = int(std::floor(t.top));
    const int right = int(std::ceil(t.right)), bottom = int(std::ceil(t.bottom));
    auto pixel = [&](int x, int y) { return p.rgb[size_t(y) * size_t(p.width) + size_t(x)]; };
    std::vector<double> around;
    size_t see_through = 0;
    for (int y = top - 2; y < bottom + 2; ++y)
        for (int x = left - 2; x < right + 2; ++x) {
            const bool inside = x >= left && x < right && y >= top && y < bottom;
            if (inside || x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
            if (pixel(x, y) == 0) ++see_through;
            around.push_back(luminance(pixel(x, y)));
        }
    if (around.empty() || see_through * 2 >= around.size()) return 0;
    std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
    const double paint = around[around.size() / 2];
    double best = 1;
    for (int y = std::max(top, 0); y < std::min(bottom, p.height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, p.width); ++x)
            best = std::max(best, contrast(luminance(pixel(x, y)), paint));
    return best;
}

TEST(Lettering, EveryTextReadsAgainstItsPaint)
{
    require_fonts();
    const ArtContext ctx{declared_needles()};
    size_t measured = 0;
    for (const Art& art : module_art()) {
        const Picture p = art.draw(ctx);
        for (const TextBox& t : p.texts) {
            const double c = text_contrast(p, t);
            if (c == 0) continue;
            ++measured;
            EXPECT_GE(c, 4.5) << "bitmap " << art.id << ": " << where(t) << " has a contrast of only " << c
                              << ":1 against the paint around it";
        }
    }
    EXPECT_GT(measured, 0u) << "no text stands on paint of its own: the check saw nothing";
}

}  // namespace
