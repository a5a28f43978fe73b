// The platform layer against a library file replaced at its path. Built
// without the sanitizers (see tests/CMakeLists.txt), as a user's build is,
// so that the loader reuses the memory of a library that left.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dynamic_library.h"
#include "tests/support/scratch_dir.h"

namespace {

void* as_address(FARPROC entry) { return reinterpret_cast<void*>(entry); }

// The two builds of one library: the same layout, each entry point where
// the other stands in the other build.
const std::string entries_in_order = TOVRIX_TEST_ENTRY_ORDER_DIR "/libentry_order_forward.so";
const std::string entries_swapped = TOVRIX_TEST_ENTRY_ORDER_DIR "/libentry_order_swapped.so";

using Entry = int (*)();

// A library file replaced at its path between the layer's last release and
// its next load: rewritten in place, a new file renamed over it, a symlink
// turned to another file. The loader maps the new file, as often as not at
// the old place under a record made where the old one's was (so this
// program is built without the address sanitizer, which holds freed memory
// back), so every answer must be asked of it again: the layer gives what
// dlsym gives on the handle now, and the entry point found is the one of
// that name.
TEST(DynamicLibrary, ALibraryReplacedAtItsPathAnswersWithItsNewEntryPoints)
{
    enum class Replace { in_place, renamed_over, symlink_turned };
    struct Case {
        const char* name;
        Replace replace;
    } const cases[] = {
        {"rewritten in place", Replace::in_place},
        {"renamed over", Replace::renamed_over},
        {"a symlink turned to another file", Replace::symlink_turned},
    };
    for (const Case& c : cases) {
        const std::filesystem::path folder = tovrix::test::scratch_dir() / std::to_string(&c - cases);
        std::filesystem::create_directories(folder);
        auto file = [&](const char* name) { return (folder / name).string(); };
        const std::string path = file("libentries.so");
        if (c.replace == Replace::symlink_turned) {
            std::filesystem::copy_file(entries_in_order, file("in_order.so"));
            std::filesystem::copy_file(entries_swapped, file("swapped.so"));
            std::filesystem::create_symlink("in_order.so", path);
        } else {
            std::filesystem::copy_file(entries_in_order, path);
        }
        for (int round = 0; round < 2; ++round) {  // in order, then swapped
            const std::string when = std::string(c.name) + (round ? ", swapped" : ", in order");
            HMODULE library = LoadLibraryA(path.c_str());
            ASSERT_NE(library, nullptr) << when;
            for (int twice = 0; twice < 2; ++twice) {
                EXPECT_EQ(GetModuleHandleA(path.c_str()), library) << when;
                for (const char* name : {"first_entry", "second_entry"})
                    EXPECT_EQ(as_address(GetProcAddress(library, name)), dlsym(library, name)) << when << ", " << name;
                const auto first = reinterpret_cast<Entry>(GetProcAddress(library, "first_entry"));
                ASSERT_NE(first, nullptr) << when;
                EXPECT_EQ(first(), 1) << when;
            }
            EXPECT_TRUE(FreeLibrary(library)) << when;
            EXPECT_EQ(GetModuleHandleA(path.c_str()), nullptr) << when;
            if (round) break;
            switch (c.replace) {
                case Replace::in_place: {
                    std::ifstream in(entries_swapped, std::ios::binary);
                    std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::trunc);
                    out << in.rdbuf();
                    break;
                }
                case Replace::renamed_over:
                    std::filesystem::copy_file(entries_swapped, file("new.so"));
                    std::filesystem::rename(file("new.so"), path);
                    break;
                case Replace::symlink_turned:
                    std::filesystem::remove(path);
                    std::filesystem::create_symlink("swapped.so", path);
                    break;
            }
        }
    }
}

}  // namespace
