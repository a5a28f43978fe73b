#include "formats/output_file.h"

#include <cstdio>
#include <random>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace tovrix::host {

namespace {

std::filesystem::path beside(const std::filesystem::path& target, const char* what)
{
    static std::mt19937_64 random{std::random_device{}()};
    // ".NAME.WHAT-0123456789abcdef", written in one go: GCC 12 at -O3 misreads
    // a chain of string concatenations here as overflowing.
    const std::string name = target.filename().string();
    std::vector<char> text(name.size() + 64);
    std::snprintf(
        text.data(), text.size(), ".%s.%s-%016llx", name.c_str(), what, static_cast<unsigned long long>(random()));
    return target.parent_path() / std::string(text.data());
}

}  // namespace

PendingOutput::PendingOutput(std::filesystem::path target)
    : m_target(std::move(target)), m_temporary(beside(m_target, "new"))
{
}

PendingOutput::~PendingOutput()
{
    if (m_committed) return;
    std::error_code ec;
    std::filesystem::remove_all(m_temporary, ec);
}

void PendingOutput::commit()
{
    std::error_code ec;
    auto fail = [&](const std::string& what) {
        throw std::runtime_error(m_target.string() + ": " + what + ": " + ec.message());
    };
    // A file replaces a file in one step. A folder cannot take another's
    // place in one step; the old one is moved aside first and removed after.
    if (std::filesystem::is_directory(m_temporary, ec) && std::filesystem::exists(m_target, ec)) {
        const auto old = beside(m_target, "old");
        std::filesystem::rename(m_target, old, ec);
        if (ec) fail("cannot be replaced");
        std::filesystem::rename(m_temporary, m_target, ec);
        if (ec) {
            std::error_code back;
            std::filesystem::rename(old, m_target, back);
            fail("cannot be replaced");
        }
        std::filesystem::remove_all(old, ec);
    } else {
        std::filesystem::rename(m_temporary, m_target, ec);
        if (ec) fail("cannot be written");
    }
    m_committed = true;
}

}  // namespace tovrix::host
