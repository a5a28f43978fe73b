// The resource script reader: entries with identifiers in range and names
// that stay in the art folder, or a ResourceError.
#include <cstdint>
#include <set>

#include "fuzz/fuzz_file.h"
#include "formats/resource_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tovrix::host;
    try {
        std::set<int32_t> ids;
        for (const ResourceEntry& e : read_resource_script(tovrix::fuzz::input_file(data, size, "script.rc"))) {
            tovrix::fuzz::require(e.id >= 1 && e.id <= 65535 && ids.insert(e.id).second);
            const std::filesystem::path p(e.file);
            tovrix::fuzz::require(!e.file.empty() && !p.is_absolute());
            for (const auto& part : p) tovrix::fuzz::require(part != "..");
        }
    } catch (const ResourceError&) {
    }
    return 0;
}
