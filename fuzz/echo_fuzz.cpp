// Input quoted back in error lines: always one printable line, cut to its
// limit, whatever the bytes.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_file.h"
#include "formats/input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using tovrix::fuzz::require;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string shown = tovrix::host::echoed(text, 60);
    require(shown.size() <= 2 + 60 * 4 + 3);
    for (unsigned char c : shown) require(c >= 0x20 && c < 0x7F);
    const std::string line = tovrix::host::one_line(text, 200);
    require(line.size() <= 200 * 4 + 3);
    for (unsigned char c : line) require(c >= 0x20 && c < 0x7F);
    return 0;
}
