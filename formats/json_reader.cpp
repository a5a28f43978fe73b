#include "formats/json_reader.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tovrix::host {

namespace {

using json = nlohmann::ordered_json;

class Shape {
public:
    Shape(size_t max_nesting, const JsonPlace& place) : m_max_nesting(max_nesting), m_place(place) {}

    bool event(json::parse_event_t event, const json& parsed)
    {
        using E = json::parse_event_t;
        switch (event) {
            case E::object_start:
            case E::array_start:
                element();
                // Within every open level: the new value is an element of the innermost.
                if (m_open.size() >= m_max_nesting)
                    fail(m_open.size(), "values are nested deeper than " + std::to_string(m_max_nesting) + " levels");
                m_open.emplace_back().array = event == E::array_start;
                break;
            case E::key: {
                JsonLevel& object = m_open.back();
                object.key = parsed.get<std::string>();
                // Within the levels around the object that has the key twice.
                if (!object.keys.insert(object.key).second)
                    fail(m_open.size() - 1, "key " + echoed(object.key) + " is given twice");
                break;
            }
            case E::value: element(); break;
            case E::object_end:
            case E::array_end: m_open.pop_back(); break;
        }
        return true;
    }

private:
    // One more element of the innermost open level, if one is open.
    void element()
    {
        if (!m_open.empty()) ++m_open.back().count;
    }

    [[noreturn]] void fail(size_t levels, const std::string& what) const
    {
        const std::string where = m_place(std::span(m_open).first(levels));
        throw JsonError((where.empty() ? "" : where + ": ") + what);
    }

    const size_t m_max_nesting;
    const JsonPlace& m_place;
    std::vector<JsonLevel> m_open;
};

}  // namespace

json read_json(const std::string& text, size_t max_nesting, const JsonPlace& place)
{
    Shape shape(max_nesting, place);
    try {
        return json::parse(text,
                           [&](int, json::parse_event_t event, json& parsed) { return shape.event(event, parsed); });
    } catch (const json::exception& e) {
        // Syntax errors and numbers beyond the range of a double; the
        // library's message quotes the input, so it is cut and escaped.
        std::string_view message = e.what();
        if (message.starts_with("[json.exception."))
            message.remove_prefix(std::min(message.find("] ") + 2, message.size()));
        throw JsonError("not valid JSON: " + one_line(message));
    }
}

}  // namespace tovrix::host
