// Panel configuration files in the simulator's format: `[WindowNN]` sections
// whose `gaugeNN=MODULE!GAUGE, x, y[, w[, h]]` lines place gauges, optionally
// `size_mm=W,H` for the window's size in the same units, `file=NAME.bmp`
// for the bitmap under its gauges, and window titles in `[Window Titles]`. Every other section and key is read for its form
// only. Comments start with `//` or `;`.
//
// Module names match in any letter case, as the panel system finds module
// files on Windows; gauge names match exactly, as the modules spell them.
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
    std::string module;  // one of ours as the modules spell it, whatever the file's case; else as written
    std::string gauge;
    int x = 0, y = 0;
    std::optional<int> width, height;  // the size to stretch to
    int line = 0;
};

// A stand-in the host draws for one of the aircraft's own instruments,
// which neither module provides: `standinNN=KIND, X, Y, WIDTH[, HEIGHT]`,
// a key the simulator does not read (it places its own instruments by their
// gauge lines). KIND is a name of stand_in_kinds; without HEIGHT it is as
// high as wide.
struct PanelStandIn {
    std::string kind;
    int x = 0, y = 0, width = 1, height = 1;
    int line = 0;
};

// The instruments a stand-in can be drawn as.
inline constexpr const char* stand_in_kinds[] = {
    "attitude", "altimeter", "heading", "clock", "flaps", "gear", "warning_tests"};

struct PanelWindow {
    std::string section;               // "Window00"
    std::string title;                 // from [Window Titles], or empty
    std::optional<int> width, height;  // size_mm
    std::vector<PanelGauge> gauges;    // in key order as written
    int line = 0;
    std::string file;  // file=: the bitmap under its gauges, or empty
    int file_line = 0;
    std::vector<PanelStandIn> stand_ins{};  // in key order as written
};

struct PanelConfig {
    std::string source;                // file name, for messages
    std::vector<PanelWindow> windows;  // in file order
};

PanelConfig parse_panel_config(const std::string& text, const std::string& source);
// The file must be a regular file of at most panel_file_limit bytes.
PanelConfig load_panel_config(const std::filesystem::path& file);

// The name of a window's bitmap (its file=) as a path, a backslash a folder
// separator; the simulator looks for it beside the panel file.
std::filesystem::path face_name(const PanelWindow& window);

// The place in `windows` of the window `which` names: a number, that of its
// section ("1" or "01" for [Window01]), or its section name or its title in
// any letter case. PanelConfigError "FILE: ..." listing the windows when no
// window, or more than one, answers to it.
size_t find_window(const PanelConfig& config, const std::string& which);

}  // namespace tovrix::host
