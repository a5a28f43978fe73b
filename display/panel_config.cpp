#include "display/panel_config.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <string_view>

#include "formats/suggestion.h"
#include "sim/runner.h"

namespace tovrix::host {

namespace {

constexpr int largest_coordinate = 100000;  // panel units; beyond that a picture is no use

// The view returned points into `s` and lives no longer than the text behind it. A carriage return
// counts as blank, so CRLF line ends read like plain newlines.
std::string_view trim(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::string lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// "windowNN", "gaugeNN": the prefix and at least one digit, nothing else.
bool numbered(const std::string& key, std::string_view prefix)
{
    // all_of is true for an empty range, so without the size test the bare prefix would pass.
    return key.size() > prefix.size() && key.starts_with(prefix) &&
           std::all_of(key.begin() + prefix.size(), key.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Empty fields are kept: "5," gives "5" and an empty one, and an empty text gives one empty field,
// which number() then refuses.
std::vector<std::string_view> split(std::string_view s, char by)
{
    std::vector<std::string_view> parts;
    for (size_t at = 0;;) {
        size_t next = s.find(by, at);
        parts.push_back(trim(s.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at)));
        if (next == std::string_view::npos) return parts;
        at = next + 1;
    }
}

class Parser {
public:
    explicit Parser(const std::string& source) { m_config.source = source; }

    void line(std::string_view text, int number)
    {
        m_line = number;
        // A // is cut off even within a value, while a ; starts a comment only at the start of a
        // line. Trimming afterwards removes the blanks before the comment.
        if (auto comment = text.find("//"); comment != std::string_view::npos) text = text.substr(0, comment);
        text = trim(text);
        if (text.empty() || text.front() == ';') return;
        if (text.front() == '[') return section(text);
        auto equals = text.find('=');
        if (equals == std::string_view::npos) fail("expected KEY=VALUE or [SECTION], found " + echoed(text));
        std::string key = lower(trim(text.substr(0, equals)));
        std::string_view value = trim(text.substr(equals + 1));
        if (key.empty()) fail("a key is missing before '='");
        if (m_section.empty()) fail(echoed(key) + " stands before any [SECTION]");
        // emplace leaves an existing entry alone, so m_keys still holds the first line for the
        // message. Keys are compared as text: gauge1 and gauge01 are two keys. Sections whose keys
        // are otherwise ignored are held to this too.
        if (!m_keys.emplace(key, number).second)
            fail(echoed(key) + " is given twice in [" + one_line(m_section, 40) + "] (first on line " +
                 std::to_string(m_keys[key]) + ")");
        if (m_window) return window_entry(key, value);
        if (lower(m_section) == "window titles" && numbered(key, "window")) m_titles[key] = std::string(value);
    }

    // [Window Titles] may stand before or after the windows, and size_mm after the gauges it
    // bounds, so both are settled here. The config is moved out, which leaves the parser spent.
    PanelConfig finish()
    {
        for (PanelWindow& w : m_config.windows) {
            if (auto title = m_titles.find(lower(w.section)); title != m_titles.end()) w.title = title->second;
            // A gauge that lies wholly outside a window of given size would
            // never be seen.
            for (const PanelGauge& g : w.gauges) {
                // fail reports m_line, so it is set back to the gauge's own line.
                m_line = g.line;
                // In a window 400 wide, x = 400 is refused and 399 passes; a gauge 50 wide is
                // refused at x = -50 and passes at -49. Without a stated width the left side is
                // not checked, as the gauge's own size is not known here.
                if (w.width && (g.x >= *w.width || (g.width && g.x + *g.width <= 0)))
                    fail("the gauge lies beyond its window, " + std::to_string(*w.width) + " wide (size_mm)");
                if (w.height && (g.y >= *w.height || (g.height && g.y + *g.height <= 0)))
                    fail("the gauge lies beyond its window, " + std::to_string(*w.height) + " high (size_mm)");
            }
        }
        return std::move(m_config);
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        throw PanelConfigError(m_config.source + ":" + std::to_string(m_line) + ": " + what);
    }

    void section(std::string_view text)
    {
        // `text` starts with [ here, so a lone [ fails this test and the length taken below cannot
        // go under zero.
        if (text.back() != ']') fail("a section name must end with ']'");
        m_section = std::string(trim(text.substr(1, text.size() - 2)));
        if (m_section.empty()) fail("empty section name");
        // Keys need be unique only within their section. m_window is emptied as well, or the keys
        // of a section that is no window would land in the window before it.
        m_keys.clear();
        m_window = nullptr;
        std::string name = lower(m_section);
        if (!m_sections.emplace(name, m_line).second)
            fail("section [" + one_line(m_section, 40) + "] is given twice (first on line " +
                 std::to_string(m_sections[name]) + ")");
        if (numbered(name, "window")) {
            // The values fill PanelWindow's fields by position, so their order must follow the
            // struct's. The push may relocate the vector, hence the pointer is taken afresh;
            // nothing else is pushed while it is in use.
            m_config.windows.push_back({m_section, {}, {}, {}, {}, m_line, {}, 0});
            m_window = &m_config.windows.back();
        }
    }

    // from_chars skips no blanks and stops at the first character that does not fit, so it must
    // have reached the field's end: 12px is refused. A number too large for an int is also
    // reported as not a whole number. The upper limit keeps sums such as x + width far from
    // overflow.
    int number(std::string_view field, const char* what, int least)
    {
        int value = 0;
        auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
        if (field.empty() || ec != std::errc{} || end != field.data() + field.size())
            fail(std::string(what) + ": expected a whole number, found " + echoed(field));
        if (value < least || value > largest_coordinate)
            fail(std::string(what) + ": " + std::to_string(value) + " is outside " + std::to_string(least) + " to " +
                 std::to_string(largest_coordinate));
        return value;
    }

    void window_entry(const std::string& key, std::string_view value)
    {
        if (key == "size_mm") {
            auto fields = split(value, ',');
            if (fields.size() != 2) fail("size_mm: expected WIDTH,HEIGHT");
            m_window->width = number(fields[0], "size_mm width", 1);
            m_window->height = number(fields[1], "size_mm height", 1);
            return;
        }
        if (key == "file") {
            if (value.empty()) fail("file: expected the name of a bitmap");
            // No file's name holds a control byte; a NUL would end it short.
            if (std::any_of(value.begin(), value.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
                fail("file: a bitmap's name holds no control bytes, found " + echoed(value));
            m_window->file = std::string(value);
            m_window->file_line = m_line;
            return;
        }
        if (numbered(key, "standin")) return stand_in_entry(key, value);
        if (!numbered(key, "gauge")) return;
        auto fields = split(value, ',');
        if (fields.size() < 3 || fields.size() > 5)
            fail(one_line(key, 40) + ": expected MODULE!GAUGE, X, Y[, WIDTH[, HEIGHT]]");
        // The first ! divides module from gauge; a second ends up in the gauge's name and is
        // refused below. With none, both names stay empty and the same test catches it.
        auto bang = fields[0].find('!');
        PanelGauge g;
        if (bang != std::string_view::npos) {
            g.module = std::string(trim(fields[0].substr(0, bang)));
            g.gauge = std::string(trim(fields[0].substr(bang + 1)));
        }
        if (g.module.empty() || g.gauge.empty() || g.gauge.find('!') != std::string::npos)
            fail(one_line(key, 40) + ": expected MODULE!GAUGE, found " + echoed(fields[0]));
        // The panel system opens MODULE.gau, and Windows' file names ignore case.
        for (const char* ours : module_names)
            if (lower(g.module) == lower(ours)) g.module = ours;
        g.x = number(fields[1], "x", -largest_coordinate);
        g.y = number(fields[2], "y", -largest_coordinate);
        if (fields.size() > 3) g.width = number(fields[3], "width", 1);
        if (fields.size() > 4) g.height = number(fields[4], "height", 1);
        g.line = m_line;
        m_window->gauges.push_back(std::move(g));
    }

    void stand_in_entry(const std::string& key, std::string_view value)
    {
        auto fields = split(value, ',');
        if (fields.size() < 4 || fields.size() > 5) fail(one_line(key, 40) + ": expected KIND, X, Y, WIDTH[, HEIGHT]");
        PanelStandIn s;
        s.kind = lower(trim(fields[0]));
        std::vector<std::string_view> kinds(std::begin(stand_in_kinds), std::end(stand_in_kinds));
        if (std::find(kinds.begin(), kinds.end(), s.kind) == kinds.end()) {
            std::string known;
            for (std::string_view k : kinds) known += (known.empty() ? "" : ", ") + std::string(k);
            fail(one_line(key, 40) + ": no stand-in " + echoed(fields[0]) + did_you_mean(s.kind, kinds) +
                 " (known: " + known + ")");
        }
        s.x = number(fields[1], "x", -largest_coordinate);
        s.y = number(fields[2], "y", -largest_coordinate);
        s.width = number(fields[3], "width", 1);
        s.height = fields.size() > 4 ? number(fields[4], "height", 1) : s.width;
        s.line = m_line;
        m_window->stand_ins.push_back(std::move(s));
    }

    PanelConfig m_config;
    int m_line = 0;
    std::string m_section;
    PanelWindow* m_window = nullptr;        // the current section's, if it is a window
    std::map<std::string, int> m_keys;      // of the current section: line first given
    std::map<std::string, int> m_sections;  // line first given
    std::map<std::string, std::string> m_titles;
};

// Digits as the number they write: "007" -> "7", "00" -> "0".
std::string_view without_leading_zeros(std::string_view digits)
{
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    return digits;
}

}  // namespace

PanelConfig parse_panel_config(const std::string& text, const std::string& source)
{
    Parser parser(source);
    std::string_view rest = text;
    // A UTF-8 byte order mark would otherwise stand before the first line's [ and make a section
    // line fail.
    if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
    for (int number = 1; !rest.empty() || number == 1; ++number) {
        auto end = rest.find('\n');
        parser.line(rest.substr(0, end), number);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return parser.finish();
}

PanelConfig load_panel_config(const std::filesystem::path& file)
{
    std::string text;
    try {
        text = read_input_file(file, panel_file_limit);
    } catch (const InputError& e) {
        throw PanelConfigError(e.what());
    }
    return parse_panel_config(text, file.string());
}

std::filesystem::path face_name(const PanelWindow& window)
{
    std::string name = window.file;
    // Outside Windows a backslash is an ordinary character of a file name, so tex\face.bmp has to
    // become tex/face.bmp to name a folder.
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

size_t find_window(const PanelConfig& config, const std::string& which)
{
    // A number, or a section name ("window" and digits), is the window of that number.
    std::string asked = lower(trim(which));
    if (numbered(asked, "window")) asked.erase(0, 6);
    const bool number =
        !asked.empty() && std::all_of(asked.begin(), asked.end(), [](unsigned char c) { return std::isdigit(c); });
    std::vector<size_t> found;
    for (size_t w = 0; w < config.windows.size(); ++w) {
        const PanelWindow& window = config.windows[w];
        const std::string section = lower(window.section);  // "window" and digits
        // Numbers are compared as digits without leading zeros, so a long one cannot overflow:
        // "1", "01" and "window001" all find [Window01]. Digits alone are never tried as a title.
        // In a file with both [Window1] and [Window01], "1" finds two windows and is refused.
        if (number ? without_leading_zeros(std::string_view(section).substr(6)) == without_leading_zeros(asked)
                   : !window.title.empty() && lower(trim(window.title)) == asked)
            found.push_back(w);
    }
    if (found.size() == 1) return found.front();
    if (config.windows.empty()) throw PanelConfigError(config.source + ": the file has no [WindowNN] section");
    std::string windows;
    for (const PanelWindow& w : config.windows) {
        if (!windows.empty()) windows += ", ";
        windows += one_line(w.section, 40);
        if (!w.title.empty()) windows.append(" ").append(echoed(w.title));
    }
    throw PanelConfigError(config.source + ": " + (found.empty() ? "no window " : "more than one window is ") +
                           echoed(which) + "; the windows are " + windows +
                           " (a window is named by its number, section or title)");
}

}  // namespace tovrix::host
