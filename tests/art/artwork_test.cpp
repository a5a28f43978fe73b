// The bitmaps of both modules as the build draws them: every identifier the
// gauges use is in its module's resource script, at its size and depth, with
// its see-through parts where the gauges rely on them, and the dial marks
// where the calibration tables aim the needles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "formats/bitmap.h"
#include "sim/module.h"
#include "formats/resource_script.h"

namespace {

namespace fs = std::filesystem;
using tovrix::host::Bitmap;
using tovrix::host::read_bitmap;
using tovrix::host::read_resource_script;

// Checks the drawn bitmaps against what the gauges expect of them. A module's resource script
// gives the file for each identifier, the bitmap is read from the art directory and kept, and the
// tests then look at its size, depth and single pixels. The panel faces are read straight from
// their folder instead. The last test also loads the built main module and follows its needle
// tables across the faces, so it ties the art to the code that aims at it.
struct Declared {
    const char* module;  // art folder: main or flood
    int id;
    int width, height, depth;
};

// Every bitmap identifier of both modules with the size and depth its gauge expects.
const Declared declared[] = {
    {"main", 256, 28, 28, 24},      {"main", 4096, 96, 51, 8},      {"main", 4368, 20, 48, 8},
    {"main", 4369, 20, 48, 8},      {"main", 4421, 255, 254, 8},    {"main", 4422, 148, 17, 8},
    {"main", 4432, 230, 232, 24},   {"main", 4433, 178, 178, 24},   {"main", 4434, 230, 232, 8},
    {"main", 4435, 115, 14, 24},    {"main", 4436, 95, 26, 24},     {"main", 4437, 109, 9, 8},
    {"main", 4438, 109, 9, 8},      {"main", 4439, 176, 176, 8},    {"main", 4440, 98, 35, 24},
    {"main", 4441, 25, 9, 24},      {"main", 4448, 169, 169, 8},    {"main", 4449, 113, 11, 24},
    {"main", 4450, 84, 11, 24},     {"main", 4464, 14, 231, 8},     {"main", 4465, 15, 23, 8},
    {"main", 4466, 14, 231, 8},     {"main", 4467, 15, 23, 8},      {"main", 4468, 14, 231, 8},
    {"main", 4469, 18, 23, 8},      {"main", 4472, 41, 41, 8},      {"main", 4473, 41, 41, 8},
    {"main", 4608, 259, 259, 8},    {"main", 4609, 259, 259, 8},    {"main", 4610, 93, 34, 24},
    {"main", 4611, 101, 19, 8},     {"main", 4612, 41, 41, 24},     {"main", 4613, 20, 55, 24},
    {"main", 4614, 24, 24, 8},      {"main", 20496, 232, 114, 8},   {"main", 20497, 15, 200, 8},
    {"main", 20498, 16, 19, 8},     {"main", 20499, 15, 200, 8},    {"main", 20500, 16, 19, 8},
    {"main", 20501, 24, 24, 8},     {"main", 20502, 36, 36, 8},     {"main", 20503, 36, 36, 8},
    {"flood", 4352, 1024, 512, 1},  {"flood", 4368, 1024, 512, 24}, {"flood", 4369, 1024, 512, 1},
    {"flood", 4370, 1024, 512, 24}, {"flood", 4371, 1024, 512, 1},  {"flood", 4372, 1024, 512, 24},
    {"flood", 4373, 1024, 512, 1},  {"flood", 4374, 1024, 512, 24}, {"flood", 4375, 1024, 512, 1},
    {"flood", 4384, 1024, 512, 24}, {"flood", 4385, 1024, 512, 1},  {"flood", 4386, 1024, 512, 24},
    {"flood", 4387, 1024, 512, 1},  {"flood", 4388, 1024, 512, 24}, {"flood", 4389, 1024, 512, 1},
    {"flood", 4390, 1024, 512, 24}, {"flood", 4391, 1024, 512, 1},  {"flood", 4400, 908, 868, 24},
    {"flood", 4405, 908, 868, 8},   {"flood", 4406, 908, 868, 8},   {"flood", 4416, 908, 868, 24},
    {"flood", 4418, 908, 868, 8},
};

fs::path source_dir() { return fs::path(TOVRIX_TEST_SOURCE_DIR).parent_path(); }
// The scripts come from the source tree, but the bitmaps are looked for in the art folder beside
// the module directory, where the build leaves them.
fs::path art_dir() { return fs::path(TOVRIX_TEST_MODULE_DIR).parent_path() / "art"; }

// Any name other than main selects the flood script, so callers must pass one of the two folder
// names.
fs::path script_of(const std::string& module)
{
    return source_dir() / "resources" / module / (module == "main" ? "TOVRIX.rc" : "TOVRIX_PNLFLD.rc");
}

// Identifier -> file of a module's script, read once.
const std::map<int, std::string>& files_of(const std::string& module)
{
    // Entries of a std::map stay in place when others are added, so the reference returned for one
    // module stays valid after the other is read. If a script lists an identifier twice, the later
    // file replaces the earlier one.
    static std::map<std::string, std::map<int, std::string>> cache;
    auto& files = cache[module];
    if (files.empty())
        for (const auto& e : read_resource_script(script_of(module))) files[e.id] = e.file;
    return files;
}

// Reads a bitmap on first use and hands out a reference into the cache, which later additions do
// not move. An identifier absent from the script makes at() throw, so a caller that cannot be sure
// of it has to look in files_of first.
const Bitmap& bitmap(const std::string& module, int id)
{
    static std::map<std::pair<std::string, int>, Bitmap> cache;
    auto key = std::make_pair(module, id);
    if (!cache.count(key)) cache[key] = read_bitmap(art_dir() / module / files_of(module).at(id));
    return cache[key];
}

// Only the colour counts, and only pure black is see-through: the top byte is masked off, so
// 0xFF000000 and 0x00000000 both qualify while 0xFF000001 does not.
bool see_through(uint32_t argb) { return (argb & 0xFFFFFF) == 0; }

TEST(Artwork, EveryIdentifierIsListedAtItsSizeAndDepth)
{
    for (const char* module : {"main", "flood"}) {
        std::set<int> expected;
        // Made a std::string because comparing two const char pointers would compare addresses,
        // not letters.
        for (const Declared& d : declared)
            if (std::string(d.module) == module) expected.insert(d.id);
        std::set<int> listed;
        for (const auto& [id, file] : files_of(module)) listed.insert(id);
        // Comparing whole sets catches an identifier that the script lacks as well as one it lists
        // that the table does not know.
        EXPECT_EQ(listed, expected) << module;
    }
    for (const Declared& d : declared) {
        if (!files_of(d.module).count(d.id)) continue;  // reported above
        const Bitmap& b = bitmap(d.module, d.id);
        EXPECT_EQ(b.width, d.width) << d.id;
        EXPECT_EQ(b.height, d.height) << d.id;
        EXPECT_EQ(b.bits_per_pixel, d.depth) << d.id;
    }
}

TEST(Artwork, CanvasesAreAllBlack)
{
    const std::pair<const char*, int> canvases[] = {
        {"main", 256},
        {"main", 4096},
        {"main", 4472},
        {"flood", 4352},
        {"flood", 4369},
        {"flood", 4371},
        {"flood", 4373},
        {"flood", 4375},
        {"flood", 4385},
        {"flood", 4387},
        {"flood", 4389},
        {"flood", 4391},
    };
    for (const auto& [module, id] : canvases) {
        const Bitmap& b = bitmap(module, id);
        // The comparison takes in the top byte too, unlike see_through. It stops at the first
        // wrong pixel, which keeps a badly drawn canvas to one failure instead of thousands.
        for (uint32_t px : b.argb)
            if (px != 0xFF000000) {
                ADD_FAILURE() << id << " has a pixel " << std::hex << px;
                break;
            }
    }
}

TEST(Artwork, SeeThroughWhereTheGaugesNeedIt)
{
    struct Probe {
        const char* what;
        const char* module;
        int id, x, y;
        // The expected answer of the function of the same name; the member is reached only through
        // a probe, so the plain call in the loop still means the function.
        bool see_through;
    } const probes[] = {
        {"vsi pointer hub at its pivot", "main", 4422, 46, 8, false},
        {"vsi pointer tip at the right", "main", 4422, 145, 8, false},
        {"vsi pointer beside its blade", "main", 4422, 140, 1, true},
        {"airspeed pointer tip", "main", 4435, 112, 6, false},
        {"airspeed face outside 105 px", "main", 4434, 5, 5, true},
        {"airspeed face: Mach window at 300 kt", "main", 4434, 36, 98, true},
        {"airspeed face: centre", "main", 4434, 115, 116, false},
        {"Mach ring centre", "main", 4433, 89, 89, false},
        {"Mach ring outside its disc", "main", 4433, 2, 2, true},
        {"speed-select bar at the pivot", "main", 4436, 0, 13, true},
        {"speed-select bug at the rim", "main", 4436, 92, 13, false},
        {"N1 pointer hub", "main", 4440, 16, 17, false},
        {"N1 pointer tip", "main", 4440, 95, 17, false},
        {"units pointer tip", "main", 4441, 23, 4, false},
        {"EPR pointer tip", "main", 4449, 110, 5, false},
        {"EPR pointer tail", "main", 4449, 2, 5, false},
        {"target pointer at its pivot", "main", 4450, 0, 5, true},
        {"target pointer's index at the tip", "main", 4450, 80, 5, false},
        {"EPR window opening", "main", 4465, 7, 10, true},
        {"EPR window frame", "main", 4465, 14, 22, false},
        {"altitude window opening", "main", 20498, 7, 9, true},
        {"DH marker bar", "main", 4611, 30, 9, true},
        {"DH marker triangle", "main", 4611, 98, 9, false},
        {"cover at the dial centre", "main", 4609, 131, 128, true},
        {"cover over the 0 to 2500 sector", "main", 4609, 113, 61, false},
        {"cover outside the sector", "main", 4609, 200, 200, true},
        {"flag", "main", 4613, 10, 27, false},
        {"highlights layer away from knobs", "flood", 4405, 450, 5, true},
        {"legends layer between letters", "flood", 4406, 450, 5, true},
        {"flood picture: airspeed hole", "flood", 4368, 110, 110, true},
        {"flood picture: panel", "flood", 4368, 8, 300, false},
    };
    for (const Probe& p : probes) {
        const Bitmap& b = bitmap(p.module, p.id);
        // Fatal checks, because a probe outside the bitmap would index past its row or past the
        // end of the pixels.
        ASSERT_LT(p.x, b.width) << p.what;
        ASSERT_LT(p.y, b.height) << p.what;
        // Pixels are stored row by row: the hub probe at (46, 8) in the 148-pixel-wide pointer is
        // element 8 * 148 + 46 = 1230.
        EXPECT_EQ(see_through(b.argb[size_t(p.y) * size_t(b.width) + size_t(p.x)]), p.see_through) << p.what;
    }
}

// Nothing of a signs switch touches its bitmap's edges: the right switch
// stands at the gauge's right edge, where a drawn pixel would look cut off.
TEST(Artwork, SignsSwitchesKeepClearOfTheirEdges)
{
    for (int id : {4368, 4369}) {
        const Bitmap& b = bitmap("main", id);
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) {
                // The clear margin is two pixels wide: at 20 x 48, columns 0, 1, 18 and 19 and
                // rows 0, 1, 46 and 47.
                const bool edge = x < 2 || y < 2 || x >= b.width - 2 || y >= b.height - 2;
                if (!edge) continue;
                EXPECT_TRUE(see_through(b.argb[size_t(y) * size_t(b.width) + size_t(x)]))
                    << "signs switch " << id << " is drawn at its edge, pixel (" << x << ", " << y << ")";
            }
    }
}

// The example panel's faces lie under every gauge: pure black, which the
// simulator leaves see-through in a panel's background, is nowhere.
TEST(Artwork, PanelFacesAreOpaque)
{
    // Counted so that an empty folder fails the test instead of passing with nothing looked at.
    size_t faces = 0;
    for (const auto& entry : fs::directory_iterator(art_dir() / "panel")) {
        if (entry.path().extension() != ".bmp") continue;
        ++faces;
        // Read by path, since bitmap() would look for an identifier in a module's script.
        const Bitmap b = read_bitmap(entry.path());
        EXPECT_EQ(std::count_if(b.argb.begin(), b.argb.end(), see_through), 0) << entry.path();
    }
    EXPECT_GE(faces, 3u) << "the example panel names three faces";
}

// Along the needle's ray towards each calibration point, near the point, the
// face carries bright scale paint: a mark stands where the needle aims.
TEST(Artwork, MarksLieWhereTheTablesAimTheNeedles)
{
    // Declared before the module that is given its address, so it is destroyed after it.
    PANELS table{};
    tovrix::host::Module module(fs::path(TOVRIX_TEST_MODULE_DIR) / "TOVRIX.so", &table);
    // The pointers whose table values are all marked, and the face bitmap
    // carrying their marks (the airspeed marks are on the overlay).
    const std::map<int, int> face_of_pointer = {{4422, 4421}, {4435, 4434}, {4440, 4439}, {4449, 4448}, {4610, 4608}};
    std::set<int> faces_checked;
    for (GAUGEHDR* gauge : module.gauges()) {
        // Follows the first entry of each list, from one element to the next, until an element has
        // no successor.
        for (ELEMENT_HEADER* e = gauge->elements_list[0]; e; e = e->next_element ? e->next_element[0] : nullptr) {
            const auto* needle = reinterpret_cast<const ELEMENT_NEEDLE*>(e);
            // The type is tested before the table size: the cast above is made for every element,
            // but the needle's own fields may be read only once the element is known to be a
            // needle.
            if (e->element_type != ELEMENT_TYPE_NEEDLE || !face_of_pointer.count(e->resource_id) ||
                needle->nonlinearity_table_size < 2)
                continue;
            // One face serves several gauges; it follows the first one's table.
            const int face = face_of_pointer.at(e->resource_id);
            if (!faces_checked.insert(face).second) continue;
            const Bitmap& b = bitmap("main", face);
            // Half a pixel is added to the pivot, and to each point below, so that the ray runs
            // between pixel centres and not between corners.
            const double cx = e->position.x + 0.5, cy = e->position.y + 0.5;
            for (uint32_t i = 0; i < needle->nonlinearity_table_size; ++i) {
                const NONLINEARITY& p = needle->nonlinearity_table[i];
                const double dx = p.pt.x + 0.5 - cx, dy = p.pt.y + 0.5 - cy;
                const double r = std::hypot(dx, dy);
                bool marked = false;
                // t is the fraction of the way from pivot to point, searched from 0.8 to 1.2 in
                // steps of a quarter pixel so that no thin mark is stepped over. For a point 100
                // pixels out that is 80 to 120 pixels, 0.0025 at a time.
                for (double t = 0.8; t <= 1.2 && !marked; t += 0.25 / r) {
                    // Rounded down rather than cut to int: -0.5 has to become -1 and be skipped as
                    // outside, where a plain cast would give column 0.
                    const int x = int(std::floor(cx + dx * t)), y = int(std::floor(cy + dy * t));
                    if (x < 0 || y < 0 || x >= b.width || y >= b.height) continue;
                    const uint32_t px = b.argb[size_t(y) * size_t(b.width) + size_t(x)];
                    // The brightest channel decides, so coloured paint counts like white: pure red
                    // has 255 and passes, while a grey of 180 in all three channels does not.
                    marked = std::max({(px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF}) > 180;
                }
                EXPECT_TRUE(marked) << gauge->gauge_name << ": no mark towards the point of " << p.value;
            }
        }
    }
    // Without this the test would pass when the walk found no needle to check. 4421 is the face
    // that pointer 4422 maps to.
    EXPECT_TRUE(faces_checked.count(4421)) << "the vertical speed indicator's table was not found";
}

}  // namespace
