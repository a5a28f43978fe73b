// What the radio altimeter publishes to other gauges of the module, and its
// value, mouse and callback functions.
#pragma once

#include <cstdint>

#include "frame/gauge.h"

// 1 while the radio height lies within 10 ft of the decision height.
extern GAUGE_MODULE_OWN int32_t minimumsFlag;

double GAUGE_CALL radio_altitude_value(ELEMENT_NEEDLE* needle);
double GAUGE_CALL dh_marker_value(ELEMENT_NEEDLE* needle);
double GAUGE_CALL dh_knob_value(ELEMENT_NEEDLE* needle);

int32_t GAUGE_CALL dh_down(PIXPOINT* point, uint32_t mouse_flags);
int32_t GAUGE_CALL dh_up(PIXPOINT* point, uint32_t mouse_flags);

void GAUGE_CALL radalt_callback(GAUGEHDR* gauge, int32_t service_id, uint32_t extra_data);
