// The resource script reader: the lines it takes and the ones it refuses.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/scratch_dir.h"
#include "formats/resource_script.h"

namespace {

using tovrix::host::read_resource_script;
using tovrix::host::ResourceError;

// Replaces a file of the same name, so a loop can use one name for all its cases. The stream is a
// temporary that closes at the end of its statement, so the file is complete when the path is
// returned. Binary mode keeps the line endings as given.
std::filesystem::path write_script(const std::string& name, const std::string& text)
{
    const auto path = tovrix::test::scratch_dir() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(ResourceScript, ReadsEntriesCommentsAndBlankLines)
{
    // Both kinds of line ending are mixed, one entry is indented and uses a tab, and the last line
    // has no newline. The // inside the quotes of a//b.bmp belongs to the name, while the one
    // after the closing quote starts a comment.
    const auto rc = write_script("good.rc",
                                 "// The main module's bitmaps\r\n"
                                 "\n"
                                 "4421 BITMAP \"vsi_face.bmp\"\r\n"
                                 "  4422\tBITMAP   \"sub/vsi pointer.bmp\"  // the pointer\n"
                                 "256 BITMAP \"a//b.bmp\"");
    const auto entries = read_resource_script(rc);
    // Stops the test here on a wrong count, since the lines below index the entries.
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
    // Each case is a single line, wrong in one way. The refused 0 and 65536 lie just outside what
    // 16 bits can hold as an identifier above zero.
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
            // The message has to begin with the script's path and the line number; what is wrong
            // may stand anywhere after that.
            EXPECT_EQ(message.rfind(rc.string() + ":3: ", 0), 0u) << c.reason << ": " << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << c.reason << ": " << message;
        }
    }
}

TEST(ResourceScript, TakesNamesFromAnIncludedHeader)
{
    write_script("ids.h",
                 "// identifiers\n#pragma once\n\n#define IDB_FACE 4421  // the face\n#define IDB_POINTER 4422\n");
    const auto rc =
        write_script("named.rc", "#include \"ids.h\"\nIDB_POINTER BITMAP \"p.bmp\"\n256 BITMAP \"c.bmp\"\n");
    const auto entries = read_resource_script(rc);
    // IDB_FACE is defined but not used by the script, so it makes no entry: a definition only
    // gives a number a name.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, 4422);
    EXPECT_EQ(entries[0].line, 2);
    EXPECT_EQ(entries[1].id, 256);
}

TEST(ResourceScript, RefusesBadHeadersAndNames)
{
    // Header and script are written as a pair for each case. A message names the header and its
    // line when the fault lies there, as in ids.h:2 for the second definition of IDB_A.
    struct Case {
        const char* reason;
        const char* header;  // ids.h
        const char* script;
        const char* message;  // part of the message
    } const cases[] = {
        {"unknown name", "#define IDB_A 7\n", "#include \"ids.h\"\nIDB_B BITMAP \"a.bmp\"\n", "found \"IDB_B\""},
        {"name used before its header",
         "#define IDB_A 7\n",
         "IDB_A BITMAP \"a.bmp\"\n#include \"ids.h\"\n",
         "found \"IDB_A\""},
        {"header elsewhere", "", "#include \"../ids.h\"\n", "must be a file beside the script"},
        {"header missing", "", "#include \"none.h\"\n", "none.h: cannot be read"},
        {"unquoted header", "", "#include ids.h\n", "expected #include \"FILE\""},
        {"not a definition", "int x;\n", "#include \"ids.h\"\n", "ids.h:1: expected #define"},
        {"value out of range",
         "#define IDB_A 70000\n",
         "#include \"ids.h\"\n",
         "ids.h:1: expected a resource identifier"},
        {"defined twice",
         "#define IDB_A 7\n#define IDB_A 8\n",
         "#include \"ids.h\"\n",
         "ids.h:2: IDB_A is defined twice"},
        {"two names, one identifier",
         "#define IDB_A 7\n#define IDB_B 7\n",
         "#include \"ids.h\"\nIDB_A BITMAP \"a.bmp\"\nIDB_B BITMAP \"b.bmp\"\n",
         "identifier 7 is listed twice"},
    };
    for (const Case& c : cases) {
        // Written even when the case has no header text, because the ids.h of the case before
        // would otherwise still be there.
        write_script("ids.h", c.header);
        const auto rc = write_script("bad_names.rc", c.script);
        try {
            read_resource_script(rc);
            ADD_FAILURE() << c.reason << ": accepted";
        } catch (const ResourceError& e) {
            // Searched for anywhere in the message, as the expected parts start at different
            // places: some with the header's name, others with the words about the fault.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.reason << ": " << e.what();
        }
    }
}

TEST(ResourceScript, MissingFileNamesIt)
{
    // No test here writes a file of this name, so the reader meets a path that does not exist and
    // has to refuse it with the same type of error as a bad line.
    const auto rc = tovrix::test::scratch_dir() / "no_such_script.rc";
    try {
        read_resource_script(rc);
        ADD_FAILURE() << "accepted";
    } catch (const ResourceError& e) {
        EXPECT_NE(std::string(e.what()).find(rc.string()), std::string::npos) << e.what();
    }
}

}  // namespace
