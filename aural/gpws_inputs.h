// Input records of the warning computer that other gauges read too.
#pragma once

#include "frame/gauge.h"

// Token 614, radio altitude in metres; the radio altimeter refreshes it too.
extern MODULE_VAR radioAltitudeVar;
// Token 74, altitude in feet; refreshed only by the warning computer.
extern MODULE_VAR altitudeVar;
