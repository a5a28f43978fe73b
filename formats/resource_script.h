#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace tovrix::host {

// One bitmap a gauge module carries: its resource identifier and the file it
// is made from, as the module's resource script lists them.
struct ResourceEntry {
    int32_t id;
    std::string file;  // as written in the script, relative to the art folder
    int line;          // line of the script it stands on, from 1
};

// A resource script or a bitmap that cannot be used. The message names the
// file (and the line, for a script) and what is wrong.
class ResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a resource script of lines `ID BITMAP "FILE"`, with `//` comments and
// blank lines. ID is a number or a name that a header included with
// `#include "HEADER"` (a file beside the script) defines as
// `#define NAME NUMBER`, as the resource compiler reads it. Anything else, a
// repeated identifier or an unknown name included, is a ResourceError
// "FILE:LINE: what is wrong".
std::vector<ResourceEntry> read_resource_script(const std::filesystem::path& rc);

}  // namespace tovrix::host
