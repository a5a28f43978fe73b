// Snapshots: a scenario flown up to a frame or a mark, and what its placed
// gauges show there as a display list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "display/art.h"
#include "display/display_list.h"
#include "display/panel_config.h"
#include "sim/runner.h"
#include "sim/scenario.h"

namespace tovrix::host {

// A snapshot that cannot be taken as asked (the scenario never reaches the
// frame or mark, the gauge is not placed there, a panel names a gauge its
// module does not have): one line naming the file and place.
class SnapshotError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SnapshotOptions {
    std::filesystem::path module_dir;
    std::optional<int64_t> frame;     // after this frame (from 1) ...
    std::optional<std::string> mark;  // ... or at the first mark of this label, at its picture's moment
    bool night = false;
    // Panels: draw only this window of the file (every window's gauges fly).
    std::optional<size_t> window{};
    // Panels without `window`: every window, each under a strip with its
    // title (a sheet), rather than one below the other bare.
    bool sheet = false;
    // Where to keep what the flight found (RunReport), if anywhere.
    RunReport* report = nullptr;
};

// One gauge at its own size, as the scenario places it (the first placed
// instance of that name).
DisplayList snapshot_gauge(const Scenario& scenario,
                           const std::string& gauge,
                           Art& art,
                           const SnapshotOptions& options);

// Every gauge of both modules the scenario places, each alone at its own
// size (the first placed instance of each name), in the order placed.
std::vector<DisplayList> snapshot_each_gauge(const Scenario& scenario, Art& art, const SnapshotOptions& options);

// A panel file's gauges checked against the modules: what it places, and
// how to draw a panel that places them.
class PanelLayout {
public:
    // PanelConfigError naming the file and line for a gauge its module lacks.
    PanelLayout(const PanelConfig& config, const std::filesystem::path& module_dir);

    // Every gauge of the file, in window order and each window's order.
    const std::vector<std::string>& placement() const { return m_placement; }

    // PanelConfigError naming the file and line of a gauge placed (or a
    // window sized) beyond what a picture can hold at scale 1, whatever the
    // gauges' own sizes: checked before a flight whose pictures could never
    // be drawn. draw() checks the picture it lays out as well.
    void check_picture_size() const;

    // What the panel's gauges show, laid out as the file says, in the file's
    // order: the windows stand one below the other, each as wide and high as
    // its size_mm (or as its gauges reach). The n-th placed instance of a
    // name takes the n-th line of that name; instances beyond those, and
    // gauges the file does not name, are not drawn. Lines of a placed name
    // beyond its instances show its last instance again (placements of a
    // gauge share what they show). A window that names a
    // background bitmap (file=) has it drawn under its gauges: the one
    // beside the panel file, else the drawn face of that name in the art
    // (ResourceError naming the panel line when neither can be read). A
    // picture larger than a picture can have is refused before it is drawn:
    // PanelConfigError naming the line of the gauge (or window) that reaches
    // beyond, else the file, with the picture's size and the limits. Each
    // window's stand-ins (standinNN) are drawn over its face from what the
    // panel's aircraft shows (stand_ins.h), lit at night with the lights. At
    // night with the panel's lights on, luminous elements are drawn lit
    // (display_gauge).
    // With `titles`, each window stands under a strip of title_strip pixels
    // naming it ("Window00: Main panel"). `seconds` is the flight's time
    // (frames flown over the frame rate), which the stand-in clocks show.
    // With `windows`, only the gauges and stand-ins of those windows (the
    // file's, counted from 0) are drawn: the others' gauges keep their place
    // in the list, placed but not drawn (place_gauge); every window keeps its
    // size and face.
    enum class Titles { none, above_each };
    static constexpr double title_strip = 30.0;
    DisplayList draw(const Panel& panel,
                     Art& art,
                     bool night,
                     bool panel_lights = false,
                     Titles titles = Titles::none,
                     double seconds = 0.0,
                     const std::set<size_t>* windows = nullptr) const;

private:
    std::string face_module(const PanelWindow& window, Art& art) const;

    struct Line {
        const PanelGauge* gauge;
        size_t window;
        size_t order;  // in the file
    };
    const PanelConfig& m_config;
    std::vector<std::string> m_placement;
    std::map<std::string, std::vector<Line>> m_lines;  // by gauge name
};

// A whole panel file: its gauges are what is placed (in the scenario's
// stead), in window order and each window's order; the windows stand one
// below the other, each as wide and high as its size_mm (or as its gauges
// reach). A gauge takes the place of the panel line of the same name and
// occurrence; one placed by a scenario step beyond those is not drawn. With
// options.window, only that window is drawn, at the top of the picture.
DisplayList snapshot_panel(const Scenario& scenario,
                           const PanelConfig& panel,
                           Art& art,
                           const SnapshotOptions& options);

}  // namespace tovrix::host
