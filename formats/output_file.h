// Outputs that appear whole or not at all: each is written under a temporary
// name in its target's folder and renamed into place once the run has
// succeeded, so a refused or failed run leaves what was there before as it
// was.
#pragma once

#include <filesystem>

namespace tovrix::host {

// A file or a folder on its way to `target`. Nothing is created until the
// writer creates `temporary()`; if it is not committed, whatever was written
// there is removed when the object goes.
class PendingOutput {
public:
    explicit PendingOutput(std::filesystem::path target);
    ~PendingOutput();
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    const std::filesystem::path& target() const { return m_target; }
    // Hidden, beside the target, unique to this object.
    const std::filesystem::path& temporary() const { return m_temporary; }

    // Puts the temporary file or folder in the target's place, replacing
    // what was there (a folder with everything in it). std::runtime_error
    // naming the target when that fails.
    void commit();

private:
    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    bool m_committed = false;
};

}  // namespace tovrix::host
