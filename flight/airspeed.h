// Airspeed indicator: its value, mouse and callback functions, and the pure
// conversions behind them.
#pragma once

#include <cstdint>

#include "frame/gauge.h"

// Token 73 (m) to feet, limited to the Mach ring's 0 to 40000 ft.
double mach_ring_feet(double token73);
// Knots limited to the dial's 0 to 400.
double dial_knots(double knots);
// The selected speed the knob starts from, given token 116 (kt): exactly 400
// stands for 0 (the step after it is 1); otherwise the whole knots.
uint32_t speed_select_seed(double token116);

double GAUGE_CALL mach_ring_value(ELEMENT_NEEDLE* needle);
double GAUGE_CALL speed_select_marker_value(ELEMENT_NEEDLE* needle);
double GAUGE_CALL airspeed_pointer_value(ELEMENT_NEEDLE* needle);

int32_t GAUGE_CALL speed_select_down(PIXPOINT* point, uint32_t mouse_flags);
int32_t GAUGE_CALL speed_select_up(PIXPOINT* point, uint32_t mouse_flags);

void GAUGE_CALL aspd_callback(GAUGEHDR* gauge, int32_t service_id, uint32_t extra_data);
