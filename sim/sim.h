#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tovrix::host {

// The simulated aircraft: token values (0 until set) and named panel
// variables (one per name, 0 until set, listed in the order they came to be).
class Sim {
public:
    static constexpr uint32_t key_speed_select = 66037;  // 0x101F5: sets token 116
    static constexpr int token_selected_airspeed = 116;

    // Inline: the panel reads tokens for every element, every frame.
    double token(int32_t id) const
    {
        // One unsigned comparison: a negative number is beyond the table too.
        if (static_cast<uint32_t>(id) < flat_tokens) [[likely]]
            return m_flat_tokens[static_cast<uint32_t>(id)];
        return other_token(id);
    }
    // The same in two steps, for a caller that reads the flat table inline
    // and any other token out of line.
    static bool in_flat_table(int32_t id) { return static_cast<uint32_t>(id) < flat_tokens; }
    double flat_token(int32_t id) const { return m_flat_tokens[static_cast<uint32_t>(id)]; }  // in_flat_table(id)
    void set_token(int32_t id, double value);

    // Registering or checking an existing name gives its identifier.
    int32_t register_named(std::string_view name);
    // A gauge's check: -1 for a name nobody registered; a name found is one
    // the gauges read. Allocates nothing.
    int32_t check_named(std::string_view name);
    // The host's own look-up: -1 for a name nobody registered.
    int32_t find_named(std::string_view name) const;
    // Inline: gauges read and write named variables every frame. One
    // unsigned comparison with the count kept beside the list: a negative
    // identifier is beyond it too.
    double named_value(int32_t id) const
    {
        if (static_cast<uint32_t>(id) >= m_named_count) return 0.0;
        return m_named[static_cast<uint32_t>(id)].second;
    }
    void set_named_value(int32_t id, double value)
    {
        if (static_cast<uint32_t>(id) >= m_named_count) return;
        m_named[static_cast<uint32_t>(id)].second = value;
    }
    // Creates the variable if it does not exist.
    void set_named(std::string_view name, double value);

    // What the simulation does with a key event.
    void apply_key_event(uint32_t id, uint32_t value);

    const std::vector<std::pair<std::string, double>>& named_variables() const { return m_named; }

    // What the gauges looked up, noted as they first do (a token record's
    // first look-up, a name's registration or first check), never again each
    // frame.
    void note_token_read(int32_t id);  // out of line: the callers' hot path stays a test
    bool token_read(int32_t id) const { return m_tokens_read.contains(id); }
    void note_named_read(int32_t id);
    bool named_read(std::string_view name) const;

private:
    double other_token(int32_t id) const;

    // Names are found by a view of their text, without making a string.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };

    // Token values by number: the numbers the platform defines are small and
    // sit in a flat table, whole from the start (32 KiB) so a read checks
    // only the number; any other is kept aside.
    static constexpr uint32_t flat_tokens = 4096;
    std::array<double, flat_tokens> m_flat_tokens{};
    std::unordered_map<int32_t, double> m_other_tokens;
    std::vector<std::pair<std::string, double>> m_named;
    uint32_t m_named_count = 0;  // m_named.size()
    std::unordered_map<std::string, int32_t, NameHash, std::equal_to<>> m_named_ids;
    std::set<int32_t> m_tokens_read;
    std::vector<bool> m_named_read;  // by identifier, beside m_named
};

}  // namespace tovrix::host
