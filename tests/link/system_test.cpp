/*
 * Checks that loaded_file_of gives the path of the file an address lies in, here the running
 * program, and answers false when the buffer has no room.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/system.h"

namespace {

TEST(LinkSystem, FindsTheFileThatHoldsAnAddress)
{
    char path[4096];
    ASSERT_TRUE(loaded_file_of(reinterpret_cast<const void*>(&loaded_file_of), path, sizeof path));
    // /proc/self/exe is a symlink, so both sides are resolved before comparing.
    EXPECT_EQ(std::filesystem::canonical(path), std::filesystem::canonical("/proc/self/exe"));
    char small[4];
    EXPECT_FALSE(loaded_file_of(reinterpret_cast<const void*>(&loaded_file_of), small, sizeof small))
        << "no room: no path";
    EXPECT_FALSE(loaded_file_of(reinterpret_cast<const void*>(&loaded_file_of), path, 0));
}

}  // namespace
