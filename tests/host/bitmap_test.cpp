// The bitmap reader: the three depths, both row orders, and the files it refuses.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/scratch_dir.h"
#include "display/art.h"
#include "formats/bitmap.h"

namespace {

using tovrix::host::Bitmap;
using tovrix::host::read_bitmap;
using tovrix::host::ResourceError;

using Bytes = std::vector<uint8_t>;

// Writes the low 16 bits of v at offset at, low byte first, as the bitmap format stores its
// numbers. Higher bits are dropped, which put32 relies on when it passes the whole value. The
// bytes must already exist in b, since the indexing is unchecked.
void put16(Bytes& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
// Stores the low half first, then the high half two bytes on: 4000 (0x00000FA0) becomes A0 0F 00
// 00.
void put32(Bytes& b, size_t at, uint32_t v)
{
    put16(b, at, v);
    put16(b, at + 2, v >> 16);
}

// A bitmap file with the given header fields, palette (BGRX) and stored rows
// (each row already padded, in stored order).
Bytes bitmap_file(int32_t width,
                  int32_t height,
                  uint16_t bpp,
                  const Bytes& palette,
                  const Bytes& rows,
                  uint32_t colours_used = 0,
                  uint32_t compression = 0)
{
    // 14 bytes of file header and 40 of info header, zeroed, so fields not set below read as zero.
    Bytes b(54);
    b[0] = 'B';
    b[1] = 'M';
    // The pixel rows start right after the palette: a two-colour palette of 8 bytes puts them at
    // 62.
    put32(b, 10, uint32_t(54 + palette.size()));
    put32(b, 14, 40);
    put32(b, 18, uint32_t(width));
    // A negative height is stored in two's complement, so -2 becomes 0xFFFFFFFE and marks the rows
    // as stored top-down.
    put32(b, 22, uint32_t(height));
    put16(b, 26, 1);
    put16(b, 28, bpp);
    put32(b, 30, compression);
    // Zero stands for the full palette of the depth, so an 8-bit file that leaves it at zero
    // claims 256 entries, or 1024 bytes.
    put32(b, 46, colours_used);
    b.insert(b.end(), palette.begin(), palette.end());
    b.insert(b.end(), rows.begin(), rows.end());
    // The file size goes in last, because it is known only once palette and rows are appended.
    put32(b, 2, uint32_t(b.size()));
    return b;
}

std::filesystem::path write_file(const std::string& name, const Bytes& bytes)
{
    const auto path = tovrix::test::scratch_dir() / name;
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the path is returned. Opening truncates, which lets a test reuse one name for files of
    // different lengths.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

TEST(Bitmap, ReadsTwentyFourBitsBottomUpAndTopDown)
{
    // 2 x 2: rows of 6 bytes padded to 8, blue-green-red per pixel.
    const Bytes first_row = {0x01, 0x02, 0x03, 0xFF, 0x00, 0x00, 0, 0};   // (0x030201), blue
    const Bytes second_row = {0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0, 0};  // green, red
    // The same picture in both orders: here the lower row is stored first, below the upper one is.
    Bytes bottom_up = second_row;
    bottom_up.insert(bottom_up.end(), first_row.begin(), first_row.end());
    Bytes top_down = first_row;
    top_down.insert(top_down.end(), second_row.begin(), second_row.end());
    // Expected pixels run from the top row down, left to right, with opaque alpha: stored bytes 01
    // 02 03 are blue, green, red and give 0xFF030201.
    const std::vector<uint32_t> want = {0xFF030201, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000};

    // Only the sign of the height and the row order differ between the two files, so both must
    // decode to the same pixels and to a positive height of 2.
    for (const auto& [name, height, rows] :
         {std::tuple{"up.bmp", 2, bottom_up}, std::tuple{"down.bmp", -2, top_down}}) {
        const Bitmap bmp = read_bitmap(write_file(name, bitmap_file(2, height, 24, {}, rows)));
        EXPECT_EQ(bmp.width, 2) << name;
        EXPECT_EQ(bmp.height, 2) << name;
        EXPECT_EQ(bmp.bits_per_pixel, 24) << name;
        EXPECT_EQ(bmp.argb, want) << name;
    }
}

TEST(Bitmap, ReadsEightBitsThroughThePalette)
{
    // 3 x 1 with a three-colour palette; the row of 3 bytes pads to 4.
    const Bytes palette = {0x10, 0x20, 0x30, 0, 0x00, 0x00, 0x00, 0, 0xFF, 0xFF, 0xFF, 0};
    // Indices 2, 0, 1 pick white, the first entry and black; the fourth byte is padding and must
    // not become a pixel. The entry 10 20 30 is blue, green, red, hence 0xFF302010.
    const Bitmap bmp = read_bitmap(write_file("eight.bmp", bitmap_file(3, 1, 8, palette, {2, 0, 1, 0}, 3)));
    EXPECT_EQ(bmp.bits_per_pixel, 8);
    EXPECT_EQ(bmp.argb, (std::vector<uint32_t>{0xFFFFFFFF, 0xFF302010, 0xFF000000}));
}

TEST(Bitmap, ReadsOneBitMostSignificantFirst)
{
    // 10 x 2: bits 1011000011 in the first stored row (the bottom one).
    const Bytes palette = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    // Ten pixels need two bytes, padded to four. The second row also sets the six spare bits of
    // its second byte, which belong to no pixel.
    const Bytes rows = {0b10110000, 0b11000000, 0, 0, 0xFF, 0xFF, 0, 0};
    const Bitmap bmp = read_bitmap(write_file("one.bmp", bitmap_file(10, 2, 1, palette, rows)));
    EXPECT_EQ(bmp.bits_per_pixel, 1);
    // An assertion that ends the test, because the iterator arithmetic and indexing below need all
    // 20 pixels.
    ASSERT_EQ(bmp.argb.size(), 20u);
    const uint32_t w = 0xFFFFFFFF, k = 0xFF000000;
    // The first stored row is the bottom one, so its pixels are the last ten of the result.
    const std::vector<uint32_t> bottom(bmp.argb.begin() + 10, bmp.argb.end());
    EXPECT_EQ(bottom, (std::vector<uint32_t>{w, k, w, w, k, k, k, k, w, w}));
    EXPECT_EQ(bmp.argb[0], w);
    EXPECT_EQ(bmp.argb[9], w);
}

TEST(Bitmap, RefusesWhatItCannotReadNamingTheFile)
{
    const Bytes palette2 = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    // 54 header bytes and two rows of 8 make 70 bytes. The copies below each change one thing, so
    // the refusal can be traced to that change.
    const Bytes good = bitmap_file(2, 2, 24, {}, Bytes(16));
    Bytes bad_magic = good;
    bad_magic[0] = 'X';
    Bytes truncated = good;
    // Leaves 69 bytes, one short of what the two rows need.
    truncated.resize(truncated.size() - 1);
    Bytes header_too_big = good;
    put32(header_too_big, 14, 4000);
    Bytes small_header = good;
    put32(small_header, 14, 12);
    Bytes two_planes = good;
    put16(two_planes, 26, 2);
    Bytes offset_past_end = good;
    // Adding the 16 pixel bytes to this offset gives exactly 2^32, which wraps to zero in 32 bits,
    // so a bounds check summed in that width would let it through.
    put32(offset_past_end, 10, 0xFFFFFFF0u);

    // Several cases sit just past a limit: 6000 x 6000 is 36,000,000 pixels against 33,554,432
    // allowed, three colours are one more than one bit can index, and index 2 is the first beyond
    // a palette of two.
    struct Case {
        const char* reason;
        Bytes file;
        const char* message;  // part of the message
    } const cases[] = {
        {"empty file", {}, "not a Windows bitmap"},
        {"wrong magic", bad_magic, "not a Windows bitmap"},
        {"pixel data cut short", truncated, "pixel data runs past the end"},
        {"pixel offset past the end", offset_past_end, "pixel data runs past the end"},
        {"header larger than file", header_too_big, "unsupported bitmap header"},
        {"core header", small_header, "unsupported bitmap header"},
        {"two planes", two_planes, "plane count"},
        {"zero width", bitmap_file(0, 2, 24, {}, {}), "unsupported size"},
        {"zero height", bitmap_file(2, 0, 24, {}, {}), "unsupported size"},
        {"huge width", bitmap_file(0x7FFFFFFF, 1, 24, {}, {}), "unsupported size"},
        {"most negative height", bitmap_file(1, INT32_MIN, 24, {}, {}), "unsupported size"},
        {"sides in range, area not", bitmap_file(6000, 6000, 1, Bytes(8), {}), "more than 33554432 pixels"},
        {"four bits", bitmap_file(2, 2, 4, Bytes(64), Bytes(8)), "unsupported depth of 4"},
        {"thirty-two bits", bitmap_file(1, 1, 32, {}, Bytes(4)), "unsupported depth of 32"},
        {"run-length coded", bitmap_file(4, 1, 8, Bytes(1024), Bytes(4), 0, 1), "compressed"},
        {"palette too large", bitmap_file(8, 1, 1, Bytes(12), Bytes(4), 3), "too large"},
        {"palette past the end", bitmap_file(4, 1, 8, Bytes(8), {}, 0), "palette runs past"},
        {"index beyond palette", bitmap_file(4, 1, 8, palette2, {0, 1, 2, 0}, 2), "colour 2 beyond the palette of 2"},
    };
    for (const Case& c : cases) {
        const auto path = write_file("bad.bmp", c.file);
        try {
            read_bitmap(path);
            // Reached only if the read returned. It records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << c.reason << ": accepted";
        } catch (const ResourceError& e) {
            const std::string message = e.what();
            // Searching backwards from position 0 can match only at the start, so this tests that
            // the message begins with the file's path.
            EXPECT_EQ(message.rfind(path.string() + ": ", 0), 0u) << c.reason << ": " << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << c.reason << ": " << message;
        }
    }
    // A file that does not exist must raise the same exception type as a malformed one.
    EXPECT_THROW(read_bitmap(tovrix::test::scratch_dir() / "missing.bmp"), ResourceError);
}

// An art folder whose script names something that is no file: refused with
// the script's line, never read.
TEST(Bitmap, ArtRefusesEntriesThatAreNoRegularFile)
{
    const auto folder = tovrix::test::scratch_dir() / "odd_art";
    // A folder with a bitmap's name, so the extension alone cannot make the entry acceptable.
    std::filesystem::create_directories(folder / "a_folder.bmp");
    const auto device = folder / "device.bmp";
    // Creating a link fails if the name is taken, so one left by an earlier run goes first. This
    // removes the link itself, not its target.
    std::filesystem::remove(device);
    // The device yields zeros without end, so reading it to its end would hang the test instead of
    // failing it.
    std::filesystem::create_symlink("/dev/zero", device);
    std::ofstream(folder / "TOVRIX.rc") << "1 BITMAP \"a_folder.bmp\"\n2 BITMAP \"device.bmp\"\n";
    struct Case {
        int32_t id;
        const char* line;
        const char* why;
    } const cases[] = {
        {1, "TOVRIX.rc:1: ", "a_folder.bmp: is a folder, not a file"},
        {2, "TOVRIX.rc:2: ", "device.bmp: is not a regular file"},
    };
    for (const Case& c : cases) {
        // A new Art for each case, so the second refusal cannot depend on what the first left
        // behind.
        tovrix::host::Art art({{"TOVRIX", folder / "TOVRIX.rc", folder}});
        try {
            art.bitmap("TOVRIX", c.id);
            ADD_FAILURE() << c.id << ": read";
        } catch (const ResourceError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.line), std::string::npos) << message;
            EXPECT_NE(message.find(c.why), std::string::npos) << message;
        }
    }
}

}  // namespace
