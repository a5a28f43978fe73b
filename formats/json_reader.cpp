#include "formats/json_reader.h"

#include <algorithm>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace tovrix::host {

namespace {

using json = nlohmann::ordered_json;

// The parser's events, checked and handed on to the library's own builder of
// the document. A SAX reader rather than the parser's callback: the callback
// parser looks through the whole enclosing list each time a value closes (for
// values it was told to discard), which makes reading a long list of objects
// quadratic in its length.
class Reader {
public:
    Reader(json& document, std::string_view text, size_t max_nesting, const JsonPlace& place)
        : m_build(document), m_text(text), m_max_nesting(max_nesting), m_place(place)
    {
    }

    bool null() { return value() && m_build.null(); }
    bool boolean(bool b) { return value() && m_build.boolean(b); }
    bool number_integer(json::number_integer_t n) { return value() && m_build.number_integer(n); }
    bool number_unsigned(json::number_unsigned_t n) { return value() && m_build.number_unsigned(n); }
    bool number_float(json::number_float_t n, const json::string_t& text)
    {
        return value() && m_build.number_float(n, text);
    }
    bool string(json::string_t& s) { return value() && m_build.string(s); }
    bool binary(json::binary_t& b) { return value() && m_build.binary(b); }

    bool start_object(size_t size) { return open(false) && m_build.start_object(size); }
    bool start_array(size_t size) { return open(true) && m_build.start_array(size); }
    bool end_object() { return close() && m_build.end_object(); }
    bool end_array() { return close() && m_build.end_array(); }

    bool key(json::string_t& key)
    {
        JsonLevel& object = m_open.back();
        object.key = key;
        // Within the levels around the object that has the key twice.
        if (!object.keys.insert(object.key).second)
            fail(m_open.size() - 1, "key " + echoed(object.key) + " is given twice");
        return m_build.key(key);
    }

    // Syntax errors and numbers beyond the range of a double; the library's
    // message quotes the input, so it is cut and escaped. Its syntax errors
    // give their line and column; the others are given them here, counted as
    // the library counts them (the column is the bytes read of the line).
    template <class Exception>
    bool parse_error(size_t read, const std::string&, const Exception& e)
    {
        std::string_view message = e.what();
        if (message.starts_with("[json.exception."))
            message.remove_prefix(std::min(message.find("] ") + 2, message.size()));
        std::string what = "not valid JSON: " + one_line(message);
        if constexpr (!std::is_base_of_v<json::parse_error, Exception>) {
            const std::string_view before = m_text.substr(0, read);
            const size_t line_start = before.rfind('\n') + 1;  // 0 on the first line
            what += " at line " + std::to_string(std::count(before.begin(), before.end(), '\n') + 1) + ", column " +
                    std::to_string(before.size() - line_start);
        }
        throw JsonError(what);
    }

private:
    // One more element of the innermost open level, if one is open.
    bool value()
    {
        if (!m_open.empty()) ++m_open.back().count;
        return true;
    }

    bool open(bool array)
    {
        value();
        // Within every open level: the new value is an element of the innermost.
        if (m_open.size() >= m_max_nesting)
            fail(m_open.size(), "values are nested deeper than " + std::to_string(m_max_nesting) + " levels");
        m_open.emplace_back().array = array;
        return true;
    }

    bool close()
    {
        m_open.pop_back();
        return true;
    }

    [[noreturn]] void fail(size_t levels, const std::string& what) const
    {
        const std::string where = m_place(std::span(m_open).first(levels));
        throw JsonError((where.empty() ? "" : where + ": ") + what);
    }

    // The library's own builder, which json::parse uses.
    nlohmann::detail::json_sax_dom_parser<json> m_build;
    const std::string_view m_text;
    const size_t m_max_nesting;
    const JsonPlace& m_place;
    std::vector<JsonLevel> m_open;
};

}  // namespace

json read_json(const std::string& text, size_t max_nesting, const JsonPlace& place)
{
    json document;
    Reader reader(document, text, max_nesting, place);
    json::sax_parse(text, &reader);
    return document;
}

}  // namespace tovrix::host
