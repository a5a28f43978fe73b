// What the altitude alerter publishes to other gauges of the module, the
// digit arithmetic behind its drums, and its value, mouse and callback
// functions (the knob gauge's among them).
#pragma once

#include <cstdint>

#include "frame/gauge.h"

// The selected altitude in feet, 0 to 95200 in steps of 100.
extern GAUGE_MODULE_OWN uint32_t selectedAltitude;
inline constexpr uint32_t selected_altitude_top = 95200;

// The ten-thousands, thousands and hundreds digits of an altitude in feet.
// The scale factors are enlarged a little (by 1.001 and 1.0001) so that
// truncating the products never falls just below a whole digit.
int32_t ten_thousands_digit(double altitude);
int32_t thousands_digit(double altitude);
int32_t hundreds_digit(double altitude);

// Sets the drums' digits from selectedAltitude; every change of it runs this.
void update_alt_digits();

// One step of the selected altitude, stopping at 0 and at 95200.
uint32_t altitude_step_up(uint32_t altitude, uint32_t step);
uint32_t altitude_step_down(uint32_t altitude, uint32_t step);

// True while the altitude lies between 300 and 900 ft (both exclusive) from
// the selected one, below it (only for a selection of 900 ft or more) or
// above it.
bool altitude_alert_band(uint32_t selected, double altitude);

double GAUGE_CALL alt_knob_value(ELEMENT_NEEDLE* knob);

// Left click 100 ft, right click 1000 ft (the knob 100 ft either way);
// flags other than exactly one of the two make no step.
int32_t GAUGE_CALL alt_select_down(PIXPOINT* point, uint32_t mouse_flags);
int32_t GAUGE_CALL alt_select_up(PIXPOINT* point, uint32_t mouse_flags);
int32_t GAUGE_CALL alt_knob_turn(PIXPOINT* point, uint32_t mouse_flags);

void GAUGE_CALL altalrt_callback(GAUGEHDR* gauge, int32_t service_id, uint32_t extra_data);
void GAUGE_CALL altknob_callback(GAUGEHDR* gauge, int32_t service_id, uint32_t extra_data);
