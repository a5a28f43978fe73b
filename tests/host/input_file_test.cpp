// The edge where files come in: only regular files within their limit are
// read, and input quoted back in a message stays short and printable.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/support/scratch_dir.h"
#include "formats/input_file.h"

namespace {

using tovrix::host::echoed;
using tovrix::host::InputError;
using tovrix::host::one_line;
using tovrix::host::read_input_file;

std::filesystem::path work_folder()
{
    // A folder of its own under the scratch directory; creating it again when it exists is no
    // error, so each helper call may do so.
    auto dir = tovrix::test::scratch_dir() / "input_file_test";
    std::filesystem::create_directories(dir);
    return dir;
}

std::filesystem::path file_of(const std::string& name, const std::string& text)
{
    auto file = work_folder() / name;
    // Binary mode keeps the length on disk equal to the text's, which the size limits below depend
    // on. The stream closes with the statement, before the path is used.
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

TEST(InputFile, RefusesWhatIsNoRegularFileOrTooLarge)
{
    const auto dir = work_folder();
    const auto fifo = dir / "pipe";
    // A pipe left from an earlier run would make mkfifo fail, so it is removed first.
    std::filesystem::remove(fifo);
    // Nothing writes to this pipe, so an ordinary blocking open for reading would wait forever. It
    // must be refused by its kind.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* reason;
        std::filesystem::path file;
        std::uintmax_t limit;
        const char* message;  // after "FILE: "
    } const cases[] = {
        {"a folder", dir, 100, "is a folder, not a file"},
        {"a device that never ends", "/dev/zero", 100, "is not a regular file"},
        {"a pipe that would block", fifo, 100, "is not a regular file"},
        {"missing", dir / "missing.json", 100, "cannot be read"},
        {"one byte over the limit", file_of("eleven", "01234567890"), 10, "is 11 bytes, more than the 10 read"},
    };
    for (const Case& c : cases) {
        try {
            read_input_file(c.file, c.limit);
            ADD_FAILURE() << c.reason << ": read";
        } catch (const InputError& e) {
            // Compares only the start of the message, path included, so further detail may follow
            // the expected words.
            EXPECT_EQ(std::string(e.what()).rfind(c.file.string() + ": " + c.message, 0), 0u)
                << c.reason << ": " << e.what();
        }
    }
}

TEST(InputFile, ReadsARegularFileUpToTheLimitThroughALink)
{
    const auto file = file_of("ten", "0123456789");
    const auto link = work_folder() / "link";
    std::filesystem::remove(link);
    std::filesystem::create_symlink(file, link);
    // Ten bytes against a limit of 10 are read: the limit is inclusive, and the eleven-byte file
    // in the test above is the first size refused.
    EXPECT_EQ(read_input_file(file, 10), "0123456789");
    // The kind that counts is that of the link's target, so a link to a regular file is read like
    // the file.
    EXPECT_EQ(read_input_file(link, 10), "0123456789");
    // An empty file is valid input and gives an empty string, not an error.
    EXPECT_EQ(read_input_file(file_of("empty", ""), 10), "");
}

TEST(InputFile, QuotesInputShortAndPrintable)
{
    struct Case {
        const char* reason;
        // A std::string with an explicit length where needed, because a NUL inside a plain literal
        // would end the text early.
        std::string text;
        size_t limit;
        // The result includes the surrounding quotes. When the text is cut, the dots stand after
        // the closing quote, so they cannot be taken for input: 100000 letters with limit 5 give
        // "kkkkk"... while exactly five get no dots.
        const char* shown;
    } const cases[] = {
        {"plain", "TOVRIXVSI", 60, "\"TOVRIXVSI\""},
        {"quotes and backslashes", "a\"b\\c", 60, "\"a\\\"b\\\\c\""},
        {"control bytes", std::string("a\n\r\x1b[2J\0z", 9), 60, "\"a\\x0a\\x0d\\x1b[2J\\x00z\""},
        {"bytes beyond ASCII", "\xc3\xa9\x7f", 60, "\"\\xc3\\xa9\\x7f\""},
        {"cut after the limit", std::string(100000, 'k'), 5, "\"kkkkk\"..."},
        {"exactly the limit", "kkkkk", 5, "\"kkkkk\""},
    };
    for (const Case& c : cases) EXPECT_EQ(echoed(c.text, c.limit), c.shown) << c.reason;
}

// Unlike echoed, one_line adds no quotes and leaves existing quotes and backslashes alone. A
// message already holding an echoed part therefore passes through without being escaped twice, as
// the last case shows.
TEST(InputFile, MessagesStayOneLineOfPrintableAscii)
{
    struct Case {
        const char* reason;
        std::string message;
        // Counts the message's characters before the cut: 1000 letters with limit 3 give xxx and
        // then three dots.
        size_t limit;
        const char* shown;
    } const cases[] = {
        {"control bytes", "parse error: '\x01\n'", 200, "parse error: '\\x01\\x0a'"},
        {"bytes beyond ASCII, UTF-8 or not", "caf\xc3\xa9\x7f\xff.json", 200, "caf\\xc3\\xa9\\x7f\\xff.json"},
        {"a NUL is shown, not an end", std::string("a\0b", 3), 200, "a\\x00b"},
        {"cut after the limit", std::string(1000, 'x'), 3, "xxx..."},
        {"an echo keeps its closing quote and what follows",
         "key " + echoed(std::string("k\0\xe9", 3)) + " is unknown",
         200,
         "key \"k\\x00\\xe9\" is unknown"},
    };
    for (const Case& c : cases) EXPECT_EQ(one_line(c.message, c.limit), c.shown) << c.reason;
}

}  // namespace
