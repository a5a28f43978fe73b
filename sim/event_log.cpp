/*
 * Writes each event as one JSON line into a buffer and hands the buffer to the stream in blocks. A
 * writer calls begin, puts its fields, then calls end; begin copies the frame's cached line start,
 * and end flushes only between whole lines. Sound calls and marks are told to the listener after
 * their line is recorded, stream or no stream. Stops with short plain identifiers skip the
 * piecewise writing and copy a ready-made tail.
 */
#include "sim/event_log.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "formats/json_number.h"

namespace tovrix::host {

namespace {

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

// The characters append_quoted escapes.
constexpr auto escaped = [] {
    // Indexed by the byte as unsigned: the control characters below 0x20, the quote and the
    // backslash are marked, and bytes from 0x80 up pass as they are.
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[static_cast<size_t>(c)] = true;
    table['"'] = table['\\'] = true;
    return table;
}();

}  // namespace

// Lines are written into the buffer in place; it grows only for a line longer
// than what is left of it.
inline char* EventLog::room(size_t bytes)
{
    // Only makes space: the caller advances m_used itself. The pointer holds until the next call,
    // which may move the buffer.
    if (m_used + bytes > m_lines.size()) [[unlikely]]
        grow(bytes);
    return m_lines.data() + m_used;
}

// Doubling keeps growth rare; the second size covers one text too long even for that: with 131072
// bytes, 131000 used and 200000 wanted, the buffer becomes 331000.
void EventLog::grow(size_t bytes) { m_lines.resize(std::max(2 * m_lines.size(), m_used + bytes)); }

template <size_t N>
void EventLog::put(const char (&text)[N])
{
    std::memcpy(room(N - 1), text, N - 1);
    m_used += N - 1;
}

void EventLog::put(std::string_view text)
{
    std::memcpy(room(text.size()), text.data(), text.size());
    m_used += text.size();
}

// append_quoted's text. The common one, which needs no escape, is checked
// and copied in one pass.
void EventLog::put_quoted(std::string_view text)
{
    char* at = room(text.size() + 2);
    at[0] = '"';
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (escaped[static_cast<unsigned char>(c)]) [[unlikely]] {
            // m_used has not moved yet, so the escaped text overwrites the part already copied.
            m_scratch.clear();
            append_quoted(m_scratch, text);
            return put(m_scratch);
        }
        at[i + 1] = c;
    }
    at[text.size() + 1] = '"';
    m_used += text.size() + 2;
}

void EventLog::put_integer(int64_t value)
{
    char* at = room(24);
    m_used = static_cast<size_t>(std::to_chars(at, at + 24, value).ptr - m_lines.data());
}

void EventLog::put_number(double value)
{
    m_scratch.clear();
    append_number(m_scratch, value);
    put(m_scratch);
}

void EventLog::flush()
{
    if (m_out && m_used > 0) m_out->write(m_lines.data(), static_cast<std::streamsize>(m_used));
    m_used = 0;
}

void EventLog::start_frame()
{
    static constexpr char head[] = "{\"frame\":";
    static constexpr char tail[] = ",\"event\":\"";
    // The frame after the last one started: its number counted up in the
    // text, unless that carries past its first digit.
    if (m_start_length != 0 && m_start_frame >= 0 && m_start_frame < INT64_MAX && m_frame == m_start_frame + 1) {
        char* const first = m_start + sizeof head - 1;
        // Trailing nines turn to zeros and the digit before them goes up: 199 becomes 200. From 99
        // the first digit is still a nine, so it is not counted up, and the text, by then 90, is
        // written afresh below as 100.
        char* digit = m_start + m_start_length - (sizeof tail - 1) - 1;
        while (digit != first && *digit == '9') *digit-- = '0';
        if (*digit != '9') {
            ++*digit;
            m_start_frame = m_frame;
            return;
        }
    }
    // At most 9 + 20 + 10 = 39 characters, within start_room.
    char* at = std::copy_n(head, sizeof head - 1, m_start);
    at = std::to_chars(at, at + 20, m_frame).ptr;  // an int64_t has at most 20 characters
    at = std::copy_n(tail, sizeof tail - 1, at);
    m_start_length = static_cast<size_t>(at - m_start);
    m_start_frame = m_frame;
}

template <size_t N>
void EventLog::begin(const char (&event)[N])
{
    // Every line of a frame starts alike.
    if (m_frame != m_start_frame || m_start_length == 0) start_frame();
    // Room is asked for the whole start_room, since all of it is copied; the event name then
    // overwrites what lies past m_start_length.
    char* at = room(start_room + N);
    std::memcpy(at, m_start, start_room);
    std::memcpy(at + m_start_length, event, N - 1);
    at[m_start_length + N - 1] = '"';
    m_used += m_start_length + N;
}

void EventLog::end()
{
    put("}\n");
    // Without a stream the line is dropped at once, so the buffer does not fill up over a long
    // run.
    if (!m_out)
        m_used = 0;
    else if (m_used >= block_size)
        flush();
}

void EventLog::play(const char* file, const char* id, int32_t loop, const char* path, const char* refused)
{
    // Null is taken as empty text, in the line and for the listener alike.
    file = file ? file : "";
    id = id ? id : "";
    begin("play");
    put(",\"file\":");
    put_quoted(file);
    put(",\"id\":");
    put_quoted(id);
    put(",\"loop\":");
    put_integer(loop);
    if (refused) {
        put(",\"refused\":");
        put_quoted(refused);
    }
    end();
    if (m_listener)
        m_listener->sound({SoundCall::Kind::play, m_frame, file, refused ? nullptr : path, id, loop, refused});
}

bool EventLog::prepare_stop(std::string_view id, StopLine& line)
{
    static constexpr char head[] = "stop\",\"id\":\"";
    static constexpr char last[] = "\"}\n";
    // 12 + 15 + 3 = 30 characters at most, within the 32 of StopLine::room.
    static_assert(sizeof head - 1 + 15 + sizeof last - 1 <= StopLine::room);
    if (id.size() > 15 || std::ranges::any_of(id, [](char c) { return escaped[static_cast<unsigned char>(c)]; }))
        return false;
    char* at = std::copy_n(head, sizeof head - 1, line.tail);
    at = std::copy(id.begin(), id.end(), at);
    at = std::copy_n(last, sizeof last - 1, at);
    line.length = static_cast<size_t>(at - line.tail);
    return true;
}

void EventLog::stop(const char* id)
{
    id = id ? id : "";
    // Both ways write the same line; an identifier that is too long or needs an escape takes the
    // one below.
    if (StopLine line; prepare_stop(id, line)) return put_stop(line, id);
    begin("stop");
    put(",\"id\":");
    put_quoted(id);
    end();
    if (m_listener) tell_stop(id);
}

void EventLog::put_stop(const StopLine& line, const char* id)
{
    // The inline stop comes here for a frame with no line yet as well as for a nearly full block,
    // so the start has to be checked again.
    if (m_frame != m_start_frame || m_start_length == 0) start_frame();
    char* const at = room(start_room + StopLine::room);
    std::memcpy(at, m_start, start_room);
    // The whole tail is copied; m_used counts only line.length of it, and the next line overwrites
    // the rest.
    std::memcpy(at + m_start_length, line.tail, StopLine::room);
    m_used += m_start_length + line.length;
    if (!m_out)
        m_used = 0;
    else if (m_used >= block_size)
        flush();
    if (m_listener) tell_stop(id);
}

void EventLog::tell_stop(const char* id) { m_listener->sound({SoundCall::Kind::stop, m_frame, "", nullptr, id, 0}); }

void EventLog::terminate()
{
    begin("terminate");
    end();
    if (m_listener) m_listener->sound({SoundCall::Kind::terminate, m_frame});
}

void EventLog::key(uint32_t id, uint32_t value)
{
    begin("key");
    put(",\"id\":");
    put_integer(id);
    put(",\"value\":");
    put_integer(value);
    end();
}

void EventLog::library(bool loaded)
{
    begin("library");
    put(loaded ? ",\"state\":\"loaded\"" : ",\"state\":\"unloaded\"");
    end();
}

void EventLog::mark(const std::string& label)
{
    begin("mark");
    put(",\"label\":");
    put_quoted(label);
    end();
    if (m_listener) m_listener->mark(m_frame, label);
}

void EventLog::named(const std::vector<std::pair<std::string, double>>& values)
{
    begin("named");
    put(",\"values\":{");
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) put(",");
        put_quoted(values[i].first);
        put(":");
        put_number(values[i].second);
    }
    put("}");
    end();
}

void EventLog::gauge(const std::string& name, const std::vector<TracedElement>& elements)
{
    begin("gauge");
    put(",\"gauge\":");
    put_quoted(name);
    put(",\"elements\":[");
    for (size_t i = 0; i < elements.size(); ++i) {
        const TracedElement& e = elements[i];
        if (i) put(",");
        put("{\"index\":");
        put_integer(e.index);
        put(",\"kind\":\"");
        put(kind_name(e.kind));
        put("\",\"flags\":");
        put_integer(e.flags);
        // A value or text the element lacks leaves its key out altogether, rather than writing a
        // null.
        if (e.has_value) {
            put(",\"value\":");
            put_number(e.value);
        }
        if (e.has_text) {
            put(",\"text\":");
            put_quoted(e.text);
        }
        put("}");
    }
    put("]");
    end();
}

}  // namespace tovrix::host
