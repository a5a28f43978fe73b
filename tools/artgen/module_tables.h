#pragma once

#include <string>
#include <vector>

#include "frame/gauge.h"

namespace tovrix::artgen {

// A needle as the linked gauge module declares it, with the bitmap of the
// root of its gauge (the dial its calibration points lie on).
struct DeclaredNeedle {
    std::string gauge;
    int root_bitmap = 0;
    int bitmap = 0;
    PIXPOINT position{};  // on the dial
    PIXPOINT pivot{};     // in the needle bitmap
    std::vector<NONLINEARITY> table;
};

// Every needle of every gauge of the linked module, in gauge list order, read
// from the element trees as the panel system reads them.
std::vector<DeclaredNeedle> declared_needles();

// The first needle drawn with `bitmap` over a dial whose root is
// `root_bitmap` that has a calibration table, or null (a gauge still
// without one draws its dial without marks).
const DeclaredNeedle* find_calibrated(const std::vector<DeclaredNeedle>& needles, int root_bitmap, int bitmap);

}  // namespace tovrix::artgen
