// The bitmap reader: a bitmap whose pixels match its size, or a
// ResourceError; never a read past the file or a giant allocation.
#include <cstdint>

#include "fuzz/fuzz_file.h"
#include "formats/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tovrix::host;
    try {
        const Bitmap b = read_bitmap(tovrix::fuzz::input_file(data, size, "art.bmp"));
        tovrix::fuzz::require(b.width > 0 && b.height > 0 && b.argb.size() == size_t(b.width) * size_t(b.height));
        tovrix::fuzz::require(b.bits_per_pixel == 1 || b.bits_per_pixel == 8 || b.bits_per_pixel == 24);
    } catch (const ResourceError&) {
    }
    return 0;
}
