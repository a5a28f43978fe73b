// What the altitude alerter publishes to other gauges of the module.
#pragma once

#include <cstdint>

// The selected altitude in feet, 0 to 95200 in steps of 100.
extern uint32_t selectedAltitude;
