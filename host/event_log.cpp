/*
 * Turns calls about a run into JSON lines, gathered in m_lines and handed to the stream in blocks.
 * Each logging method opens its line with begin, appends its own fields, each led by a comma, and
 * closes with end, which writes the block out once it is large enough. Play, stop, terminate and
 * mark then pass the same facts to the listener, if there is one, after the line is complete. Text
 * still waiting in m_lines reaches the stream only through flush.
 */
#include "host/event_log.h"

#include <array>
#include <charconv>

#include "host/json_number.h"

namespace tovrix::host {

namespace {

// 3 has no name here and prints as "unknown", like any number outside the list.
const char* kind_name(int32_t kind)
{
    switch (kind) {
    case 0: return "static";
    case 1: return "needle";
    case 2: return "string";
    case 4: return "icon";
    case 5: return "moving";
    default: return "unknown";
    }
}

void append_integer(std::string& out, int64_t value)
{
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
    // room and its error code needs no check.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// The characters append_quoted escapes.
constexpr auto escaped = [] {
    // Indexed by byte value. Bytes from 0x80 up stay false, so UTF-8 text alone does not force the
    // slow path.
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[static_cast<size_t>(c)] = true;
    table['"'] = table['\\'] = true;
    return table;
}();

// append_quoted's text, found quickly for the common text that needs no
// escape.
void append_string(std::string& out, std::string_view text)
{
    // The cast keeps a negative char from indexing before the table. Nothing has been appended yet
    // when a hit is found, so append_quoted can write the whole text from its start.
    for (char c : text)
        if (escaped[static_cast<unsigned char>(c)]) return append_quoted(out, text);
    out += '"';
    out.append(text);
    out += '"';
}

}  // namespace

void EventLog::flush()
{
    if (m_out && !m_lines.empty()) m_out->write(m_lines.data(), static_cast<std::streamsize>(m_lines.size()));
    m_lines.clear();
}

void EventLog::begin(const char* event)
{
    // Every line of a frame starts alike.
    if (m_frame != m_start_frame || m_start.empty()) {
        // The empty check forces the first build even when the two frame numbers already agree. In
        // frame 12 a key line starts {"frame":12,"event":"key". The event name goes in unescaped,
        // so it must be plain text.
        m_start = "{\"frame\":";
        append_integer(m_start, m_frame);
        m_start += ",\"event\":\"";
        m_start_frame = m_frame;
    }
    m_lines += m_start;
    m_lines += event;
    m_lines += '"';
}

void EventLog::end()
{
    m_lines += "}\n";
    // Without a stream each line is dropped at once, so the buffer does not grow while a listener
    // is still served.
    if (!m_out)
        m_lines.clear();
    else if (m_lines.size() >= block_size)
        flush();
}

void EventLog::play(const char* file, const char* id, int32_t loop, const char* path, const char* refused)
{
    // A null pointer cannot become a string_view, so null is logged as empty text.
    file = file ? file : "";
    id = id ? id : "";
    begin("play");
    m_lines += ",\"file\":";
    append_string(m_lines, file);
    m_lines += ",\"id\":";
    append_string(m_lines, id);
    m_lines += ",\"loop\":";
    append_integer(m_lines, loop);
    if (refused) {
        m_lines += ",\"refused\":";
        append_string(m_lines, refused);
    }
    end();
    // The path is not part of the line. The listener gets it, or null when the play was refused.
    if (m_listener) m_listener->sound({SoundCall::Kind::play, m_frame, file, refused ? nullptr : path, id, loop, refused});
}

void EventLog::stop(const char* id)
{
    id = id ? id : "";
    begin("stop");
    m_lines += ",\"id\":";
    append_string(m_lines, id);
    end();
    if (m_listener) m_listener->sound({SoundCall::Kind::stop, m_frame, "", nullptr, id, 0});
}

void EventLog::terminate()
{
    begin("terminate");
    end();
    if (m_listener) m_listener->sound({SoundCall::Kind::terminate, m_frame});
}

void EventLog::key(uint32_t id, uint32_t value)
{
    begin("key");
    m_lines += ",\"id\":";
    append_integer(m_lines, id);
    m_lines += ",\"value\":";
    append_integer(m_lines, value);
    end();
}

void EventLog::library(bool loaded)
{
    begin("library");
    m_lines += loaded ? ",\"state\":\"loaded\"" : ",\"state\":\"unloaded\"";
    end();
}

void EventLog::mark(const std::string& label)
{
    begin("mark");
    m_lines += ",\"label\":";
    append_string(m_lines, label);
    end();
    if (m_listener) m_listener->mark(m_frame, label);
}

void EventLog::named(const std::vector<std::pair<std::string, double>>& values)
{
    begin("named");
    m_lines += ",\"values\":{";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) m_lines += ',';
        append_string(m_lines, values[i].first);
        m_lines += ':';
        append_number(m_lines, values[i].second);
    }
    m_lines += '}';
    end();
}

void EventLog::gauge(const std::string& name, const std::vector<TracedElement>& elements)
{
    begin("gauge");
    m_lines += ",\"gauge\":";
    append_string(m_lines, name);
    m_lines += ",\"elements\":[";
    for (size_t i = 0; i < elements.size(); ++i) {
        const TracedElement& e = elements[i];
        if (i) m_lines += ',';
        m_lines += "{\"index\":";
        append_integer(m_lines, e.index);
        m_lines += ",\"kind\":\"";
        m_lines += kind_name(e.kind);
        m_lines += "\",\"flags\":";
        append_integer(m_lines, e.flags);
        // An element with neither flag, such as a static one, prints just its index, kind and
        // flags.
        if (e.has_value) {
            m_lines += ",\"value\":";
            append_number(m_lines, e.value);
        }
        if (e.has_text) {
            m_lines += ",\"text\":";
            append_string(m_lines, e.text);
        }
        m_lines += '}';
    }
    m_lines += ']';
    end();
}

}  // namespace tovrix::host
