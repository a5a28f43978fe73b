// The lettering of every bitmap a module carries, as the art generator draws
// it: no two texts touch, and none leaves its bitmap. Built once per module
// with that module's art (tools/artgen).
#include <gtest/gtest.h>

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

}  // namespace
