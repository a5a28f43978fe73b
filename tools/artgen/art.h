#pragma once

#include <functional>
#include <vector>

#include "tools/artgen/module_tables.h"
#include "tools/artgen/picture.h"

namespace tovrix::artgen {

// What a drawing may consult: the needles the linked module declares.
struct ArtContext {
    std::vector<DeclaredNeedle> needles;
};

// One bitmap of a module: its resource identifier, its size and bit depth
// as the gauges expect them, and how it is drawn.
struct Art {
    int id;
    int width;
    int height;
    int bits_per_pixel;  // 1, 8 or 24
    std::function<Picture(const ArtContext&)> draw;
};

// Every bitmap of the module this generator is built for.
const std::vector<Art>& module_art();

}  // namespace tovrix::artgen
