// What the radio altimeter publishes to other gauges of the module.
#pragma once

#include <cstdint>

// 1 while the radio height lies within 10 ft of the decision height.
extern int32_t minimumsFlag;
