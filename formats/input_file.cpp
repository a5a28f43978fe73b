#include "formats/input_file.h"

#include <fstream>
#include <system_error>

namespace tovrix::host {

namespace {

void append_byte(std::string& out, unsigned char c)
{
    static constexpr char hex[] = "0123456789abcdef";
    if (c >= 0x20 && c < 0x7F) {
        out += static_cast<char>(c);
        return;
    }
    out += "\\x";
    // The high four bits come first: a line feed, 0x0A, becomes \x0a.
    out += hex[c >> 4];
    out += hex[c & 0xF];
}

}  // namespace

std::string read_input_file(const std::filesystem::path& file, std::uintmax_t limit)
{
    auto fail = [&](const std::string& what) -> std::string { throw InputError(file.string() + ": " + what); };
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) return fail("cannot be read: " + (ec ? ec.message() : "no such file"));
    if (std::filesystem::is_directory(status)) return fail("is a folder, not a file");
    // Tested before the file is opened, because opening a pipe can block until a writer appears.
    if (!std::filesystem::is_regular_file(status)) return fail("is not a regular file (a device, pipe or socket)");
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return fail("cannot be read: " + ec.message());
    if (size > limit)
        return fail("is " + std::to_string(size) + " bytes, more than the " + std::to_string(limit) + " read");

    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot be read");
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    // A file that shrank while it was read is read as it was then; one that
    // grew is read up to the limit and no further.
    text.resize(static_cast<size_t>(in.gcount()));
    // A short read sets the end-of-file and fail bits but not the bad bit, so a file that shrank
    // still passes here.
    if (in.bad()) return fail("cannot be read");
    return text;
}

std::string echoed(std::string_view text, size_t limit)
{
    std::string out = "\"";
    const std::string_view shown = text.substr(0, limit);
    for (char c : shown) {
        if (c == '"' || c == '\\') out += '\\';
        append_byte(out, static_cast<unsigned char>(c));
    }
    out += '"';
    if (shown.size() < text.size()) out += "...";
    return out;
}

std::string one_line(std::string_view message, size_t limit)
{
    std::string out;
    for (char c : message.substr(0, limit)) append_byte(out, static_cast<unsigned char>(c));
    if (message.size() > limit) out += "...";
    return out;
}

}  // namespace tovrix::host
