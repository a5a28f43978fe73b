// The panel file reader with the files a panel file names: the input is a
// panel file, then the bitmaps of the first two faces it names (file=),
// each after a line "--face--". They are written into a folder of this
// process's own, the panel read from there, and each face it names read
// from beside it, as the simulator finds them. The panel is a configuration
// whose coordinates are in range, or a PanelConfigError naming the file and
// line; a face, a bitmap or a ResourceError naming its file, in one line.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "display/panel_config.h"
#include "formats/bitmap.h"
#include "fuzz/fuzz_file.h"

namespace {

constexpr std::string_view face_mark = "\n--face--\n";

// The panel file and the faces after it.
std::vector<std::string_view> pieces(std::string_view input)
{
    std::vector<std::string_view> out;
    for (size_t at; out.size() < 2 && (at = input.find(face_mark)) != std::string_view::npos;) {
        out.push_back(input.substr(0, at));
        input.remove_prefix(at + face_mark.size());
    }
    out.push_back(input);
    return out;
}

bool one_line(const std::exception& e, const std::string& start)
{
    const std::string message = e.what();
    return message.starts_with(start) && message.find('\n') == std::string::npos;
}

// A face named within the folder, where the faces were written; a name
// reaching out of it (absolute, or up through "..") is not followed.
bool inside(const std::filesystem::path& folder, const std::filesystem::path& file)
{
    const std::filesystem::path relative = file.lexically_normal().lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && !relative.is_absolute();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tovrix::host;
    namespace fuzz = tovrix::fuzz;
    const std::filesystem::path& folder = fuzz::private_folder();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        std::filesystem::remove_all(entry.path(), ec);

    const std::vector<std::string_view> parts = pieces(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::filesystem::path panel = fuzz::write_file(parts[0], "panel.cfg");
    PanelConfig config;
    try {
        config = load_panel_config(panel);
    } catch (const PanelConfigError& e) {
        fuzz::require(one_line(e, panel.string() + ":"));
        return 0;
    }
    for (const PanelWindow& w : config.windows)
        for (const PanelGauge& g : w.gauges) {
            fuzz::require(!g.module.empty() && !g.gauge.empty());
            fuzz::require(g.x >= -100000 && g.x <= 100000 && g.y >= -100000 && g.y <= 100000);
            fuzz::require(!g.width || *g.width >= 1);
        }

    // The faces: the pieces after the panel written under the first names
    // it gives, then every face it names read from beside it.
    size_t written = 1;
    for (const PanelWindow& w : config.windows) {
        if (w.file.empty()) continue;
        const std::filesystem::path face = panel.parent_path() / face_name(w);
        if (!inside(folder, face)) continue;
        if (written < parts.size() && !std::filesystem::exists(face, ec) &&
            std::filesystem::is_directory(face.parent_path(), ec))
            fuzz::write_file(parts[written++], face.lexically_relative(folder));
        try {
            const Bitmap b = read_bitmap(face);
            fuzz::require(b.width > 0 && b.height > 0 && b.argb.size() == size_t(b.width) * size_t(b.height));
        } catch (const ResourceError& e) {
            fuzz::require(one_line(e, face.string()));
        }
    }
    return 0;
}
