// tovrix gallery: every gauge alone, and a contact sheet.
#include <iostream>
#include <memory>

#include "apps/tovrix/command.h"
#include "display/art.h"
#include "report/gallery.h"

namespace tovrix::cli {

// Registers the gallery command and hands back a closure that draws when main runs it. CLI11 fills
// the two option strings during parsing, after this function has returned, so they live in shared
// pointers that the closure holds too.
Command gallery_command(CLI::App& app, const std::string& module_dir)
{
    auto out = std::make_shared<std::string>(), art = std::make_shared<std::string>();
    auto* cmd = app.add_subcommand("gallery", "Draw every gauge alone at 2x: one PNG each and a contact sheet");
    cmd->add_option("--out", *out, "Folder to write gallery.png and MODULE-GAUGE.png into (created if missing)")
        ->required();
    cmd->add_option("--art", *art, "Folder of the generated bitmaps (default as for render)");
    // The folder is captured by reference because --modules has no value yet at this point; the
    // caller's string must outlive the returned Command.
    return {cmd, [out, art, &module_dir] {
                app::GallerySummary done =
                    app::write_gallery({*out,
                                        modules_or_default(module_dir),
                                        art->empty() ? host::default_art_dir() : std::filesystem::path(*art)});
                std::cerr << "tovrix: wrote " << done.sheet.string() << " and " << done.gauges
                          << " pictures of one gauge each beside it\n";
                return 0;
            }};
}

}  // namespace tovrix::cli
