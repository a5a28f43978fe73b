/*
 * Parses a resource script line by line into bitmap entries, kept in script order. An included
 * header is read when its line is met and its names go into one map for the whole script, so a
 * name must be included above the line that uses it. Both parsers eat a view of the current line
 * from the front, and what is left at the end must be blank or a comment. The first error ends the
 * parse by throwing.
 */
#include "formats/resource_script.h"

#include <charconv>
#include <sstream>
#include <map>
#include <set>
#include <string_view>

namespace tovrix::host {

namespace {

// The carriage return counts as a blank, so lines ending in CR LF parse like those ending in LF.
constexpr std::string_view blanks = " \t\r";

std::string_view trim(std::string_view s)
{
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// The next run of non-blank characters of `s`, taken off its front.
std::string_view take_word(std::string_view& s)
{
    s = trim(s);
    // When no blank follows, find_first_of gives npos and min turns it into the remaining length;
    // an empty rest yields an empty word.
    const auto end = std::min(s.find_first_of(blanks), s.size());
    const auto word = s.substr(0, end);
    s.remove_prefix(end);
    return word;
}

bool is_comment_or_blank(std::string_view s) { return s.empty() || s.starts_with("//"); }

// A resource identifier written as a number, 1 to 65535.
bool parse_identifier(std::string_view text, int32_t& id)
{
    // The end test refuses trailing characters: 12a stops after 12, and 0x10 stops after the 0.
    // The id may have been overwritten even when the result is false.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    return ec == std::errc{} && end == text.data() + text.size() && id >= 1 && id <= 65535;
}

bool is_name(std::string_view s)
{
    // Barring a leading digit keeps names and numbers apart, so a definition cannot redefine a
    // number.
    if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
    for (char c : s)
        if (!(c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

using Names = std::map<std::string, int32_t, std::less<>>;

// Reads a header of identifiers: `#define NAME NUMBER` lines, `//` comments
// (also after a definition), blank lines and `#pragma once`.
std::istringstream read_whole(const std::filesystem::path& file)
{
    try {
        return std::istringstream(read_input_file(file, resource_script_limit));
    } catch (const InputError& e) {
        throw ResourceError(e.what());
    }
}

// Adds the header's definitions to names, which may already hold those of earlier headers.
void read_identifier_header(const std::filesystem::path& header, Names& names)
{
    std::istringstream in = read_whole(header);
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        auto fail = [&](const std::string& what) {
            throw ResourceError(header.string() + ":" + std::to_string(line) + ": " + what);
        };
        std::string_view rest = trim(text);
        if (is_comment_or_blank(rest) || rest == "#pragma once") continue;
        if (take_word(rest) != "#define") fail("expected #define NAME IDENTIFIER");
        const auto name = take_word(rest);
        const auto value = take_word(rest);
        int32_t id = 0;
        if (!is_name(name)) fail("expected a name after #define");
        // A comment needs a blank before it: 101//x is taken as one word and refused.
        if (!parse_identifier(value, id)) fail("expected a resource identifier from 1 to 65535 for " + echoed(name));
        if (!is_comment_or_blank(trim(rest))) fail("unexpected text after the identifier");
        // The key is copied because name points into text, which the next getline overwrites. A
        // name repeated across two headers is refused too.
        if (!names.emplace(std::string(name), id).second) fail(std::string(name) + " is defined twice");
    }
}

}  // namespace

std::vector<ResourceEntry> read_resource_script(const std::filesystem::path& rc)
{
    std::istringstream in = read_whole(rc);

    std::vector<ResourceEntry> entries;
    std::set<int32_t> ids;
    Names names;
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        auto fail = [&](const std::string& what) {
            throw ResourceError(rc.string() + ":" + std::to_string(line) + ": " + what);
        };
        std::string_view rest = trim(text);
        if (is_comment_or_blank(rest)) continue;

        if (rest.starts_with("#include")) {
            rest.remove_prefix(8);
            rest = trim(rest);
            // One npos covers both a missing opening quote and a missing closing one. Because fail
            // throws, close is a valid position after the check.
            const auto close = rest.size() > 1 && rest.front() == '"' ? rest.find('"', 1) : std::string_view::npos;
            if (close == std::string_view::npos || !is_comment_or_blank(trim(rest.substr(close + 1))))
                fail("expected #include \"FILE\"");
            // A header of identifiers beside the script, and nowhere else.
            const std::string header(rest.substr(1, close - 1));
            // Without separators or a colon, the joined path names an entry of the script's own
            // folder.
            if (header.empty() || header.find_first_of("/\\:") != std::string::npos || header == "." || header == "..")
                fail("an included header must be a file beside the script: " + echoed(header));
            read_identifier_header(rc.parent_path() / header, names);
            continue;
        }

        const auto id_text = take_word(rest);
        int32_t id = 0;
        // The map's transparent comparison takes the view directly, without building a string for
        // the lookup.
        if (const auto named = names.find(id_text); named != names.end())
            id = named->second;
        else if (!parse_identifier(id_text, id))
            fail("expected a resource identifier from 1 to 65535 or a name an included header defines, found " +
                 echoed(id_text));
        if (take_word(rest) != "BITMAP") fail("expected BITMAP after the identifier");

        rest = trim(rest);
        if (rest.size() < 2 || rest.front() != '"') fail("expected a quoted file name");
        const auto close = rest.find('"', 1);
        if (close == std::string_view::npos) fail("the file name has no closing quote");
        const std::string file(rest.substr(1, close - 1));
        if (file.empty()) fail("empty file name");
        // The name is looked up under the art folder; it must stay there.
        const std::filesystem::path p(file);
        // On Windows a name such as C:art.bmp has a root name without being absolute, so both
        // tests are needed.
        if (p.is_absolute() || p.has_root_name()) fail("the file name must be relative: " + echoed(file));
        // Whole path components are compared: a..b.bmp passes, x/../b.bmp does not.
        for (const auto& part : p)
            if (part == "..") fail("the file name must not leave the art folder: " + echoed(file));
        if (const auto tail = trim(rest.substr(close + 1)); !tail.empty() && !tail.starts_with("//"))
            fail("unexpected text after the file name");
        // Checked on the resolved number, so a name and a plain number that mean the same
        // identifier count as a repeat.
        if (!ids.insert(id).second) fail("identifier " + std::to_string(id) + " is listed twice");
        entries.push_back({id, file, line});
    }
    return entries;
}

}  // namespace tovrix::host
