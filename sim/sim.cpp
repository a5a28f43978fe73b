/*
 * Keeps the simulated aircraft's token values and named variables, and notes which of them were
 * looked up. A named variable's identifier is its index in m_named, and m_named_ids leads from
 * name to index. Variables are added but not removed, so identifiers stay valid.
 */
#include "sim/sim.h"

namespace tovrix::host {

double Sim::other_token(int32_t id) const
{
    auto it = m_other_tokens.find(id);
    return it == m_other_tokens.end() ? 0.0 : it->second;
}

void Sim::set_token(int32_t id, double value)
{
    // Must split the numbers as token() does, or a value would be stored where reads do not look.
    // As unsigned, -1 becomes 4294967295 and goes to the map.
    if (static_cast<uint32_t>(id) < flat_tokens) {
        m_flat_tokens[static_cast<uint32_t>(id)] = value;
    } else {
        m_other_tokens[id] = value;
    }
}

int32_t Sim::register_named(std::string_view name)
{
    if (auto it = m_named_ids.find(name); it != m_named_ids.end()) return it->second;
    // The name list, the read flags and the count must grow together, as all go by this index.
    auto id = static_cast<int32_t>(m_named.size());
    m_named_ids.emplace(std::string(name), id);
    m_named.emplace_back(std::string(name), 0.0);
    m_named_read.push_back(false);
    m_named_count = static_cast<uint32_t>(m_named.size());
    return id;
}

int32_t Sim::check_named(std::string_view name)
{
    const int32_t id = find_named(name);
    note_named_read(id);
    return id;
}

int32_t Sim::find_named(std::string_view name) const
{
    auto it = m_named_ids.find(name);
    return it == m_named_ids.end() ? -1 : it->second;
}

void Sim::note_token_read(int32_t id) { m_tokens_read.insert(id); }

void Sim::note_named_read(int32_t id)
{
    if (id >= 0 && static_cast<size_t>(id) < m_named_read.size()) m_named_read[static_cast<size_t>(id)] = true;
}

bool Sim::named_read(std::string_view name) const
{
    const int32_t id = find_named(name);
    return id >= 0 && static_cast<size_t>(id) < m_named_read.size() && m_named_read[static_cast<size_t>(id)];
}

// Registering first yields a valid identifier, so set_named_value does not drop the write.
void Sim::set_named(std::string_view name, double value) { set_named_value(register_named(name), value); }

void Sim::apply_key_event(uint32_t id, uint32_t value)
{
    if (id == key_speed_select) set_token(token_selected_airspeed, static_cast<double>(value));
}

}  // namespace tovrix::host
