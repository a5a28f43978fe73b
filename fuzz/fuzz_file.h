// The inputs of readers that take files: written into a folder of this
// process's own, made afresh (mode 0700, a name no one can claim before it)
// and removed when the process ends.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace tovrix::fuzz {

// Stops the process on a broken invariant, so that libFuzzer keeps the input.
inline void require(bool holds)
{
    if (!holds) __builtin_trap();
}

inline const std::filesystem::path& private_folder()
{
    // Never destroyed, so that it is still there when the folder is removed.
    static const std::filesystem::path* const folder = [] {
        std::string name = (std::filesystem::temp_directory_path() / "tovrix-fuzz-XXXXXX").string();
        require(mkdtemp(name.data()) != nullptr);
        return new std::filesystem::path(name);
    }();
    static const bool removed_at_exit = std::atexit([] {
                                            std::error_code ec;
                                            std::filesystem::remove_all(*folder, ec);
                                        }) == 0;
    require(removed_at_exit);
    return *folder;
}

// `bytes` as the file `name` of the private folder, replacing what was there.
inline std::filesystem::path write_file(std::string_view bytes, const std::filesystem::path& name)
{
    const std::filesystem::path file = private_folder() / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

inline std::filesystem::path input_file(const uint8_t* data, size_t size, const char* name)
{
    return write_file(std::string_view(reinterpret_cast<const char*>(data), size), name);
}

}  // namespace tovrix::fuzz
