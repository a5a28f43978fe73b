// EPR target knobs: what they publish to the EPR indicators, and one knob
// step as a pure function.
#pragma once

#include <cstdint>

#include "frame/gauge.h"

// The EPR targets of engine 1 and engine 2 in hundredths of EPR, 205 at load,
// kept within 90 to 250 by the knobs.
extern GAUGE_MODULE_OWN uint32_t eprTarget1;
extern GAUGE_MODULE_OWN uint32_t eprTarget2;

// One step of a knob: the target down (up) by one hundredth with its stop at
// 90 (250), the face's angle in degrees back (on) by 3 with wrap-around
// between 0 and 357; at the stop the angle stays.
void epr_knob_step_down(uint32_t& target, uint32_t& angle);
void epr_knob_step_up(uint32_t& target, uint32_t& angle);
