// The platform layer's LoadLibraryA, GetModuleHandleA, GetProcAddress and
// FreeLibrary over the dynamic loader: what they answer against what the
// loader answers, with GaugeSound and two small libraries of one layout to
// load, release, replace and load again.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gaugesound_sink.h"
#include "platform/dynamic_library.h"
#include "sound/sound_library.h"

// GaugeSound reports to the program it is loaded into; here nothing listens.
extern "C" __attribute__((visibility("default"))) void tovrix_gaugesound_sink(const GaugeSoundEvent*) {}

namespace {

class DynamicLibrary : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("TOVRIX_LIBRARY_PATH", "/nonexistent:" TOVRIX_TEST_MODULE_DIR, 1);
        library_search_changed();
    }
};

// Answers the layer keeps must go when the library goes: an entry point of a
// library that came back is where the new copy has it.
TEST_F(DynamicLibrary, LooksEverythingUpAgainAfterTheLibraryLeftAndCameBack)
{
    HMODULE library = LoadLibraryA(sound_library_name);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(GetModuleHandleA(sound_library_name), library);
    EXPECT_NE(GetProcAddress(library, "GaugePlaySound"), nullptr);
    EXPECT_EQ(GetProcAddress(library, "NoSuchEntry"), nullptr);
    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_EQ(GetModuleHandleA(sound_library_name), nullptr);

    // Something else comes into the process, to move the library elsewhere.
    void* other = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
    library = LoadLibraryA(sound_library_name);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(GetModuleHandleA(sound_library_name), library);
    FARPROC play = GetProcAddress(library, "GaugePlaySound");
    void* fresh = dlsym(library, "GaugePlaySound");
    EXPECT_EQ(reinterpret_cast<void*>(play), fresh);
    EXPECT_TRUE(FreeLibrary(library));
    if (other) dlclose(other);
    EXPECT_EQ(GetModuleHandleA(sound_library_name), nullptr);
}

// The search path is read once: a change counts only once announced.
TEST_F(DynamicLibrary, ReadsTheSearchPathOnceUntilToldItChanged)
{
    EXPECT_EQ(GetModuleHandleA(sound_library_name), nullptr);  // the first search
    setenv("TOVRIX_LIBRARY_PATH", "/nonexistent", 1);
    HMODULE library = LoadLibraryA(sound_library_name);
    EXPECT_NE(library, nullptr);
    EXPECT_EQ(GetModuleHandleA(sound_library_name), library);
    library_search_changed();
    EXPECT_EQ(GetModuleHandleA(sound_library_name), nullptr);
    EXPECT_EQ(LoadLibraryA(sound_library_name), nullptr);
    FreeLibrary(library);
}

// Search paths beyond what the layer keeps worked out are still searched, in
// order, and a folder too long to name a file is passed over.
TEST_F(DynamicLibrary, FindsTheLibraryAfterManyOrLongFolders)
{
    std::string many, too_long = "/" + std::string(5000, 'x') + ":";
    for (int i = 0; i < 100; ++i) many += "/nonexistent" + std::to_string(i) + ":";
    const std::string long_path = "/" + std::string(9000, 'y') + ":";
    struct Case {
        const char* name;
        std::string path;
    } const cases[] = {
        {"more folders than candidates kept", many + TOVRIX_TEST_MODULE_DIR},
        {"a path longer than the one kept", long_path + TOVRIX_TEST_MODULE_DIR},
        {"a folder too long for a file name", too_long + TOVRIX_TEST_MODULE_DIR},
        {"empty folders", std::string("::") + TOVRIX_TEST_MODULE_DIR + ":"},
    };
    for (const Case& c : cases) {
        setenv("TOVRIX_LIBRARY_PATH", c.path.c_str(), 1);
        library_search_changed();
        HMODULE library = LoadLibraryA(sound_library_name);
        EXPECT_NE(library, nullptr) << c.name;
        EXPECT_EQ(GetModuleHandleA(sound_library_name), library) << c.name;
        if (library) FreeLibrary(library);
        EXPECT_EQ(GetModuleHandleA(sound_library_name), nullptr) << c.name;
    }
}

// A folder of its own under the temporary folder, gone at the end.
struct Folder {
    std::filesystem::path path;
    explicit Folder(const char* tag)
    {
        std::string name =
            (std::filesystem::temp_directory_path() / (std::string("tovrix-") + tag + "-XXXXXX")).string();
        if (mkdtemp(name.data())) path = name;
    }
    ~Folder()
    {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::string file(const char* name) const { return (path / name).string(); }
};

const std::string module_file = std::string(TOVRIX_TEST_MODULE_DIR) + "/GaugeSound.so";

void* as_address(FARPROC entry) { return reinterpret_cast<void*>(entry); }

// The layer finds a kept answer again by the address of the text it was
// asked with and compares the text there with the kept one: every byte of
// it, wherever it lies against a page's end, of short, middling and long
// names.
TEST_F(DynamicLibrary, ATextWrittenOverWhereItWasAskedWithIsAskedForAgain)
{
    Folder folder("short");
    ASSERT_FALSE(folder.path.empty());
    std::filesystem::copy_file(module_file, folder.file("GS.so"));
    setenv("TOVRIX_LIBRARY_PATH", (folder.path.string() + ":" + TOVRIX_TEST_MODULE_DIR).c_str(), 1);
    library_search_changed();
    HMODULE library = LoadLibraryA(sound_library_name);
    HMODULE short_named = LoadLibraryA("GS");
    ASSERT_NE(library, nullptr);
    ASSERT_NE(short_named, nullptr);

    // What a fresh look-up of `text` gives: the loader's answer.
    auto truth = [&](bool handle, const char* text) -> void* {
        if (!handle) return dlsym(library, text);
        if (std::strcmp(text, "GS") == 0) return short_named;
        if (std::strcmp(text, sound_library_name) == 0 || text == module_file) return library;
        return nullptr;  // no other name is a library here
    };
    auto ask = [&](bool handle, const char* text) -> void* {
        return handle ? GetModuleHandleA(text) : as_address(GetProcAddress(library, text));
    };
    struct Name {
        bool handle;
        std::string text;
    } const names[] = {
        {true, "GS"},                // under 8 bytes
        {true, sound_library_name},  // 8 to 16
        {false, "GaugePlaySound"},
        {false, "TerminateSounds"},  // 16, the terminator the last
        {true, module_file},         // longer, a path
    };
    constexpr size_t page = 4096;
    auto* pages = static_cast<char*>(std::aligned_alloc(page, 3 * page));
    ASSERT_NE(pages, nullptr);
    for (const Name& name : names) {
        const size_t size = name.text.size() + 1;
        const size_t places[] = {page + 64, 2 * page - size, 2 * page - size + 1, 2 * page - 3};  // ends at, crosses
        for (size_t place : places) {
            std::memset(pages, 'x', 3 * page);
            char* at = pages + place;
            std::memcpy(at, name.text.c_str(), size);
            const std::string where = name.text + " at " + std::to_string(place % page);
            void* const answer = truth(name.handle, at);
            ASSERT_NE(answer, nullptr) << where;
            for (int twice = 0; twice < 2; ++twice) EXPECT_EQ(ask(name.handle, at), answer) << where;
            // Each byte written over in turn, the terminator too (a longer
            // text), then each cut short, its old bytes still after it.
            for (size_t i = 0; i < size; ++i) {
                const char was = at[i];
                at[i] = was ? static_cast<char>(was ^ 0x20) : 'q';
                const char after = at[i + 1];
                if (!was) at[i + 1] = '\0';
                EXPECT_EQ(ask(name.handle, at), truth(name.handle, at)) << where << ", byte " << i;
                at[i] = was;
                at[i + 1] = after;
                EXPECT_EQ(ask(name.handle, at), answer) << where << ", byte " << i << " again";
                if (i > 0 && i + 1 < size) {
                    at[i] = '\0';
                    EXPECT_EQ(ask(name.handle, at), truth(name.handle, at)) << where << ", cut at " << i;
                    at[i] = was;
                    EXPECT_EQ(ask(name.handle, at), answer) << where << ", cut at " << i << " again";
                }
            }
        }
    }
    std::free(pages);
    FreeLibrary(short_named);
    FreeLibrary(library);
}

// A library whose place is taken while it is out comes back elsewhere: the
// handle and entry points are the new copy's, though its record may be
// made again where the old one's was.
TEST_F(DynamicLibrary, AnswersFollowTheLibraryBackToAnotherPlace)
{
    HMODULE library = LoadLibraryA(sound_library_name);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(GetModuleHandleA(sound_library_name), library);
    FARPROC play = GetProcAddress(library, "GaugePlaySound");
    dl_find_object was{};
    ASSERT_EQ(_dl_find_object(as_address(play), &was), 0);
    EXPECT_TRUE(FreeLibrary(library));
    const size_t size =
        static_cast<size_t>(static_cast<char*>(was.dlfo_map_end) - static_cast<char*>(was.dlfo_map_start));
    void* taken = mmap(was.dlfo_map_start, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    ASSERT_EQ(taken, was.dlfo_map_start);
    EXPECT_EQ(GetModuleHandleA(sound_library_name), nullptr);

    HMODULE again = LoadLibraryA(sound_library_name);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetModuleHandleA(sound_library_name), again);
    void* moved = dlsym(again, "GaugePlaySound");
    EXPECT_NE(moved, as_address(play));
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_EQ(as_address(GetProcAddress(again, "GaugePlaySound")), moved);
        EXPECT_EQ(GetModuleHandleA(sound_library_name), again);
    }
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_EQ(GetModuleHandleA(sound_library_name), nullptr);
    munmap(taken, size);
}

// A copy of the library file `from` at `to` whose entry points `a` and `b`
// have each other's addresses: the same size and layout, so the loader
// maps it as it maps the original, with `a` somewhere else.
bool write_with_entries_swapped(const std::string& from, const std::string& to, const char* a, const char* b)
{
    std::ifstream in(from, std::ios::binary);
    std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (image.size() < sizeof(Elf64_Ehdr)) return false;
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    auto section = [&](size_t i) {
        Elf64_Shdr s;
        std::memcpy(&s, image.data() + header.e_shoff + i * sizeof s, sizeof s);
        return s;
    };
    Elf64_Sym* found[2] = {nullptr, nullptr};
    for (size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM) continue;
        const Elf64_Shdr names = section(symbols.sh_link);
        auto* first = reinterpret_cast<Elf64_Sym*>(image.data() + symbols.sh_offset);
        for (size_t k = 0; k < symbols.sh_size / sizeof(Elf64_Sym); ++k) {
            const char* name = image.data() + names.sh_offset + first[k].st_name;
            if (std::strcmp(name, a) == 0) found[0] = &first[k];
            if (std::strcmp(name, b) == 0) found[1] = &first[k];
        }
    }
    if (!found[0] || !found[1]) return false;
    std::swap(found[0]->st_value, found[1]->st_value);
    std::swap(found[0]->st_size, found[1]->st_size);
    std::ofstream out(to, std::ios::binary);
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
    return static_cast<bool>(out);
}

// Another library under the same name after the first left, from another
// folder: nothing kept of the first is given, though a copy of the same
// size and layout may be mapped where the first was under a record made
// where the first one's was.
TEST_F(DynamicLibrary, AnotherLibraryUnderTheSameNameIsNotTakenForTheOneThatLeft)
{
    void* zlib = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
    link_map* zlib_record = nullptr;
    const std::string zlib_file = zlib && dlinfo(zlib, RTLD_DI_LINKMAP, &zlib_record) == 0 ? zlib_record->l_name : "";
    if (zlib) dlclose(zlib);
    struct Case {
        const char* name;
        bool swapped;       // the copy with swapped entry points, else a copy of `file`
        std::string file;   // the other library
        const char* entry;  // one it has
    } const cases[] = {
        {"a copy with its entry points swapped", true, "", "GaugeStopSound"},
        {"another library altogether", false, zlib_file, "zlibVersion"},
    };
    for (const Case& c : cases) {
        if (!c.swapped && c.file.empty()) continue;  // no libz to stand in
        Folder first("first"), second("secnd");      // names as long, so the loader's records may be too
        ASSERT_FALSE(first.path.empty() || second.path.empty());
        std::filesystem::copy_file(module_file, first.file("GaugeSound.so"));
        if (c.swapped)
            ASSERT_TRUE(write_with_entries_swapped(
                module_file, second.file("GaugeSound.so"), "GaugePlaySound", "GaugeStopSound"));
        else
            std::filesystem::copy_file(c.file, second.file("GaugeSound.so"));
        setenv("TOVRIX_LIBRARY_PATH", (first.path.string() + ":" + second.path.string()).c_str(), 1);
        library_search_changed();

        HMODULE library = LoadLibraryA(sound_library_name);
        ASSERT_NE(library, nullptr) << c.name;
        EXPECT_EQ(GetModuleHandleA(sound_library_name), library) << c.name;
        EXPECT_NE(GetProcAddress(library, "GaugePlaySound"), nullptr) << c.name;
        EXPECT_TRUE(FreeLibrary(library)) << c.name;
        std::filesystem::remove(first.file("GaugeSound.so"));

        HMODULE other = LoadLibraryA(sound_library_name);
        ASSERT_NE(other, nullptr) << c.name;
        for (int twice = 0; twice < 2; ++twice) {
            EXPECT_EQ(GetModuleHandleA(sound_library_name), other) << c.name;
            EXPECT_EQ(as_address(GetProcAddress(other, "GaugePlaySound")), dlsym(other, "GaugePlaySound")) << c.name;
            EXPECT_NE(GetProcAddress(other, c.entry), nullptr) << c.name;
        }
        EXPECT_TRUE(FreeLibrary(other)) << c.name;
        EXPECT_EQ(GetModuleHandleA(sound_library_name), nullptr) << c.name;
    }
}

// Two libraries the name means, from two folders of the search: the one
// loaded first is the answer, kept or searched again, and the one a load by
// the name takes, as Windows answers a name more than one loaded library
// has; once it leaves, the other.
TEST_F(DynamicLibrary, OfTwoLibrariesTheNameMeansTheOneLoadedFirstAnswers)
{
    Folder earlier("early"), later("later");
    ASSERT_FALSE(earlier.path.empty() || later.path.empty());
    std::filesystem::copy_file(module_file, later.file("GaugeSound.so"));
    setenv("TOVRIX_LIBRARY_PATH", (earlier.path.string() + ":" + later.path.string()).c_str(), 1);
    library_search_changed();
    HMODULE first = LoadLibraryA(sound_library_name);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetModuleHandleA(sound_library_name), first);

    std::filesystem::copy_file(module_file, earlier.file("GaugeSound.so"));
    void* second = dlopen(earlier.file("GaugeSound.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_EQ(GetModuleHandleA(sound_library_name), first);
    library_search_changed();  // nothing kept: searched again
    EXPECT_EQ(GetModuleHandleA(sound_library_name), first);
    // Loading by the name takes a reference on that same one.
    EXPECT_EQ(LoadLibraryA(sound_library_name), first);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetModuleHandleA(sound_library_name), first);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetModuleHandleA(sound_library_name), second);
    dlclose(second);
    EXPECT_EQ(GetModuleHandleA(sound_library_name), nullptr);
}

// A library this layer loaded stays in the process until the layer gives
// that reference back, so its answers stand without asking the loader; once
// the last of the layer's references is given back, they are asked of the
// loader again: against a holder outside the layer, and with more libraries
// held at once than the layer keeps answers for.
TEST_F(DynamicLibrary, AnswersStandWhileTheLayerHoldsTheLibraryAndAreCheckedOnceItLetsGo)
{
    Folder folder("held");
    ASSERT_FALSE(folder.path.empty());
    struct Held {
        std::string file;
        HMODULE library;
    };
    std::vector<Held> held;
    for (int i = 0; i < 10; ++i) {  // more than the layer keeps held
        const std::string file = folder.file(("GS" + std::to_string(i) + ".so").c_str());
        std::filesystem::copy_file(module_file, file);
        HMODULE library = LoadLibraryA(file.c_str());
        ASSERT_NE(library, nullptr) << file;
        held.push_back({file, library});
    }
    auto expect_found = [](const Held& h, const char* when) {
        for (int twice = 0; twice < 2; ++twice) {
            EXPECT_EQ(GetModuleHandleA(h.file.c_str()), h.library) << h.file << when;
            EXPECT_EQ(as_address(GetProcAddress(h.library, "GaugePlaySound")), dlsym(h.library, "GaugePlaySound"))
                << h.file << when;
        }
    };
    for (const Held& h : held) expect_found(h, "");

    // Loaded twice by the layer: one release leaves it held.
    ASSERT_EQ(LoadLibraryA(held[0].file.c_str()), held[0].library);
    EXPECT_TRUE(FreeLibrary(held[0].library));
    expect_found(held[0], ", one of two references given back");

    // Held outside the layer only: still in the process, found by the loader.
    void* outside = dlopen(held[0].file.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_EQ(outside, held[0].library);
    EXPECT_TRUE(FreeLibrary(held[0].library));
    expect_found(held[0], ", held outside the layer");
    dlclose(outside);
    EXPECT_EQ(GetModuleHandleA(held[0].file.c_str()), nullptr);

    for (size_t i = 1; i < held.size(); ++i) {
        EXPECT_TRUE(FreeLibrary(held[i].library));
        EXPECT_EQ(GetModuleHandleA(held[i].file.c_str()), nullptr) << held[i].file;
    }
}

}  // namespace
