// The gallery: one PNG per gauge of both modules at twice its own size, and
// the contact sheet, all in place and nothing else.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "tests/support/scratch_dir.h"
#include "report/gallery.h"
#include "display/snapshot.h"

#ifdef TOVRIX_TEST_ART_DIR
namespace {

using namespace tovrix;

// A PNG's width and height, from its header.
std::pair<int, int> png_size(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // Zeroed first, so a missing or short file fails the checks instead of giving leftover bytes.
    // The 24 bytes are the 8-byte signature, the IHDR chunk's length and type, then width at 16
    // and height at 20.
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    // PNG numbers are big-endian: 00 00 01 FE reads as 1 << 8 | 254 = 510. The unsigned bytes keep
    // 0xFE from being sign-extended over the higher ones.
    auto word = [&](int at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head + 1), 3), "PNG") << file;
    return {word(16), word(20)};
}

TEST(Gallery, EveryGaugeAtTwiceItsOwnSizeAndTheSheet)
{
    const char* gauges[][2] = {
        {"TOVRIX", "TOVRIXComLnk"},        {"TOVRIX", "TOVRIXGPWS"},          {"TOVRIX", "TOVRIXSGN"},
        {"TOVRIX", "TOVRIXVSI"},           {"TOVRIX", "TOVRIXASPD"},          {"TOVRIX", "TOVRIX_E1N1"},
        {"TOVRIX", "TOVRIX_E2N1"},         {"TOVRIX", "TOVRIX_E1N2"},         {"TOVRIX", "TOVRIX_E2N2"},
        {"TOVRIX", "TOVRIX_EPR1"},         {"TOVRIX", "TOVRIX_EPR2"},         {"TOVRIX", "TOVRIX_EPRKNB1"},
        {"TOVRIX", "TOVRIX_EPRKNB2"},      {"TOVRIX", "TOVRIXALTALRT"},       {"TOVRIX", "TOVRIXRADALT"},
        {"TOVRIX", "TOVRIXALTALRTKNB"},    {"TOVRIX_PNLFLD", "TOVRIXCPNL"},   {"TOVRIX_PNLFLD", "TOVRIXCPNLB"},
        {"TOVRIX_PNLFLD", "TOVRIXFOPNL"},  {"TOVRIX_PNLFLD", "TOVRIXFOPNLB"}, {"TOVRIX_PNLFLD", "TOVRIX4CPNL"},
        {"TOVRIX_PNLFLD", "TOVRIX4CPNLB"}, {"TOVRIX_PNLFLD", "TOVRIX4FOPNL"}, {"TOVRIX_PNLFLD", "TOVRIX4FOPNLB"},
        {"TOVRIX_PNLFLD", "TOVRIXOVHD"},   {"TOVRIX_PNLFLD", "TOVRIXOVHD2"},
    };
    const std::filesystem::path dir = tovrix::test::scratch_dir() / "gallery";
    // The folder's listing is compared with an exact set below, so files from an earlier run would
    // fail the test.
    std::filesystem::remove_all(dir);
    app::GallerySummary done = app::write_gallery({dir, TOVRIX_TEST_MODULE_DIR, TOVRIX_TEST_ART_DIR});
    // One for each row of the table above: 16 in TOVRIX and 10 in TOVRIX_PNLFLD. A gauge added to
    // a module needs its row here and this count raised.
    EXPECT_EQ(done.gauges, 26u);
    EXPECT_EQ(done.sheet, dir / "gallery.png");

    // Each gauge's own size as a snapshot of it alone draws it.
    host::Art art(host::art_folder(TOVRIX_TEST_ART_DIR));
    host::Scenario one_frame = host::parse_scenario(R"({"steps": [{"frames": 1}]})", "one.json");
    std::set<std::string> expected{"gallery.png"}, written;
    for (auto [module, gauge] : gauges) {
        const std::string file = app::gallery_file_name(module, gauge);
        expected.insert(file);
        host::DisplayList alone = host::snapshot_gauge(one_frame, gauge, art, {TOVRIX_TEST_MODULE_DIR, 1, {}, false});
        EXPECT_EQ(png_size(dir / file), std::pair(2 * int(alone.width), 2 * int(alone.height))) << file;
    }
    // A size written out, 255 x 254 doubled, so a mistake shared by the snapshot and the gallery
    // still shows.
    EXPECT_EQ(png_size(dir / "TOVRIX-TOVRIXVSI.png"), std::pair(510, 508));
    for (const auto& entry : std::filesystem::directory_iterator(dir)) written.insert(entry.path().filename().string());
    EXPECT_EQ(written, expected) << "every picture, nothing left under a temporary name";
    auto [width, height] = png_size(done.sheet);
    EXPECT_GE(width, 2 * 2 * 1024) << "two panel overlays side by side";
    // At least 2 * (2048 + 868) = 5832 pixels; a lower bound, so space between pictures is
    // allowed.
    EXPECT_GE(height, 2 * (4 * 512 + 868)) << "four rows of overlays, then the overhead panels";
}

// A 24-bit bitmap of width x 1 pixels, all grey.
void write_strip_bitmap(const std::filesystem::path& file, int width)
{
    // Bitmap rows are padded to a multiple of 4 bytes and none is added here, so width must be a
    // multiple of 4: 16400 gives a row of 49200 bytes and a file of 49254.
    const uint32_t row = static_cast<uint32_t>(width) * 3, size = 54 + row;
    unsigned char head[54] = {'B', 'M'};
    // Bitmap fields are little-endian, lowest byte first: 16400 is 0x4010, stored as 10 40 00 00.
    auto put = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) head[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    put(2, size);
    // Pixels start after the 14-byte file header and the 40-byte info header. Fields not set stay
    // zero, which for the compression field means uncompressed.
    put(10, 54);
    put(14, 40);
    put(18, static_cast<uint32_t>(width));
    put(22, 1);
    head[26] = 1;   // planes
    head[28] = 24;  // bits a pixel
    put(34, row);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(head), sizeof head);
    out << std::string(row, '\x80');
}

TEST(Gallery, AGaugeTooLargeAtTwiceItsSizeIsRefusedBeforeAnyIsDrawn)
{
    const std::filesystem::path art = tovrix::test::scratch_dir() / "wide_art",
                                dir = tovrix::test::scratch_dir() / "wide";
    std::filesystem::remove_all(art);
    // A copy, because one bitmap is replaced below and the other tests' art must stay as it is.
    std::filesystem::copy(TOVRIX_TEST_ART_DIR, art, std::filesystem::copy_options::recursive);
    // Within what a bitmap may be, twice too wide for a picture.
    write_strip_bitmap(art / "main" / "vsi_dial.bmp", 16400);
    try {
        app::write_gallery({dir, TOVRIX_TEST_MODULE_DIR, art});
        ADD_FAILURE() << "drawn";
    } catch (const host::InputError& e) {
        // 16400 x 1 doubled is 32800 x 2. That is only 65600 pixels in all, so it is the limit on
        // a side that refuses it.
        EXPECT_NE(std::string(e.what()).find("TOVRIX!TOVRIXVSI at the gallery's scale would be 32800 x 2 pixels, more "
                                             "than a picture can have (32767 a side, 134217728 in all)"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(dir)) << "nothing written";
}

}  // namespace
#endif
