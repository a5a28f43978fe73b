#include "host/event_log.h"

#include "host/json_number.h"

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

}  // namespace

void EventLog::begin(const char* event)
{
    m_line = "{\"frame\":";
    m_line += std::to_string(m_frame);
    m_line += ",\"event\":\"";
    m_line += event;
    m_line += '"';
}

void EventLog::end()
{
    m_line += "}\n";
    if (m_out) *m_out << m_line;
}

void EventLog::play(const char* file, const char* id, int32_t loop, const char* path, const char* refused)
{
    file = file ? file : "";
    id = id ? id : "";
    begin("play");
    m_line += ",\"file\":" + quote(file) + ",\"id\":" + quote(id) + ",\"loop\":" + std::to_string(loop);
    if (refused) m_line += ",\"refused\":" + quote(refused);
    end();
    if (m_listener) m_listener->sound({SoundCall::Kind::play, m_frame, file, refused ? nullptr : path, id, loop, refused});
}

void EventLog::stop(const char* id)
{
    id = id ? id : "";
    begin("stop");
    m_line += ",\"id\":" + quote(id);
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
    m_line += ",\"id\":" + std::to_string(id) + ",\"value\":" + std::to_string(value);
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
    m_line += ",\"label\":" + quote(label);
    end();
    if (m_listener) m_listener->mark(m_frame, label);
}

void EventLog::named(const std::vector<std::pair<std::string, double>>& values)
{
    begin("named");
    m_line += ",\"values\":{";
    bool first = true;
    for (const auto& [name, value] : values) {
        if (!first) m_line += ',';
        first = false;
        m_line += quote(name) + ':' + format_number(value);
    }
    m_line += '}';
    end();
}

void EventLog::gauge(const std::string& name, const std::vector<TracedElement>& elements)
{
    begin("gauge");
    m_line += ",\"gauge\":" + quote(name) + ",\"elements\":[";
    bool first = true;
    for (const TracedElement& e : elements) {
        if (!first) m_line += ',';
        first = false;
        m_line += "{\"index\":" + std::to_string(e.index) + ",\"kind\":\"" + kind_name(e.kind) + "\",\"flags\":" + std::to_string(e.flags);
        if (e.has_value) m_line += ",\"value\":" + format_number(e.value);
        if (e.has_text) m_line += ",\"text\":" + quote(e.text);
        m_line += '}';
    }
    m_line += ']';
    end();
}

}  // namespace tovrix::host
