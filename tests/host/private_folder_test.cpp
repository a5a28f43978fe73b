// The folder of the module copies: made anew and ours alone, whatever stands
// in the temporary folder, and the folders dead runs left swept, but never
// one a live run holds, nor anything a link points at.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "formats/folder_lock.h"
#include "frame/gauge.h"
#include "sim/module.h"
#include "sim/os.h"
#include "tests/support/scratch_dir.h"

namespace tovrix::host {
namespace {

const std::filesystem::path foreign_module = std::filesystem::path(TOVRIX_TEST_MODULE_DIR) / "foreign" / "FOREIGN.so";

std::string text_of(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

// The process's temporary folder is TMPDIR, a folder of the test's own.
class PrivateFolder : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::remove_all(temp);
        std::filesystem::create_directories(temp);
        std::filesystem::create_directories(victim);
        setenv("TMPDIR", temp.c_str(), 1);
    }
    void TearDown() override { os::remove_process_temp_folder(); }

    const std::filesystem::path temp = test::scratch_dir() / "temp";
    const std::filesystem::path victim = test::scratch_dir() / "victim";
};

TEST_F(PrivateFolder, PlantedLinksRedirectNothingAndTheLoadedLibraryIsOurs)
{
    // Where the copy of the first module used to go, by a name anyone could
    // tell: a link to another user's folder holding a file of that name.
    write(victim / ("0-" + foreign_module.filename().string()), "the victim's own file");
    std::filesystem::create_directory_symlink(victim, temp / ("tovrix-" + std::to_string(getpid())));
    std::filesystem::path folder;
    {
        Module module(foreign_module, nullptr);
        ASSERT_NE(module.find_gauge("FOREIGN_GAUGE"), nullptr);
        folder = os::process_temp_folder();
        struct stat st {};
        ASSERT_EQ(lstat(folder.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        EXPECT_EQ(st.st_uid, geteuid());
        EXPECT_EQ(folder.parent_path(), temp);
        EXPECT_EQ(folder.filename().string().size(), std::string("tovrix-XXXXXX").size());
        EXPECT_EQ(FolderLock(folder).outcome(), FolderLock::Outcome::busy) << "held while the process lives";
    }
    EXPECT_EQ(text_of(victim / ("0-" + foreign_module.filename().string())), "the victim's own file");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(victim), {}), 1);
    EXPECT_FALSE(std::filesystem::exists(folder)) << "gone with the last module";
}

// A child holding the folder's lock, as a live run does, until told to end.
class LockHolder {
public:
    explicit LockHolder(const std::filesystem::path& folder)
    {
        int ready[2], done[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(done), 0);
        m_child = fork();
        if (m_child == 0) {
            close(done[1]);
            int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            char byte = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &byte, 1);
            (void)!read(done[0], &byte, 1);
            _exit(0);
        }
        char byte = 0;
        EXPECT_EQ(read(ready[0], &byte, 1), 1);
        EXPECT_EQ(byte, 'y');
        m_done = done[1];
        close(ready[0]);
        close(ready[1]);
        close(done[0]);
    }
    ~LockHolder()
    {
        close(m_done);
        waitpid(m_child, nullptr, 0);
    }

private:
    pid_t m_child = -1;
    int m_done = -1;
};

TEST_F(PrivateFolder, AStartSweepsWhatDeadRunsLeftAndNothingElse)
{
    enum class Kind { folder, locked_folder, link_to_victim, file };
    struct Case {
        const char* name;
        Kind kind;
        bool kept;
    };
    const Case cases[] = {
        {"tovrix-aB3dE9", Kind::folder, false},         // a dead run's
        {"tovrix-Held01", Kind::locked_folder, true},   // a live run's
        {"tovrix-Link01", Kind::link_to_victim, true},  // a link is not followed, nor taken
        {"tovrix-123456", Kind::folder, true},          // an older host's, named after its process
        {"tovrix-test-aB3dE9", Kind::folder, true},     // not of the pattern
        {"tovrix-File01", Kind::file, true},
    };
    write(victim / "kept.txt", "the victim's own file");
    std::vector<std::unique_ptr<LockHolder>> holders;
    for (const Case& c : cases) {
        const std::filesystem::path path = temp / c.name;
        switch (c.kind) {
            case Kind::folder:
            case Kind::locked_folder:
                std::filesystem::create_directory(path);
                write(path / "0-TOVRIX.so", "a copy");
                std::filesystem::create_directory_symlink(victim, path / "link-to-victim");
                if (c.kind == Kind::locked_folder) holders.push_back(std::make_unique<LockHolder>(path));
                break;
            case Kind::link_to_victim: std::filesystem::create_directory_symlink(victim, path); break;
            case Kind::file: write(path, "a file"); break;
        }
    }
    const std::filesystem::path ours = os::process_temp_folder();
    for (const Case& c : cases)
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(temp / c.name)), c.kept) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(ours));
    EXPECT_EQ(text_of(victim / "kept.txt"), "the victim's own file");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(victim), {}), 1);
}

TEST_F(PrivateFolder, ATemporaryFolderWhereNoneCanBeMadeIsOneLine)
{
    setenv("TMPDIR", (temp / "missing").c_str(), 1);
    try {
        Module module(foreign_module, nullptr);
        FAIL() << "loaded without a folder for its copy";
    } catch (const ModuleError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("no private folder for the module copies"), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace tovrix::host
