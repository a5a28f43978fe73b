#include "sim/event_log.h"

#include <charconv>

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

void append_integer(std::string& out, int64_t value)
{
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace

void EventLog::begin(const char* event)
{
    m_line.clear();
    m_line += "{\"frame\":";
    append_integer(m_line, m_frame);
    m_line += ",\"event\":\"";
    m_line += event;
    m_line += '"';
}

void EventLog::end()
{
    m_line += "}\n";
    if (m_out) m_out->write(m_line.data(), static_cast<std::streamsize>(m_line.size()));
}

void EventLog::play(const char* file, const char* id, int32_t loop, const char* path, const char* refused)
{
    file = file ? file : "";
    id = id ? id : "";
    begin("play");
    m_line += ",\"file\":";
    append_quoted(m_line, file);
    m_line += ",\"id\":";
    append_quoted(m_line, id);
    m_line += ",\"loop\":";
    append_integer(m_line, loop);
    if (refused) {
        m_line += ",\"refused\":";
        append_quoted(m_line, refused);
    }
    end();
    if (m_listener) m_listener->sound({SoundCall::Kind::play, m_frame, file, refused ? nullptr : path, id, loop, refused});
}

void EventLog::stop(const char* id)
{
    id = id ? id : "";
    begin("stop");
    m_line += ",\"id\":";
    append_quoted(m_line, id);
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
    m_line += ",\"id\":";
    append_integer(m_line, id);
    m_line += ",\"value\":";
    append_integer(m_line, value);
    end();
}

void EventLog::library(bool loaded)
{
    begin("library");
    m_line += loaded ? ",\"state\":\"loaded\"" : ",\"state\":\"unloaded\"";
    end();
}

void EventLog::mark(const std::string& label)
{
    begin("mark");
    m_line += ",\"label\":";
    append_quoted(m_line, label);
    end();
    if (m_listener) m_listener->mark(m_frame, label);
}

void EventLog::named(const std::vector<std::pair<std::string, double>>& values)
{
    begin("named");
    m_line += ",\"values\":{";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) m_line += ',';
        append_quoted(m_line, values[i].first);
        m_line += ':';
        append_number(m_line, values[i].second);
    }
    m_line += '}';
    end();
}

void EventLog::gauge(const std::string& name, const std::vector<TracedElement>& elements)
{
    begin("gauge");
    m_line += ",\"gauge\":";
    append_quoted(m_line, name);
    m_line += ",\"elements\":[";
    for (size_t i = 0; i < elements.size(); ++i) {
        const TracedElement& e = elements[i];
        if (i) m_line += ',';
        m_line += "{\"index\":";
        append_integer(m_line, e.index);
        m_line += ",\"kind\":\"";
        m_line += kind_name(e.kind);
        m_line += "\",\"flags\":";
        append_integer(m_line, e.flags);
        if (e.has_value) {
            m_line += ",\"value\":";
            append_number(m_line, e.value);
        }
        if (e.has_text) {
            m_line += ",\"text\":";
            append_quoted(m_line, e.text);
        }
        m_line += '}';
    }
    m_line += ']';
    end();
}

}  // namespace tovrix::host
