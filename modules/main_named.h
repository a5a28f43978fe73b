// The named panel variables the main module TOVRIX reads, by what they are:
// the one place their names are written. The aircraft's other panel gauges
// set them; the sound link reads them all every frame, in this order, and
// writes each back as a whole number (a trigger cleared once it played).
#pragma once

// clang-format off
inline constexpr char NAMED_SMOKE[]       = "XMLSmoke";     // trigger: the no-smoking sign moved, signs chime
inline constexpr char NAMED_BELTS[]       = "XMLBelts";     // trigger: the seat-belt sign moved, signs chime
inline constexpr char NAMED_ALTCLK[]      = "XMLAltclk";    // level: 1 powers the radio altimeter
inline constexpr char NAMED_BUS[]         = "XMLBus";       // trigger: buses powered
inline constexpr char NAMED_CLICK_1[]     = "XMLClick1";    // trigger: switch click
inline constexpr char NAMED_CLICK_2[]     = "XMLClick2";    // trigger: switch click
inline constexpr char NAMED_CLICK_3[]     = "XMLClick3";    // trigger: push-button click
inline constexpr char NAMED_ROTARY[]      = "XMLRotar";     // trigger: rotary switch click
inline constexpr char NAMED_ROTOR[]       = "XMLRotor";     // trigger: gyros spin up
inline constexpr char NAMED_OVERSPEED[]   = "XMLOvspd";     // level: 1 loops the overspeed clacker
inline constexpr char NAMED_STALL_TEST[]  = "XMLStalltst";  // level: 1 loops the stick shaker
inline constexpr char NAMED_FIRE_WARN[]   = "XMLFirewarn";  // level: 1 loops the fire bell
// clang-format on
