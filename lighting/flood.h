// Panel flood overlays: the show/hide test as a pure function.
#pragma once

#include "frame/gauge.h"

// True while token 10 and token 769 are both exactly 1 (NaN is never 1).
bool flood_lights_on(double token10, double token769);

double GAUGE_CALL flood_overlay_value(ELEMENT_ICON* icon);
void GAUGE_CALL flood_callback(GAUGEHDR* gauge, int32_t service_id, uint32_t extra_data);
