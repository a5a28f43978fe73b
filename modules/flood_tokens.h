// The simulation tokens the panel-flood module TOVRIX_PNLFLD reads, by what
// they are: the one place their numbers are written.
#pragma once

#include <cstdint>

enum : int32_t {
    TOKEN_FLOOD_LIGHTS = 10,            // on/off (on when exactly 1): the flood lighting
    TOKEN_PANEL_LIGHT_CONDITION = 769,  // on/off (on when exactly 1): gates flood and overhead lighting alike
};
