// What the bench's inputs panel offers: every token the placed gauges read,
// with its group, unit, range and the pilot's unit where the gauges want
// another, and the named variables the gauges registered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/panel.h"
#include "sim/sim.h"

namespace tovrix::app {

struct TokenInput {
    int32_t token;
    const char* group;  // "Heights and speeds", "Engines", ...
    const char* name;
    const char* unit;  // as the gauges read it
    double min, max, step;
    // The pilot's unit, where it differs: pilot = token * factor.
    const char* pilot_unit = nullptr;
    double factor = 1.0;
};

// The known tokens, in the order the panel lists them.
const std::vector<TokenInput>& token_inputs();

// The tokens the placed gauges read: their elements' own tokens, and those
// their callbacks look up (known from the gauges' descriptions), each with
// the gauges that read it. Tokens this table does not know come last, in a
// group of their own.
nlohmann::json inputs_json(const tovrix::host::Panel& panel);

// What the named variables the gauges register mean, as the gauges' notes
// describe them: name, group ("Cockpit switches"), what, unit. A variable
// this table does not know is shown in the group "XML variables".
nlohmann::json named_inputs_json();

}  // namespace tovrix::app
