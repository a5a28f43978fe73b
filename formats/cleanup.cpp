#include "formats/cleanup.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace tovrix::host::cleanup {

namespace {

std::mutex guard;
std::vector<std::filesystem::path>& paths()
{
    static std::vector<std::filesystem::path> added;
    return added;
}

}  // namespace

void add(const std::filesystem::path& path)
{
    std::lock_guard lock(guard);
    paths().push_back(path);
}

void drop(const std::filesystem::path& path)
{
    std::lock_guard lock(guard);
    std::erase(paths(), path);
}

void remove_all_now() noexcept
{
    std::lock_guard lock(guard);
    for (const auto& path : paths()) {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);  // a symlink goes, not what it names
    }
    paths().clear();
}

void catch_signals() {}

}  // namespace tovrix::host::cleanup
