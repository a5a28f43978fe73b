// Vertical speed indicator: the needle value as a pure function.
#pragma once

#include "frame/gauge.h"

// Token 65 (m/s * 256) to ft/min, limited to the dial's +-6000.
double vsi_fpm(double token65);

double GAUGE_CALL vsi_needle_value(ELEMENT_NEEDLE* needle);
void GAUGE_CALL vsi_callback(GAUGEHDR* gauge, int32_t service_id, uint32_t extra_data);
