// Knob pictures: a needle turned 10 degrees per step, wrapping through a full
// turn (0 to 350 degrees).
#pragma once

#include <cstdint>

inline uint16_t knob_angle_up(uint16_t degrees) { return degrees < 350 ? static_cast<uint16_t>(degrees + 10) : 0; }

inline uint16_t knob_angle_down(uint16_t degrees) { return degrees > 0 ? static_cast<uint16_t>(degrees - 10) : 350; }
