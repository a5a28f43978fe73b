// The warning computer's parts, one file each: the gauge and its warning modes
// (gpws.cpp), the altitude callouts (gpws_callouts.cpp), the configuration and
// warning sounds (gpws_config_sounds.cpp), and the flap and slat callouts with
// the radio-altitude readout (gpws_flap_callouts.cpp).
#pragma once

#include "aural/gpws_inputs.h"
#include "frame/gauge.h"

// Input records beside the two shared ones, refreshed on every pre-update.
extern GAUGE_MODULE_OWN MODULE_VAR verticalSpeedVar;  // 556, negative while descending
extern GAUGE_MODULE_OWN MODULE_VAR glidePathVar;      // 41, warning side below -55
extern GAUGE_MODULE_OWN MODULE_VAR configurationVar;  // 331
extern GAUGE_MODULE_OWN MODULE_VAR spoilerVar;        // 327, above 16382 fully extended
extern GAUGE_MODULE_OWN MODULE_VAR flapVar;           // 907, 0 up, 1 slats, then 5 ... 50
extern GAUGE_MODULE_OWN MODULE_VAR gear334Var;        // 334, 0 up and locked, above 16382 down and locked
extern GAUGE_MODULE_OWN MODULE_VAR gear333Var;        // 333, likewise
extern GAUGE_MODULE_OWN MODULE_VAR airspeedVar;       // 61, knots
extern GAUGE_MODULE_OWN MODULE_VAR condition60Var;    // 60, on when exactly 1
extern GAUGE_MODULE_OWN MODULE_VAR condition324Var;   // 324, on when exactly 1
extern GAUGE_MODULE_OWN MODULE_VAR parkingBrakeVar;   // 323, 0 released to 32767 set

// A looping sound that follows its condition: requested on every pass while
// the condition holds, stopped on every pass while it does not.
void loop_while(bool holds, const char* path, const char* id);

// Steps of the pre-draw pass.
void minimums_callout();         // 1
void altitude_alert_tone();      // 2
void gear_lock_sounds();         // 3
void spoiler_full_sound();       // 4
void radio_altitude_callouts();  // 6
void spoilers_extended_sound();  // 7
void parking_brake_sounds();     // 8
void warning_loops();            // 9

// The string element's value function: flap and slat callouts, then the
// radio-altitude readout.
double GAUGE_CALL flap_callouts_value(ELEMENT_STRING* readout);

// The readout text: radio altitude in metres through a 32-bit float, two
// decimals, bounded by the buffer.
void format_radio_altitude(char* text, size_t size, double metres);
