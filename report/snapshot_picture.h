// One picture of a flight: a gauge at its own size, or the gauges a panel
// file places, drawn as PNG at a frame or a mark (`tovrix render`).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "sim/runner.h"
#include "sim/scenario.h"

namespace tovrix::app {

struct SnapshotPicture {
    std::string gauge;   // this gauge alone, or
    std::string panel;   // the gauges this panel file places
    std::string window;  // with a panel: only this window; empty: the first; "all": every window, titled
    int64_t frame = 0;   // after this frame (from 1), or
    std::string mark;    // at the first mark of this label, at its picture's moment
    std::string out;     // the PNG file
    bool night = false;
    double scale = 1.0;     // the picture's size as a multiple of the panel's pixels
    std::string art_dir;    // the generated bitmaps; empty: the host's default
    bool by_frame = false;  // at `frame`, else at `mark`
    std::filesystem::path module_dir{};
};

// Flies the scenario to the frame or mark and writes the picture under a
// temporary name, in place once written whole. InputError for a picture too
// large to draw (refused before any drawing, naming the largest scale that
// fits), SnapshotError for a frame or mark the scenario does not reach,
// PanelConfigError for the panel file, the art's errors as it meets them,
// RenderError naming the file for one that cannot be written. `report`, if
// given, gets what the flight found of the placed gauges (filled before the
// picture is refused or written).
void write_snapshot_picture(const host::Scenario& scenario,
                            const SnapshotPicture& picture,
                            host::RunReport* report = nullptr);

}  // namespace tovrix::app
