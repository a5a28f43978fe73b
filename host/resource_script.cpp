/*
 * Reads a resource script line by line into entries of identifier, bitmap file name and line
 * number. Blank lines and // lines are skipped, and the rest are taken apart from the front by
 * take_word and then by the quotes. The first bad line throws, so a caller gets the whole list or
 * none.
 */
#include "host/resource_script.h"

#include <charconv>
#include <sstream>
#include <set>
#include <string_view>

namespace tovrix::host {

namespace {

// The carriage return is included so that lines ending in CR LF parse like the others.
constexpr std::string_view blanks = " \t\r";

std::string_view trim(std::string_view s)
{
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// The next run of non-blank characters of `s`, taken off its front.
std::string_view take_word(std::string_view& s)
{
    s = trim(s);
    // find_first_of gives npos when the word runs to the end, which min turns into the full
    // length. Empty input yields an empty word.
    const auto end = std::min(s.find_first_of(blanks), s.size());
    const auto word = s.substr(0, end);
    s.remove_prefix(end);
    return word;
}

}  // namespace

std::vector<ResourceEntry> read_resource_script(const std::filesystem::path& rc)
{
    std::istringstream in;
    try {
        // Read errors are rethrown as ResourceError, the same type the parse errors below use.
        in.str(read_input_file(rc, resource_script_limit));
    } catch (const InputError& e) {
        throw ResourceError(e.what());
    }

    std::vector<ResourceEntry> entries;
    std::set<int32_t> ids;
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        auto fail = [&](const std::string& what) {
            throw ResourceError(rc.string() + ":" + std::to_string(line) + ": " + what);
        };
        std::string_view rest = trim(text);
        if (rest.empty() || rest.starts_with("//"))
            continue;

        const auto id_text = take_word(rest);
        int32_t id = 0;
        const auto [end, ec] = std::from_chars(id_text.data(), id_text.data() + id_text.size(), id);
        // The end check refuses text such as 12x, which from_chars would otherwise accept as 12.
        if (ec != std::errc{} || end != id_text.data() + id_text.size() || id < 1 || id > 65535)
            fail("expected a resource identifier from 1 to 65535, found " + echoed(id_text));
        if (take_word(rest) != "BITMAP")
            fail("expected BITMAP after the identifier");

        rest = trim(rest);
        if (rest.size() < 2 || rest.front() != '"')
            fail("expected a quoted file name");
        const auto close = rest.find('"', 1);
        if (close == std::string_view::npos)
            fail("the file name has no closing quote");
        const std::string file(rest.substr(1, close - 1));
        if (file.empty())
            fail("empty file name");
        // The name is looked up under the art folder; it must stay there.
        const std::filesystem::path p(file);
        if (p.is_absolute() || p.has_root_name())
            fail("the file name must be relative: " + echoed(file));
        // Compared part by part, so a..b.bmp passes while x/../y.bmp is refused.
        for (const auto& part : p)
            if (part == "..")
                fail("the file name must not leave the art folder: " + echoed(file));
        if (const auto tail = trim(rest.substr(close + 1)); !tail.empty() && !tail.starts_with("//"))
            fail("unexpected text after the file name");
        if (!ids.insert(id).second)
            fail("identifier " + std::to_string(id) + " is listed twice");
        // For example, 101 BITMAP "dial.bmp" on the third line gives {101, dial.bmp, 3}.
        entries.push_back({id, file, line});
    }
    return entries;
}

}  // namespace tovrix::host
