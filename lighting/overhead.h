// Overhead panel lighting: the legends test as a pure function.
#pragma once

#include "frame/gauge.h"

// True while the overhead lights switch (whole part of XMLOVHDLTS) is 1 and
// token 769 is exactly 1 (NaN is never 1).
bool overhead_legends_lit(int32_t lights_switch, double token769);

void GAUGE_CALL ovhd_callback(GAUGEHDR* gauge, int32_t service_id, uint32_t extra_data);
