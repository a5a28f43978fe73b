#pragma once

#include <cstdint>
#include <string>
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

    double token(int32_t id) const;
    void set_token(int32_t id, double value);

    // Registering or checking an existing name gives its identifier.
    int32_t register_named(const std::string& name);
    // -1 for a name nobody registered.
    int32_t check_named(const std::string& name) const;
    double named_value(int32_t id) const;
    void set_named_value(int32_t id, double value);
    // Creates the variable if it does not exist.
    void set_named(const std::string& name, double value);

    // What the simulation does with a key event.
    void apply_key_event(uint32_t id, uint32_t value);

    const std::vector<std::pair<std::string, double>>& named_variables() const { return m_named; }

private:
    std::unordered_map<int32_t, double> m_tokens;
    std::vector<std::pair<std::string, double>> m_named;
    std::unordered_map<std::string, int32_t> m_named_ids;
};

}  // namespace tovrix::host
