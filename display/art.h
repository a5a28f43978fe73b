// The bitmaps of the gauge modules, found by resource identifier through each
// module's resource script: the same script that builds the Windows module
// names the file of every identifier.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "formats/bitmap.h"
#include "formats/resource_script.h"

namespace tovrix::host {

// Where one module's bitmaps are: its resource script and the folder the
// script's file names are relative to.
struct ArtModule {
    std::string module;  // "TOVRIX", "TOVRIX_PNLFLD"
    std::filesystem::path script;
    std::filesystem::path folder;
};

class Art {
public:
    Art() = default;
    // `faces`: the folder of the drawn panel faces (window backgrounds), if any.
    explicit Art(std::vector<ArtModule> modules, std::filesystem::path faces = {});

    // Bitmap `id` of the module, read at its first use. ResourceError when
    // the module has no script here, its script cannot be read or does not
    // list the identifier ("SCRIPT: ..."), or the file cannot be read
    // ("SCRIPT:LINE: FILE: ...").
    //
    // A module named file_module(FILE) has one bitmap, 0: the bitmap file
    // itself (a panel window's background, which no module carries).
    const Bitmap& bitmap(const std::string& module, int32_t id);

    const std::filesystem::path& face_folder() const { return m_faces; }

    // Gives a bitmap directly, in place of a script's entry.
    void add(const std::string& module, int32_t id, Bitmap bitmap);

private:
    struct Script {
        ArtModule where;
        bool read = false;
        std::map<int32_t, ResourceEntry> entries;
    };

    std::filesystem::path m_faces;
    std::map<std::string, Script> m_scripts;
    std::map<std::pair<std::string, int32_t>, Bitmap> m_bitmaps;
};

// The art of both modules in `folder` as the build lays it out: each
// module's bitmaps in its own subfolder (main/, flood/), named by its
// resource script: folder/main/TOVRIX.rc where that exists, else the one in
// the sources' resources/main (likewise flood/TOVRIX_PNLFLD.rc).
std::vector<ArtModule> art_folder(const std::filesystem::path& folder);

// The name under which Art gives a bitmap file as bitmap 0.
std::string file_module(const std::filesystem::path& file);

// The drawn panel faces of an art folder as the build lays it out: panel/.
std::filesystem::path face_folder(const std::filesystem::path& folder);

// Where the art is when nothing says otherwise: TOVRIX_ART_DIR, else ../art
// beside the running program.
std::filesystem::path default_art_dir();

}  // namespace tovrix::host
