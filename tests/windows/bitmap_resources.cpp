// The bitmaps of a gauge module as Windows finds them: run under Wine on the
// cross-built .gau, it loads the module with the system loader and checks
// every entry of the module's resource script. Each identifier is a bitmap
// resource whose data is the script's file without its file header, with that
// file's width, height and bit depth, and loads as a bitmap of that size and
// depth; the module carries no bitmap the script does not list.
//
//   bitmap_resources MODULE.gau SCRIPT.rc ART_FOLDER
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "formats/bitmap.h"
#include "formats/resource_script.h"

namespace {

namespace fs = std::filesystem;
namespace host = tovrix::host;

constexpr size_t file_header_size = 14;  // BITMAPFILEHEADER, which a resource leaves out

std::vector<char> file_bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

BOOL CALLBACK collect(HMODULE, LPCSTR, LPSTR name, LONG_PTR ids)
{
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::set<int>*>(ids)->insert(static_cast<int>(reinterpret_cast<uintptr_t>(name)));
    return TRUE;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: bitmap_resources MODULE.gau SCRIPT.rc ART_FOLDER\n");
        return 2;
    }
    const std::string module_file = argv[1];
    const fs::path script = argv[2], art = argv[3];
    HMODULE module = LoadLibraryA(module_file.c_str());
    if (!module) {
        std::fprintf(stderr, "%s: cannot be loaded (error %lu)\n", module_file.c_str(), GetLastError());
        return 1;
    }

    int problems = 0;
    auto problem = [&](int id, const std::string& what) {
        std::fprintf(stderr, "%s: bitmap %d: %s\n", module_file.c_str(), id, what.c_str());
        ++problems;
    };
    std::vector<host::ResourceEntry> entries;
    try {
        entries = host::read_resource_script(script);
    } catch (const host::ResourceError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    std::set<int> listed;
    for (const host::ResourceEntry& entry : entries) {
        listed.insert(entry.id);
        host::Bitmap expected;
        std::vector<char> bytes;
        try {
            expected = host::read_bitmap(art / entry.file);
            bytes = file_bytes(art / entry.file);
        } catch (const host::ResourceError& e) {
            problem(entry.id, e.what());
            continue;
        }
        const std::string want = std::to_string(expected.width) + " x " + std::to_string(expected.height) + ", " +
                                 std::to_string(expected.bits_per_pixel) + "-bit";

        HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(entry.id), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
        if (!found) {
            problem(entry.id, "no such bitmap resource");
            continue;
        }
        HGLOBAL loaded = LoadResource(module, found);
        const char* data = static_cast<const char*>(LockResource(loaded));
        DWORD size = SizeofResource(module, found);
        if (!data || size < sizeof(BITMAPINFOHEADER)) {
            problem(entry.id, "resource cannot be loaded");
            continue;
        }
        BITMAPINFOHEADER info;
        std::memcpy(&info, data, sizeof info);
        const std::string got = std::to_string(info.biWidth) + " x " +
                                std::to_string(info.biHeight < 0 ? -info.biHeight : info.biHeight) + ", " +
                                std::to_string(info.biBitCount) + "-bit";
        if (got != want) problem(entry.id, "resource is " + got + ", " + entry.file + " " + want);
        if (bytes.size() < file_header_size || size != bytes.size() - file_header_size ||
            std::memcmp(data, bytes.data() + file_header_size, size) != 0)
            problem(entry.id, "resource data is not that of " + entry.file);

        // As a drawing host takes it: a section keeping the bitmap's own depth.
        HANDLE image = LoadImageA(module, MAKEINTRESOURCEA(entry.id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
        DIBSECTION section;
        if (!image || GetObjectA(image, sizeof section, &section) != sizeof section) {
            problem(entry.id, "LoadImage gives no bitmap section");
        } else {
            const std::string shown = std::to_string(section.dsBm.bmWidth) + " x " +
                                      std::to_string(section.dsBm.bmHeight) + ", " +
                                      std::to_string(section.dsBmih.biBitCount) + "-bit";
            if (shown != want) problem(entry.id, "loads as " + shown + ", " + entry.file + " " + want);
        }
        if (image) DeleteObject(image);
    }

    std::set<int> carried;
    EnumResourceNamesA(module, MAKEINTRESOURCEA(2), collect, reinterpret_cast<LONG_PTR>(&carried));
    for (int id : carried)
        if (!listed.count(id)) problem(id, "carried but not in " + script.filename().string());

    FreeLibrary(module);
    if (problems) return 1;
    std::printf("%s: %zu bitmaps as %s lists them\n",
                fs::path(module_file).filename().string().c_str(),
                entries.size(),
                script.filename().string().c_str());
    return 0;
}
