/*
 * Gives a gauge module's bitmaps by resource identifier and keeps each one once read. The
 * constructor only files each module's location under its name; bitmap() reads that module's
 * script on the first lookup that needs it, then the picture. Names starting with "file:" bypass
 * the scripts and lead straight to a bitmap file.
 */
#include "display/art.h"

#include <cstdlib>

#include "sim/os.h"

namespace tovrix::host {

namespace {
constexpr std::string_view file_prefix = "file:";
}

Art::Art(std::vector<ArtModule> modules, std::filesystem::path faces) : m_faces(std::move(faces))
{
    for (ArtModule& m : modules) {
        // Copied first, because the move below empties m, name included.
        std::string name = m.module;
        m_scripts[name].where = std::move(m);
    }
}

const Bitmap& Art::bitmap(const std::string& module, int32_t id)
{
    auto key = std::make_pair(module, id);
    // A returned reference outlives later insertions, since std::map never moves its nodes.
    if (auto found = m_bitmaps.find(key); found != m_bitmaps.end()) return found->second;

    if (module.starts_with(file_prefix)) {
        if (id != 0) throw ResourceError(module.substr(file_prefix.size()) + ": a bitmap file has only bitmap 0");
        return m_bitmaps.emplace(key, read_bitmap(module.substr(file_prefix.size()))).first->second;
    }
    auto script = m_scripts.find(module);
    if (script == m_scripts.end()) throw ResourceError("no resource script for module " + module);
    Script& s = script->second;
    // The flag is set only after the script has been read, so a script that throws is tried again
    // at the next call. For an identifier listed twice, emplace keeps the first entry.
    if (!s.read) {
        for (ResourceEntry& e : read_resource_script(s.where.script)) s.entries.emplace(e.id, std::move(e));
        s.read = true;
    }
    auto entry = s.entries.find(id);
    if (entry == s.entries.end())
        throw ResourceError(s.where.script.string() + ": lists no bitmap " + std::to_string(id));
    Bitmap bitmap;
    try {
        bitmap = read_bitmap(s.where.folder / entry->second.file);
    } catch (const ResourceError& e) {
        throw ResourceError(s.where.script.string() + ":" + std::to_string(entry->second.line) + ": " + e.what());
    }
    return m_bitmaps.emplace(key, std::move(bitmap)).first->second;
}

void Art::add(const std::string& module, int32_t id, Bitmap bitmap)
{
    // bitmap() looks here before any script, so an added picture wins even for a module without
    // one.
    m_bitmaps.insert_or_assign(std::make_pair(module, id), std::move(bitmap));
}

std::vector<ArtModule> art_folder(const std::filesystem::path& folder)
{
    struct Layout {
        const char* module;
        const char* sub;
        const char* script;
    };
    const Layout layouts[] = {{"TOVRIX", "main", "TOVRIX.rc"}, {"TOVRIX_PNLFLD", "flood", "TOVRIX_PNLFLD.rc"}};
    std::vector<ArtModule> out;
    for (const Layout& l : layouts) {
        // A folder of its own may carry its scripts; the build's uses the sources'.
        std::filesystem::path script = folder / l.sub / l.script;
        // With an error code, a folder that cannot be examined counts as having no script instead
        // of throwing.
        std::error_code ec;
        if (!std::filesystem::exists(script, ec))
            script = std::filesystem::path(TOVRIX_RESOURCE_DIR) / l.sub / l.script;
        out.push_back({l.module, script, folder / l.sub});
    }
    return out;
}

std::string file_module(const std::filesystem::path& file) { return std::string(file_prefix) + file.string(); }

std::filesystem::path face_folder(const std::filesystem::path& folder) { return folder / "panel"; }

std::filesystem::path default_art_dir()
{
    if (const char* dir = std::getenv("TOVRIX_ART_DIR")) return dir;
    return os::program_folder().parent_path() / "art";
}

}  // namespace tovrix::host
