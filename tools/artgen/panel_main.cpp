// artgen_panel: draws the faces a panel file's windows name with file=, into
// a folder under those names (a name given by several windows is drawn from
// the first).
#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <set>

#include "display/panel_config.h"
#include "tools/artgen/canvas.h"
#include "tools/artgen/panel_art.h"

namespace fs = std::filesystem;
using namespace tovrix;

int main(int argc, char** argv)
{
    CLI::App app{"artgen_panel: draws the window faces a TOVRIX panel file names"};
    fs::path panel, out;
    app.add_option("panel", panel, "the panel file (panel.cfg)")->required();
    app.add_option("out", out, "folder to write the bitmaps into")->required();
    CLI11_PARSE(app, argc, argv);
    try {
        // Comes first, so that a failure here leaves no output folder behind.
        artgen::require_fonts();
        const host::PanelConfig config = host::load_panel_config(panel);
        std::set<std::string> drawn;
        fs::create_directories(out);
        for (const host::PanelWindow& w : config.windows) {
            if (w.file.empty()) continue;
            const std::string name = host::face_name(w).string();
            // The name is claimed before the size is checked, so a later window with the same name
            // is skipped even if it has no size.
            if (!drawn.insert(name).second) continue;
            // panel_face makes the same check, but only here are the panel file and line known for
            // the message.
            if (!w.width || !w.height)
                throw std::runtime_error(panel.string() + ":" + std::to_string(w.file_line) +
                                         ": a window with a face needs its size_mm");
            const fs::path target = out / name;
            // The face name may itself contain folders, which have to exist before the bitmap is
            // written.
            fs::create_directories(target.parent_path());
            artgen::write_bitmap_24(target, artgen::panel_face(w));
        }
    } catch (const std::exception& e) {
        std::cerr << "artgen_panel: " << e.what() << "\n";
        // Stops at the first failure; bitmaps written before it stay in the folder.
        return 2;
    }
    return 0;
}
