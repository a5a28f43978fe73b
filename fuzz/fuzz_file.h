// The input of a reader that takes a file: written to one file of this
// process's, rewritten for every input.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace tovrix::fuzz {

inline std::filesystem::path input_file(const uint8_t* data, size_t size, const char* name)
{
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("tovrix-fuzz-" + std::to_string(getpid()) + "-" + name);
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return file;
}

// Stops the process on a broken invariant, so that libFuzzer keeps the input.
inline void require(bool holds)
{
    if (!holds) __builtin_trap();
}

}  // namespace tovrix::fuzz
