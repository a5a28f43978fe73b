// What the cockpit sound link publishes to other gauges of the module.
#pragma once

#include <cstdint>

#include "frame/gauge.h"

// Level flags for the warning computer: 1 while the matching named variable
// ("XMLOvspd", "XMLStalltst", "XMLFirewarn") reads 1, else 0.
extern GAUGE_MODULE_OWN int32_t overspeedSoundOn;
extern GAUGE_MODULE_OWN int32_t stallSoundOn;
extern GAUGE_MODULE_OWN int32_t fireSoundOn;

// The kept value of "XMLAltclk", read by the radio altimeter.
extern GAUGE_MODULE_OWN const int32_t& altclkValue;
