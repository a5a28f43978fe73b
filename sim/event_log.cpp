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
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[static_cast<size_t>(c)] = true;
    table['"'] = table['\\'] = true;
    return table;
}();

// Whether any of the eight bytes of `word` is one append_quoted escapes:
// below 0x20, a quote or a backslash. As a vector of bytes: a few vector
// instructions where the target has them, a byte at a time where not.
using EightBytes = uint8_t __attribute__((vector_size(8)));
bool any_escaped(uint64_t word)
{
    EightBytes bytes;
    std::memcpy(&bytes, &word, sizeof bytes);
    const auto marked = (bytes < 0x20) | (bytes == '"') | (bytes == '\\');
    uint64_t marks;
    static_assert(sizeof marked == sizeof marks);
    std::memcpy(&marks, &marked, sizeof marks);
    return marks != 0;
}

// Copies `text` to `out` unless it has a character to escape (then false,
// with part of it copied): eight characters at a time, the last eight of a
// text of eight or more taken again where they overlap the ones before; a
// text of four to seven as two fours the same way.
bool copy_unescaped(char* out, std::string_view text)
{
    const size_t size = text.size();
    if (size >= 8) {
        auto copy_eight = [&](size_t at) {
            uint64_t word;
            std::memcpy(&word, text.data() + at, sizeof word);
            std::memcpy(out + at, &word, sizeof word);
            return !any_escaped(word);
        };
        for (size_t at = 0; at + 8 < size; at += 8)
            if (!copy_eight(at)) return false;
        return copy_eight(size - 8);
    }
    if (size >= 4) {
        auto copy_four = [&](size_t at) {
            uint32_t word;
            std::memcpy(&word, text.data() + at, sizeof word);
            std::memcpy(out + at, &word, sizeof word);
            return !any_escaped(word | uint64_t{word} << 32);  // the four twice
        };
        return copy_four(0) && copy_four(size - 4);
    }
    for (size_t i = 0; i < size; ++i) {
        if (escaped[static_cast<unsigned char>(text[i])]) return false;
        out[i] = text[i];
    }
    return true;
}

}  // namespace

// Lines are written into the buffer in place; it grows only for a line longer
// than what is left of it.
inline char* EventLog::room(size_t bytes)
{
    if (m_used + bytes > m_lines.size()) [[unlikely]]
        grow(bytes);
    return m_lines.data() + m_used;
}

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
        char* digit = m_start + m_start_length - (sizeof tail - 1) - 1;
        while (digit != first && *digit == '9') *digit-- = '0';
        if (*digit != '9') {
            ++*digit;
            m_start_frame = m_frame;
            return;
        }
    }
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
    char* at = room(start_room + N);
    std::memcpy(at, m_start, start_room);
    std::memcpy(at + m_start_length, event, N - 1);
    at[m_start_length + N - 1] = '"';
    m_used += m_start_length + N;
}

// A whole line in one go, for the lines of one text field (a stop line, eight
// a frame): the frame's start, `middle` (the event's name up to the field's
// opening quote), the text, and the line's end. False, with nothing
// written, for a text that needs an escape.
template <size_t N>
bool EventLog::put_line_of_one_text(const char (&middle)[N], std::string_view text)
{
    if (m_frame != m_start_frame || m_start_length == 0) start_frame();
    static constexpr char last[] = "\"}\n";
    char* const line = room(start_room + N + text.size() + sizeof last);
    std::memcpy(line, m_start, start_room);
    char* at = line + m_start_length;
    std::memcpy(at, middle, N - 1);
    at += N - 1;
    if (!copy_unescaped(at, text)) [[unlikely]]
        return false;
    at += text.size();
    std::memcpy(at, last, sizeof last - 1);
    at += sizeof last - 1;
    m_used = static_cast<size_t>(at - m_lines.data());
    return true;
}

void EventLog::end()
{
    put("}\n");
    if (!m_out)
        m_used = 0;
    else if (m_used >= block_size)
        flush();
}

void EventLog::play(const char* file, const char* id, int32_t loop, const char* path, const char* refused)
{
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

void EventLog::keep_stop(KeptStop& kept, const char* id, std::string_view text)
{
    static constexpr char head[] = "stop\",\"id\":\"";
    static constexpr char last[] = "\"}\n";
    kept.id = nullptr;
    if (!kept.text.keep(text)) return;
    static_assert(sizeof head - 1 + KeptText::longest + sizeof last - 1 <= stop_tail_room);
    char* at = std::copy_n(head, sizeof head - 1, kept.tail);
    at = std::copy(text.begin(), text.end(), at);
    at = std::copy_n(last, sizeof last - 1, at);
    kept.tail_length = static_cast<size_t>(at - kept.tail);
    kept.constant = constant_text::constant_as_of(id, text.size() + 1);
    kept.id = id;
}

// The stop line of a kept text, the frame's start ready.
inline void EventLog::put_kept_stop(const KeptStop& kept)
{
    char* const line = room(start_room + stop_tail_room);
    std::memcpy(line, m_start, start_room);
    std::memcpy(line + m_start_length, kept.tail, stop_tail_room);
    m_used += m_start_length + kept.tail_length;
    if (!m_out)
        m_used = 0;
    else if (m_used >= block_size)
        flush();
}

// A stop of a text kept at that address, in a frame whose lines have begun,
// with the line leaving the lines gathered short of a block, is the common
// one (eight a frame): no call on its way but to a listener. The buffer holds
// at least a block, so the line has room; it fills no block to write.
void EventLog::stop(const char* id)
{
    id = id ? id : "";
    const KeptStop& kept = kept_stop(id);
    if (!holds(kept, id) || m_frame != m_start_frame || m_start_length == 0 ||
        m_used + start_room + stop_tail_room > block_size) [[unlikely]]
        return stop_otherwise(id);
    char* const line = m_lines.data() + m_used;
    std::memcpy(line, m_start, start_room);
    std::memcpy(line + m_start_length, kept.tail, stop_tail_room);
    m_used = m_out ? m_used + m_start_length + kept.tail_length : 0;
    if (m_listener) tell_stop(id);
}

void EventLog::stop_otherwise(const char* id)
{
    if (m_frame != m_start_frame || m_start_length == 0) start_frame();
    KeptStop& kept = kept_stop(id);
    if (holds(kept, id)) {
        put_kept_stop(kept);
    } else if (const std::string_view text = id; put_line_of_one_text("stop\",\"id\":\"", text)) {
        keep_stop(kept, id, text);
        if (!m_out)
            m_used = 0;
        else if (m_used >= block_size)
            flush();
    } else {
        begin("stop");
        put(",\"id\":");
        put_quoted(id);
        end();
    }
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
