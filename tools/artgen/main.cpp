// artgen: draws every bitmap of one gauge module into a folder, under the
// file names the module's resource script gives, at the size and depth each
// gauge expects. A bitmap of the same file name in the override folder is
// taken instead of the drawn one, once it is found to fit.
#include <CLI/CLI.hpp>

#include <iostream>
#include <map>
#include <set>

#include "formats/bitmap.h"
#include "formats/resource_script.h"
#include "tools/artgen/art.h"
#include "tools/artgen/canvas.h"

namespace fs = std::filesystem;
using namespace tovrix;

namespace {

// Brings one bitmap to its target path, by copying the override or by drawing. The override must
// match the catalogue row in width, height and depth. A drawn picture is checked for size alone,
// since its depth is settled here by the choice of writer. Errors are thrown before this bitmap's
// target is touched.
void produce(const artgen::Art& art,
             const artgen::ArtContext& context,
             const fs::path& target,
             const fs::path& override_file)
{
    // An empty path means no override folder was given. A folder that lacks this file name falls
    // through to drawing, so overrides can be supplied for a few bitmaps at a time.
    if (!override_file.empty() && fs::exists(override_file)) {
        const host::Bitmap painted = host::read_bitmap(override_file);
        if (painted.width != art.width || painted.height != art.height || painted.bits_per_pixel != art.bits_per_pixel)
            throw std::runtime_error(override_file.string() + ": bitmap " + std::to_string(art.id) + " must be " +
                                     std::to_string(art.width) + " x " + std::to_string(art.height) + " at " +
                                     std::to_string(art.bits_per_pixel) + " bits per pixel, this one is " +
                                     std::to_string(painted.width) + " x " + std::to_string(painted.height) + " at " +
                                     std::to_string(painted.bits_per_pixel));
        fs::copy_file(override_file, target, fs::copy_options::overwrite_existing);
        return;
    }
    const artgen::Picture picture = art.draw(context);
    // The size stands twice, in the module_art row and in the Canvas the drawing function opens.
    // Changing one without the other ends here.
    if (picture.width != art.width || picture.height != art.height)
        throw std::logic_error("bitmap " + std::to_string(art.id) + " was drawn at the wrong size");
    switch (art.bits_per_pixel) {
        case 1: artgen::write_bitmap_1(target, picture); break;
        case 8: artgen::write_bitmap_8(target, artgen::quantise(picture)); break;
        case 24: artgen::write_bitmap_24(target, picture); break;
        default: throw std::logic_error("bitmap " + std::to_string(art.id) + " has no drawable depth");
    }
}

// Checks the script against the catalogue in both directions before creating any folder, so a
// wrong identifier list leaves the output untouched. A failure in the later loop leaves the files
// already written in place.
void run(const fs::path& script, const fs::path& out, const fs::path& overrides)
{
    artgen::require_fonts();
    const auto entries = host::read_resource_script(script);
    std::map<int, const artgen::Art*> catalogue;
    // The pointers stay good because module_art returns a reference to one static vector.
    for (const auto& art : artgen::module_art()) catalogue[art.id] = &art;

    std::set<int> listed;
    for (const auto& e : entries) {
        if (!catalogue.count(e.id))
            throw host::ResourceError(script.string() + ":" + std::to_string(e.line) + ": bitmap " +
                                      std::to_string(e.id) + " is not one of this module's");
        listed.insert(e.id);
    }
    for (const auto& [id, art] : catalogue)
        if (!listed.count(id))
            throw host::ResourceError(script.string() + ": bitmap " + std::to_string(id) + " is missing");

    artgen::ArtContext context{artgen::declared_needles()};
    // Points into entries, which must therefore not change while this map is in use.
    std::map<std::string, const host::ResourceEntry*> made;  // file -> first entry that made it
    fs::create_directories(out);
    for (const auto& e : entries) {
        const artgen::Art& art = *catalogue.at(e.id);
        if (auto it = made.find(e.file); it != made.end()) {
            // Several identifiers may share one picture, if they agree on its form.
            const artgen::Art& first = *catalogue.at(it->second->id);
            if (first.width != art.width || first.height != art.height || first.bits_per_pixel != art.bits_per_pixel)
                throw host::ResourceError(script.string() + ":" + std::to_string(e.line) + ": bitmap " +
                                          std::to_string(e.id) + " cannot share \"" + e.file + "\" with bitmap " +
                                          std::to_string(first.id) + ", whose size or depth differs");
            continue;
        }
        const fs::path target = out / e.file;
        // A file name in the script may carry a subfolder, which has to exist before the bitmap is
        // written.
        fs::create_directories(target.parent_path());
        produce(art, context, target, overrides.empty() ? fs::path() : overrides / e.file);
        made[e.file] = &e;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app{"artgen: draws the bitmaps of a TOVRIX gauge module"};
    fs::path script, out, overrides;
    app.add_option("script", script, "the module's resource script")->required();
    app.add_option("out", out, "folder to write the bitmaps into")->required();
    app.add_option("--override", overrides, "folder of painted bitmaps that replace drawn ones of the same file name");
    // The macro returns from main with CLI11's own exit code on a bad command line or a help
    // request, so run is not reached.
    CLI11_PARSE(app, argc, argv);
    try {
        run(script, out, overrides);
    } catch (const std::exception& e) {
        std::cerr << "artgen: " << e.what() << "\n";
        // Failures thrown by run give 2, after one line on the error stream.
        return 2;
    }
    return 0;
}
