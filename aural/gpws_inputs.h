// Input records of the warning computer that other gauges read too.
#pragma once

#include "frame/gauge.h"

// Token 614, radio altitude in metres; the radio altimeter refreshes it too.
extern GAUGE_MODULE_OWN MODULE_VAR radioAltitudeVar;
// Token 74, altitude in feet; refreshed only by the warning computer.
extern GAUGE_MODULE_OWN MODULE_VAR altitudeVar;
