// Panel configuration files in the simulator's format: `[WindowNN]` sections
// whose `gaugeNN=MODULE!GAUGE, x, y[, w[, h]]` lines place gauges, optionally
// `size_mm=W,H` for the window's size in the same units, `file=NAME.bmp`
// for the bitmap under its gauges, and window titles in `[Window Titles]`. Every other section and key is read for its form
// only. Comments start with `//` or `;`.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/input_file.h"

namespace tovrix::host {

// A panel file that cannot be used: "FILE:LINE: what is wrong".
class PanelConfigError : public InputError {
public:
    using InputError::InputError;
};

struct PanelGauge {
    std::string module;
    std::string gauge;
    int x = 0, y = 0;
    std::optional<int> width, height;  // the size to stretch to
    int line = 0;
};

struct PanelWindow {
    std::string section;               // "Window00"
    std::string title;                 // from [Window Titles], or empty
    std::optional<int> width, height;  // size_mm
    std::vector<PanelGauge> gauges;    // in key order as written
    int line = 0;
    std::string file;  // file=: the bitmap under its gauges, or empty
    int file_line = 0;
};

struct PanelConfig {
    std::string source;                // file name, for messages
    std::vector<PanelWindow> windows;  // in file order
};

PanelConfig parse_panel_config(const std::string& text, const std::string& source);
// The file must be a regular file of at most panel_file_limit bytes.
PanelConfig load_panel_config(const std::filesystem::path& file);

}  // namespace tovrix::host
