// The resource script reader: the lines it takes and the ones it refuses.
#include <gtest/gtest.h>

#include <fstream>

#include "formats/resource_script.h"

namespace {

using tovrix::host::read_resource_script;
using tovrix::host::ResourceError;

std::filesystem::path write_script(const std::string& name, const std::string& text)
{
    const auto path = std::filesystem::path(testing::TempDir()) / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(ResourceScript, ReadsEntriesCommentsAndBlankLines)
{
    const auto rc = write_script("good.rc",
                                 "// The main module's bitmaps\r\n"
                                 "\n"
                                 "4421 BITMAP \"vsi_face.bmp\"\r\n"
                                 "  4422\tBITMAP   \"sub/vsi pointer.bmp\"  // the pointer\n"
                                 "256 BITMAP \"a//b.bmp\"");
    const auto entries = read_resource_script(rc);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].id, 4421);
    EXPECT_EQ(entries[0].file, "vsi_face.bmp");
    EXPECT_EQ(entries[0].line, 3);
    EXPECT_EQ(entries[1].id, 4422);
    EXPECT_EQ(entries[1].file, "sub/vsi pointer.bmp");
    EXPECT_EQ(entries[1].line, 4);
    EXPECT_EQ(entries[2].file, "a//b.bmp");
    EXPECT_EQ(entries[2].line, 5);
}

TEST(ResourceScript, RefusesBadLinesNamingFileAndLine)
{
    struct Case {
        const char* reason;
        const char* line;
        const char* message;  // part of the message
    } const cases[] = {
        {"no identifier", "BITMAP \"a.bmp\"", "expected a resource identifier"},
        {"identifier 0", "0 BITMAP \"a.bmp\"", "expected a resource identifier"},
        {"identifier too large", "65536 BITMAP \"a.bmp\"", "expected a resource identifier"},
        {"identifier not a number", "42x BITMAP \"a.bmp\"", "found \"42x\""},
        {"other resource type", "42 ICON \"a.ico\"", "expected BITMAP"},
        {"unquoted file", "42 BITMAP a.bmp", "expected a quoted file name"},
        {"unclosed quote", "42 BITMAP \"a.bmp", "no closing quote"},
        {"empty file name", "42 BITMAP \"\"", "empty file name"},
        {"absolute path", "42 BITMAP \"/etc/a.bmp\"", "must be relative"},
        {"leaves the folder", "42 BITMAP \"../a.bmp\"", "must not leave the art folder"},
        {"trailing text", "42 BITMAP \"a.bmp\" 43", "unexpected text"},
        {"repeated identifier", "7 BITMAP \"b.bmp\"", "identifier 7 is listed twice"},
    };
    for (const Case& c : cases) {
        const auto rc = write_script("bad.rc", std::string("7 BITMAP \"a.bmp\"\n// next\n") + c.line + "\n");
        try {
            read_resource_script(rc);
            ADD_FAILURE() << c.reason << ": accepted";
        } catch (const ResourceError& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind(rc.string() + ":3: ", 0), 0u) << c.reason << ": " << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << c.reason << ": " << message;
        }
    }
}

TEST(ResourceScript, MissingFileNamesIt)
{
    const auto rc = std::filesystem::path(testing::TempDir()) / "no_such_script.rc";
    try {
        read_resource_script(rc);
        ADD_FAILURE() << "accepted";
    } catch (const ResourceError& e) {
        EXPECT_NE(std::string(e.what()).find(rc.string()), std::string::npos) << e.what();
    }
}

}  // namespace
