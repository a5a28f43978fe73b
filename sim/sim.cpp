#include "sim/sim.h"

#include <cstring>

namespace tovrix::host {

double Sim::other_token(int32_t id) const
{
    auto it = m_other_tokens.find(id);
    return it == m_other_tokens.end() ? 0.0 : it->second;
}

void Sim::set_token(int32_t id, double value)
{
    if (static_cast<uint32_t>(id) < flat_tokens) {
        m_flat_tokens[static_cast<uint32_t>(id)] = value;
    } else {
        m_other_tokens[id] = value;
    }
}

int32_t Sim::register_named(std::string_view name)
{
    if (auto it = m_named_ids.find(name); it != m_named_ids.end()) return it->second;
    auto id = static_cast<int32_t>(m_named.size());
    m_named_ids.emplace(std::string(name), id);
    m_named.emplace_back(std::string(name), 0.0);
    m_named_count = static_cast<uint32_t>(m_named.size());
    return id;
}

int32_t Sim::check_named(std::string_view name) const
{
    Recent& recent = recent_slot(name.data());
    if (recent.text == name.data() && m_named[static_cast<size_t>(recent.id)].first == name) return recent.id;
    auto it = m_named_ids.find(name);
    if (it == m_named_ids.end()) return -1;
    const std::string& found = it->first;
    recent = {name.data(), it->second, found.find('\0') == std::string::npos};
    return it->second;
}

int32_t Sim::check_named(const char* name) const
{
    const Recent& recent = recent_slot(name);
    if (recent.text == name && recent.whole &&
        std::strcmp(m_named[static_cast<size_t>(recent.id)].first.c_str(), name) == 0)
        return recent.id;
    return check_named(std::string_view(name));
}

void Sim::set_named(std::string_view name, double value) { set_named_value(register_named(name), value); }

void Sim::apply_key_event(uint32_t id, uint32_t value)
{
    if (id == key_speed_select) set_token(token_selected_airspeed, static_cast<double>(value));
}

}  // namespace tovrix::host
