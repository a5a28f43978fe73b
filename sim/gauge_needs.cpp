/*
 * Reads a gauge reference's JSON text into a flat list of which gauge needs which, and why. The
 * text is parsed first, then walked module by module and gauge by gauge; the first malformed part
 * ends the walk with an InputError that names the file and the place, so no partial list is
 * returned.
 */
#include "sim/gauge_needs.h"

#include <span>

#include <nlohmann/json.hpp>

#include "formats/input_file.h"
#include "formats/json_reader.h"
#include "sim/os.h"

namespace tovrix::host {

namespace {

using json = nlohmann::ordered_json;

// Far above the reference of any module: it holds a few kilobytes a gauge.
constexpr std::uintmax_t gauge_reference_limit = 16u << 20;
// A need lies six levels deep: modules, module, gauges, gauge, needs, need.
constexpr size_t max_nesting = 16;

// The string at `key` of `object`, or "" when there is none.
std::string text_at(const json& object, const char* key)
{
    // A value that is not text reads as missing, so one test for emptiness at the caller catches
    // absent, mistyped and empty.
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

std::vector<GaugeNeed> gauge_needs(const std::string& text, const std::string& file)
{
    json reference;
    try {
        reference = read_json(text, max_nesting, [](std::span<const JsonLevel>) { return std::string(); });
    } catch (const JsonError& e) {
        throw InputError(file + ": " + e.what());
    }
    // Throws on every call, so the code after a failed check can rely on what was checked.
    auto refuse = [&](const std::string& place, const std::string& what) {
        throw InputError(file + ": " + place + (place.empty() ? "" : ": ") + what);
    };
    if (!reference.is_array()) refuse("", "not a gauge reference: an array of modules is needed");
    std::vector<GaugeNeed> needs;
    for (size_t m = 0; m < reference.size(); ++m) {
        const json& module = reference[m];
        // Modules are counted from 1 in messages, entries of needs from 0: the first ones are
        // "module 1" and "needs[0]".
        const std::string module_place = "module " + std::to_string(m + 1);
        if (!module.is_object() || !module.contains("gauges") || !module.at("gauges").is_array())
            refuse(module_place, "a module is an object with an array of \"gauges\"");
        for (const json& gauge : module.at("gauges")) {
            const std::string name = gauge.is_object() ? text_at(gauge, "name") : "";
            if (name.empty()) refuse(module_place, "a gauge is an object with its \"name\"");
            const auto listed = gauge.find("needs");
            if (listed == gauge.end()) continue;
            const std::string gauge_place = "gauge " + echoed(name) + ": needs";
            if (!listed->is_array()) refuse(gauge_place, "an array of the gauges it needs is needed");
            for (size_t n = 0; n < listed->size(); ++n) {
                const json& need = (*listed)[n];
                const std::string needed = need.is_object() ? text_at(need, "gauge") : "";
                const std::string why = need.is_object() ? text_at(need, "why") : "";
                if (needed.empty() || why.empty())
                    refuse(gauge_place + "[" + std::to_string(n) + "]",
                           "a need is an object of the \"gauge\" needed and \"why\", both text");
                // One entry a need: a gauge with two needs appears twice, and repeats are kept.
                needs.push_back({name, needed, why});
            }
        }
    }
    return needs;
}

std::vector<GaugeNeed> read_gauge_needs(const std::filesystem::path& file)
{
    return gauge_needs(read_input_file(file, gauge_reference_limit), file.string());
}

std::filesystem::path default_gauge_reference()
{
    return os::program_folder().parent_path() / "share" / "tovrix" / "gauges.json";
}

}  // namespace tovrix::host
