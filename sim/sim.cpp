#include "sim/sim.h"

namespace tovrix::host {

double Sim::token(int32_t id) const
{
    auto it = m_tokens.find(id);
    return it == m_tokens.end() ? 0.0 : it->second;
}

void Sim::set_token(int32_t id, double value) { m_tokens[id] = value; }

int32_t Sim::register_named(const std::string& name)
{
    auto [it, inserted] = m_named_ids.try_emplace(name, static_cast<int32_t>(m_named.size()));
    if (inserted) m_named.emplace_back(name, 0.0);
    return it->second;
}

int32_t Sim::check_named(const std::string& name) const
{
    auto it = m_named_ids.find(name);
    return it == m_named_ids.end() ? -1 : it->second;
}

double Sim::named_value(int32_t id) const
{
    if (id < 0 || static_cast<size_t>(id) >= m_named.size()) return 0.0;
    return m_named[static_cast<size_t>(id)].second;
}

void Sim::set_named_value(int32_t id, double value)
{
    if (id < 0 || static_cast<size_t>(id) >= m_named.size()) return;
    m_named[static_cast<size_t>(id)].second = value;
}

void Sim::set_named(const std::string& name, double value) { set_named_value(register_named(name), value); }

void Sim::apply_key_event(uint32_t id, uint32_t value)
{
    if (id == key_speed_select) set_token(token_selected_airspeed, static_cast<double>(value));
}

}  // namespace tovrix::host
