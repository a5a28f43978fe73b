// A folder of this test process's own for the files a test writes. ctest runs
// every test as a process of its own, many at once, so two tests writing a
// file of the same name into the shared temporary folder would meet; each
// process writes under its own folder instead, removed when it ends.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace tovrix::test {

inline const std::filesystem::path& scratch_dir()
{
    struct Folder {
        std::filesystem::path path =
            std::filesystem::path(testing::TempDir()) / ("tovrix-test-" + std::to_string(getpid()));
        Folder()
        {
            std::filesystem::remove_all(path);
            std::filesystem::create_directories(path);
        }
        ~Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

}  // namespace tovrix::test
