// Outputs that appear whole or not at all, and respect what stands at their
// path. A regular file (or a folder, or nothing yet) is written under a
// temporary name in its folder and renamed into place once the run has
// succeeded, so a refused or failed run leaves what was there before as it
// was. A symlink is followed to the file it ends at, which is replaced so
// in its own folder; the symlink stays. A device or a FIFO (on Windows a
// device name such as NUL or CON) is written directly: there is nothing
// there to keep, and a FIFO's reader gets every byte.
//
// The temporary is held locked while it exists; an interrupt removes it
// (see cleanup.h), and the next output begun in the same folder removes
// any temporary a run killed outright left there: hidden, named as ours
// are, owned by this user, and locked by no live process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tovrix::host {

enum class OutputForm {
    file,
    // A file its writer seeks back in (a WAV track): into a FIFO or a
    // socket it is written whole once committed, from a temporary in the
    // system's temporary folder.
    seekable_file,
    folder,
};

// A file or a folder on its way to `target`. The temporary file or folder
// is created here (runtime_error naming the target and the reason when it
// cannot be); if it is not committed, it is removed when the object goes.
class PendingOutput {
public:
    explicit PendingOutput(std::filesystem::path target, OutputForm form = OutputForm::file);
    ~PendingOutput();
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    const std::filesystem::path& target() const { return m_target; }
    // Where the writer writes: hidden, beside the file the target ends at,
    // unique to this object; or the target itself when written directly.
    const std::filesystem::path& temporary() const { return m_temporary; }
    bool direct() const { return m_direct; }

    // A message that names the temporary, naming the target instead.
    std::string about_target(std::string message) const;

    // Puts the temporary file or folder in the target's place, replacing
    // what was there (a folder with everything in it). std::runtime_error
    // naming the target and the reason when that fails.
    void commit();

private:
    std::filesystem::path m_target;
    std::filesystem::path m_final;  // the file the target's symlinks end at
    std::filesystem::path m_temporary;
    bool m_direct = false;
    bool m_copied = false;  // written into the target at commit
    bool m_committed = false;
    intptr_t m_lock = -1;
};

// A pending output's file as a stream that remembers why writing it first
// failed.
class OutputStream : public std::ostream {
public:
    // Opens the output's temporary() afresh; runtime_error naming the
    // target and the reason when it cannot be.
    explicit OutputStream(const PendingOutput& output);
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    // Writes out what is held and closes; runtime_error naming the target
    // and the reason ("No space left on device") when any write failed.
    void finish();

private:
    class Buffer : public std::filebuf {
    public:
        int error = 0;  // errno of the first failure

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        int sync() override;

    public:
        void failed();
    };
    Buffer m_buffer;
    std::filesystem::path m_target;
};

// Writes `text` as the whole of the output at `path` (see PendingOutput);
// runtime_error naming the path and the reason when it cannot be.
void write_output(const std::filesystem::path& path, const std::string& text);

// An output a command writes, for the check that no two overlap: what it
// is called ("--audio FILE"), where it goes, and whether others may be
// placed inside it (an output folder) or not.
struct NamedOutput {
    std::string name;
    std::filesystem::path path;
    bool holds_others = false;
};

// One line naming the first two outputs that are one and the same file
// (by their paths made absolute, through symlinks, or as hard links) or of
// which one lies inside the other (but inside an output folder that holds
// others); empty when none overlap.
std::string overlapping_outputs(const std::vector<NamedOutput>& outputs);

}  // namespace tovrix::host
