// The simulation tokens the main module TOVRIX reads, by what they are, each
// in the unit the simulation delivers it. The one place a token number is
// written: the gauges declare their module variables with these, and the
// flight generator writes scenarios with them.
#pragma once

#include <cstdint>

enum : int32_t {
    TOKEN_GLIDE_PATH_DEVIATION = 41,  // below the glide path negative; the warning side is below -55
    TOKEN_SPOILER_CONDITION_1 = 60,   // on/off (exactly 1 when on), one of the spoilers-extended call's two
    TOKEN_AIRSPEED = 61,              // indicated airspeed, knots
    TOKEN_VERTICAL_SPEED = 65,        // metres per second times 256, climb positive
    TOKEN_ALTITUDE_METRES = 73,       // altitude, metres (turns the Mach ring)
    TOKEN_ALTITUDE = 74,              // altitude, feet
    TOKEN_SELECTED_AIRSPEED = 116,    // knots; key event 66037 sets it
    TOKEN_EPR_INPUT_1 = 128,          // engine 1's second EPR input
    TOKEN_EPR_INPUT_2 = 163,          // engine 2's second EPR input
    TOKEN_PARKING_BRAKE = 323,        // 0 released, 32767 fully set
    TOKEN_SPOILER_CONDITION_2 = 324,  // on/off (exactly 1 when on), the other of the two
    TOKEN_SPOILERS = 327,             // 0 stowed, above 16382 fully extended
    TOKEN_CONFIGURATION = 331,        // above 0 arms the glide-path warning, below 10 the terrain warnings
    TOKEN_GEAR_1 = 333,               // 0 up and locked, above 16382 down and locked
    TOKEN_GEAR_2 = 334,               // likewise, the other gear
    TOKEN_VERTICAL_SPEED_FPS = 556,   // feet per second, negative while descending
    TOKEN_RADIO_ALTITUDE = 614,       // metres above the ground
    TOKEN_ENGINE_1_N1 = 624,          // percent
    TOKEN_ENGINE_1_N2 = 625,          // percent
    TOKEN_ENGINE_2_N1 = 643,          // percent
    TOKEN_ENGINE_2_N2 = 644,          // percent
    TOKEN_FLAPS = 907,                // flap and slat position: 0 up, 1 slats, then 5, 15, 25, 40, 50
};
