// Where outputs go: through devices, FIFOs and symlinks as they stand, a
// regular file replaced whole or kept, the temporaries of dead runs swept,
// overlapping outputs named, and a failing write named by its output and
// the system's reason.
#include <gtest/gtest.h>

#include <cairo.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "audio/mixer.h"
#include "formats/output_file.h"
#include "render/png_writer.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using tovrix::host::NamedOutput;
using tovrix::host::OutputForm;
using tovrix::host::OutputStream;
using tovrix::host::PendingOutput;
using tovrix::host::write_output;

// Empties the test's folder before handing it out. The checks with hidden() count what is left in
// it, so files of an earlier run would spoil them.
fs::path folder_of(const std::string& test)
{
    const fs::path dir = tovrix::test::scratch_dir() / "output_file_test" / test;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Gives the whole content, and empty text for a file that cannot be opened. On a FIFO the open
// waits for a writer and the reading ends once the last writer has closed, which through_fifo
// relies on.
std::string read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The hidden entries of a folder: temporaries left behind.
std::vector<std::string> hidden(const fs::path& dir)
{
    // Looks at the folder's direct entries, not inside its subfolders, so a test that uses two
    // folders has to ask for each.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with(".")) names.push_back(entry.path().filename().string());
    return names;
}

// Everything a reader of the FIFO gets while `write` runs.
std::string through_fifo(const fs::path& fifo, const std::function<void()>& write)
{
    // The reader needs a thread of its own, because opening a FIFO blocks until the other end is
    // opened too. Its text may be used only after join(), which returns once write has opened and
    // closed the FIFO.
    std::string got;
    std::thread reader([&] { got = read(fifo); });
    write();
    reader.join();
    return got;
}

TEST(PendingOutput, FifoReaderGetsEveryByte)
{
    const fs::path dir = folder_of("fifo");
    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // 1 << 20 is 1,048,576 bytes, far more than a pipe holds by default on Linux (65,536), so the
    // writer has to wait for the reader many times and still lose nothing.
    const std::string text(1 << 20, 'x');
    EXPECT_EQ(through_fifo(fifo, [&] { write_output(fifo, text); }), text);
    // A writer that seeks back: written whole at commit.
    EXPECT_EQ(through_fifo(fifo,
                           [&] {
                               // A FIFO cannot seek, so this form gives the writer a separate file
                               // to work in. Going back to the start and writing "A" over "abcd"
                               // leaves "Abcd", and the reader sees just that end result.
                               PendingOutput out(fifo, OutputForm::seekable_file);
                               EXPECT_NE(out.temporary(), fifo);
                               std::fstream file(out.temporary(), std::ios::in | std::ios::out | std::ios::binary);
                               file << "abcd";
                               file.seekp(0);
                               file << "A";
                               // Closing flushes the stream's buffer; bytes still held there at
                               // commit would be missing from the output.
                               file.close();
                               out.commit();
                           }),
              "Abcd");
    // Still a FIFO, so no regular file was renamed over it.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(hidden(dir).empty());
}

TEST(PendingOutput, CharacterDeviceStaysADevice)
{
    const fs::path dir = folder_of("device");
    const fs::path null = dir / "null";
    // Device 1, 3 is the null device on Linux. The node is the test's own, so a replacement would
    // show here and leave the system's one alone. Making a node usually needs privileges, hence
    // the skip instead of a failure.
    if (mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "mknod: " << std::strerror(errno);
    write_output(null, "events\n");
    EXPECT_TRUE(fs::is_character_file(null));
    EXPECT_TRUE(hidden(dir).empty());
}

TEST(PendingOutput, SymlinkChainStaysAndItsFileIsReplaced)
{
    const fs::path dir = folder_of("symlink");
    fs::create_directories(dir / "elsewhere");
    std::ofstream(dir / "elsewhere" / "real") << "old";
    // Relative targets are resolved from the folder of the link: first leads to second, and second
    // to elsewhere/real.
    fs::create_symlink("elsewhere/real", dir / "second");
    fs::create_symlink("second", dir / "first");
    write_output(dir / "first", "new");
    // symlink_status looks at the link itself; a plain status would follow it and report the file
    // at its end.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "first")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "second")));
    EXPECT_EQ(read(dir / "elsewhere" / "real"), "new");
    EXPECT_TRUE(hidden(dir).empty());
    // The temporary could have stood beside the link or beside the real file, so both folders are
    // checked.
    EXPECT_TRUE(hidden(dir / "elsewhere").empty());
}

TEST(PendingOutput, RegularFileIsReplacedWholeOrKept)
{
    const fs::path dir = folder_of("regular");
    const fs::path file = dir / "events.jsonl";
    std::ofstream(file) << "old";
    // The inode number tells a file that was replaced from one that was rewritten in place, which
    // the content alone cannot.
    const auto inode = [&] {
        struct stat st {};
        stat(file.c_str(), &st);
        return st.st_ino;
    };
    const auto before = inode();
    {
        // Written and finished but never committed: leaving the block drops the new text. finish()
        // ends the stream, and commit() is what puts the file in place.
        PendingOutput refused(file);
        OutputStream out(refused);
        out << "new";
        out.finish();
    }
    EXPECT_EQ(read(file), "old");
    EXPECT_EQ(inode(), before);
    // The old file still exists while its successor is being written, so the two cannot share an
    // inode number and the check below can tell them apart.
    write_output(file, "new");
    EXPECT_EQ(read(file), "new");
    EXPECT_NE(inode(), before);  // another file renamed over it, never written into
    EXPECT_TRUE(hidden(dir).empty());
}

TEST(PendingOutput, SweepsOnlyDeadTemporariesOfOurs)
{
    const fs::path dir = folder_of("sweep");
    std::ofstream(dir / "outside") << "kept";
    enum class Kind { file, folder, symlink };
    struct Case {
        const char* name;
        Kind kind;
        // A lock marks a temporary as still in use, so the locked file and the locked folder have
        // to survive.
        bool locked;  // by a live process: this one, through a descriptor of its own
        bool removed;
    };
    // The names that are swept have a leading dot, then .new- or .old- and 16 lowercase
    // hexadecimal digits. The near misses each break one part of that: capitals, four digits in
    // place of 16, no dot.
    const Case cases[] = {
        {".events.jsonl.new-0123456789abcdef", Kind::file, false, true},
        {".pictures.old-fedcba9876543210", Kind::folder, false, true},
        {".cockpit.wav.new-00112233445566ff", Kind::file, true, false},
        {".pictures.new-ffeeddccbbaa9988", Kind::folder, true, false},
        {".events.jsonl.new-0123456789ABCDEF", Kind::file, false, false},  // not a name of ours
        {".events.jsonl.new-0123", Kind::file, false, false},
        {"events.jsonl.new-0123456789abcdef", Kind::file, false, false},
        {".link.new-0123456789abcdef", Kind::symlink, false, false},  // never followed, never removed
    };
    // These descriptors stay open until the checks are done, because closing one would release its
    // lock and make its entry look dead.
    std::vector<int> locks;
    for (const Case& c : cases) {
        const fs::path path = dir / c.name;
        if (c.kind == Kind::folder) {
            fs::create_directory(path);
            // A file inside means that sweeping the folder takes a recursive removal; a plain
            // rmdir would fail on it.
            std::ofstream(path / "01-level.png") << "png";
        } else if (c.kind == Kind::symlink) {
            fs::create_symlink("outside", path);
        } else {
            std::ofstream(path) << "partial";
        }
        if (c.locked) {
            // flock belongs to the open file description, not to the process. The lock taken here
            // therefore also stands against another open() of the same path in this process.
            // Opening read-only works for files and folders alike.
            locks.push_back(open(path.c_str(), O_RDONLY | O_CLOEXEC));
            ASSERT_EQ(flock(locks.back(), LOCK_EX), 0) << c.name;
        }
    }
    {
        // Making and dropping a pending output sets off the sweep, although its own name,
        // timeline.svg, matches none of the entries.
        PendingOutput next(dir / "timeline.svg");
    }
    // The status of the entry itself is asked for, so the symlink counts as present on its own
    // account and not through its target.
    for (const Case& c : cases) EXPECT_EQ(!fs::exists(fs::symlink_status(dir / c.name)), c.removed) << c.name;
    EXPECT_EQ(read(dir / "outside"), "kept");
    for (int fd : locks) close(fd);
}

TEST(PendingOutput, FolderReplacesFolder)
{
    const fs::path dir = folder_of("folder");
    fs::create_directories(dir / "pictures");
    std::ofstream(dir / "pictures" / "01-old.png") << "old";
    PendingOutput pictures(dir / "pictures", OutputForm::folder);
    ASSERT_TRUE(fs::is_directory(pictures.temporary()));
    std::ofstream(pictures.temporary() / "01-new.png") << "new";
    // The folder is exchanged, not merged, so 01-old.png must be gone. A rename cannot replace a
    // folder that has entries, so the old one must first make way, and the check for hidden
    // entries shows that it was not left behind.
    pictures.commit();
    EXPECT_FALSE(fs::exists(dir / "pictures" / "01-old.png"));
    EXPECT_EQ(read(dir / "pictures" / "01-new.png"), "new");
    EXPECT_TRUE(hidden(dir).empty());
}

TEST(OverlappingOutputs, NamesBothOrNone)
{
    const fs::path dir = folder_of("overlap");
    const fs::path o = dir / "o";
    fs::create_directories(o);
    std::ofstream(dir / "real") << "";
    // A hard link has a path of its own and no target to resolve, so only the identity of the file
    // shows that both names mean the same one.
    fs::create_hard_link(dir / "real", dir / "hard");
    fs::create_symlink("real", dir / "link");
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    // The third value marks a folder that other outputs may lie in. The pictures entry does not
    // set it, so a track inside the pictures is an overlap while a file directly inside o is not.
    const NamedOutput folder{"o (--out)", o, true};
    const NamedOutput pictures{"o/pictures (--out)", o / "pictures"};
    const NamedOutput timeline{"o/timeline.svg (--out)", o / "timeline.svg"};
    struct Case {
        const char* name;
        std::vector<NamedOutput> outputs;
        std::string expected;  // empty: none overlap
    };
    // Neither x nor ./x exists, so that pair has to be matched by its normalised path; the links
    // need the files themselves compared. Sharing a FIFO is allowed.
    const Case cases[] = {
        {"the folder's own outputs", {folder, pictures, timeline, {"--events", o / "events.jsonl"}}, ""},
        {"an output of one's own inside the folder", {folder, pictures, {"--audio", o / "mine.wav"}}, ""},
        {"a track inside the pictures",
         {folder, pictures, {"--audio", o / "pictures" / "t.wav"}},
         "--audio lies inside o/pictures (--out)"},
        {"the event log as the timeline", {folder, timeline, {"--events", o / "timeline.svg"}}, "are the same file"},
        {"one file for both", {{"--events", dir / "x"}, {"--audio", dir / "./x"}}, "--events and --audio"},
        {"the folder itself", {folder, {"--events", dir / "o/"}}, "o (--out) and --events are the same file"},
        {"a hard link", {{"--events", dir / "hard"}, {"--audio", dir / "real"}}, "are the same file"},
        {"a symlink", {{"--events", dir / "link"}, {"--audio", dir / "real"}}, "are the same file"},
        {"by a relative path", {{"--events", fs::relative(dir / "real")}, {"--audio", dir / "real"}}, "same file"},
        {"files apart", {{"--events", dir / "a"}, {"--audio", dir / "b"}}, ""},
        {"a FIFO, a device alike, for both", {{"--events", dir / "pipe"}, {"--audio", dir / "pipe"}}, ""},
    };
    for (const Case& c : cases) {
        // The result is empty when nothing overlaps. Otherwise it is a message, of which the case
        // gives just a telling part.
        const std::string said = tovrix::host::overlapping_outputs(c.outputs);
        if (c.expected.empty())
            EXPECT_EQ(said, "") << c.name;
        else
            EXPECT_NE(said.find(c.expected), std::string::npos) << c.name << ": " << said;
    }
}

// What a writer says when the system refuses its bytes: run in a child
// whose files may not grow past a few bytes (as on a full disk, but EFBIG).
std::string message_when_full(const std::function<void()>& write)
{
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return "no pipe";
    // The size limit holds for a whole process, so it is set in a child and the test process can
    // go on writing files.
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_ends[0]);
        // The default action of SIGXFSZ ends the process. With the signal ignored, the write that
        // goes too far fails with EFBIG, and the writer has an error to report.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit are both 16 bytes. The limit applies to files, so the message can
        // still go through the pipe, however long it is.
        const rlimit small{16, 16};
        setrlimit(RLIMIT_FSIZE, &small);
        // Sent back if nothing was thrown; it holds neither the target nor the reason, so the
        // caller's checks then fail.
        std::string message = "written";
        try {
            write();
        } catch (const std::exception& e) {
            message = e.what();
        }
        (void)!::write(pipe_ends[1], message.data(), message.size());
        // _exit skips the exit handlers and the flushing of stdio buffers, both copied from the
        // parent by fork; the child must not run the rest of the test program.
        _exit(0);
    }
    // The parent has to close its copy of the writing end, or the loop below would never see the
    // end of the pipe.
    close(pipe_ends[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) said.append(buffer, size_t(n));
    close(pipe_ends[0]);
    waitpid(child, nullptr, 0);
    return said;
}

TEST(PendingOutput, FailedWriteNamesTheOutputAndTheReason)
{
    const fs::path dir = folder_of("full");
    struct Case {
        const char* name;
        fs::path target;
        std::function<void(const PendingOutput&)> write;
    };
    const Case cases[] = {
        {"text",
         dir / "events.jsonl",
         [](const PendingOutput& out) {
             // 100,000 bytes are far beyond the limit of 16, so the text cannot get through even
             // if part of it is buffered until finish().
             OutputStream file(out);
             file << std::string(100000, 'x');
             file.finish();
         }},
        {"audio track",
         dir / "cockpit.wav",
         [](const PendingOutput& out) {
             try {
                 // The mixer is given the temporary's path and knows nothing of the target.
                 // about_target() turns its message into one that names the target.
                 tovrix::audio::Mixer mixer(out.temporary(), 18, 22050, tovrix::audio::TrackFormat::wav);
                 mixer.finish(18 * 10);
             } catch (const std::exception& e) {
                 throw std::runtime_error(out.about_target(e.what()));
             }
         }},
        {"picture",
         dir / "01-level.png",
         [](const PendingOutput& out) {
             cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 64, 64);
             try {
                 tovrix::render::write_png_file(surface, out.temporary());
             } catch (const std::exception& e) {
                 // The surface is released on this path too, since the throw skips the call after
                 // the try block.
                 cairo_surface_destroy(surface);
                 throw std::runtime_error(out.about_target(e.what()));
             }
             cairo_surface_destroy(surface);
         }},
    };
    for (const Case& c : cases) {
        // The pending output is made inside the child, and unwinding destroys it before the
        // message is sent. By the time the parent looks for hidden entries, the temporary has to
        // be gone.
        const std::string said = message_when_full([&] {
            PendingOutput out(c.target);
            c.write(out);
            out.commit();
        });
        EXPECT_NE(said.find(c.target.string() + ": "), std::string::npos) << c.name << ": " << said;
        EXPECT_NE(said.find(std::strerror(EFBIG)), std::string::npos) << c.name << ": " << said;
        // The user never chose the temporary's name, so it must not appear in the message.
        EXPECT_EQ(said.find(".new-"), std::string::npos) << c.name << ": " << said;
        EXPECT_TRUE(hidden(dir).empty()) << c.name;
    }
}

}  // namespace
