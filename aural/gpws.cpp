// Ground proximity warning computer TOVRIXGPWS.
//
// Reads thirteen simulation inputs and the flags other gauges publish, and
// starts, stops or fires sounds: five looping warning modes, the altitude
// callouts, the configuration and warning sounds (one pre-draw pass), and the
// flap and slat callouts (the readout's value function). Shows only a text
// readout of the radio altitude over a see-through background; takes no clicks.
// Radio-altitude limits are in metres.
#include "aural/gpws.h"
#include "aural/text_field.h"

#include "frame/host_api.h"
#include "frame/standard_routines.h"
#include "modules/each_row.h"
#include "modules/main_gauges.h"
#include "modules/main_tokens.h"
#include "resources/main/bitmap_ids.h"
#include "sound/sound_binding.h"

MODULE_VAR radioAltitudeVar = {.id = TOKEN_RADIO_ALTITUDE};
MODULE_VAR altitudeVar = {.id = TOKEN_ALTITUDE};
MODULE_VAR verticalSpeedVar = {.id = TOKEN_VERTICAL_SPEED_FPS};
MODULE_VAR glidePathVar = {.id = TOKEN_GLIDE_PATH_DEVIATION};
MODULE_VAR configurationVar = {.id = TOKEN_CONFIGURATION};
MODULE_VAR spoilerVar = {.id = TOKEN_SPOILERS};
MODULE_VAR flapVar = {.id = TOKEN_FLAPS};
MODULE_VAR gear334Var = {.id = TOKEN_GEAR_2};
MODULE_VAR gear333Var = {.id = TOKEN_GEAR_1};
MODULE_VAR airspeedVar = {.id = TOKEN_AIRSPEED};
MODULE_VAR condition60Var = {.id = TOKEN_SPOILER_CONDITION_1};
MODULE_VAR condition324Var = {.id = TOKEN_SPOILER_CONDITION_2};
MODULE_VAR parkingBrakeVar = {.id = TOKEN_PARKING_BRAKE};

void loop_while(bool holds, const char* path, const char* id)
{
    if (holds)
        play_sound(path, id, 1);
    else
        stop_sound(id);
}

namespace {

// Refreshed in this order on every pre-update.
MODULE_VAR* const inputs[] = {
    &radioAltitudeVar,
    &verticalSpeedVar,
    &glidePathVar,
    &configurationVar,
    &spoilerVar,
    &flapVar,
    &gear334Var,
    &gear333Var,
    &airspeedVar,
    &condition60Var,
    &condition324Var,
    &parkingBrakeVar,
    &altitudeVar,
};

// Laid out one look-up after another; out of line, as the pre-draw pass is,
// so that the callback's other services pass straight through.
[[gnu::noinline]] void refresh_inputs()
{
    each_row(inputs, [](MODULE_VAR* input) { lookup_var(input); });
}

// Each mode is decided afresh on every pass; any number may sound at once.
void warning_modes()
{
    const double r = radioAltitudeVar.var_value.n;  // m
    const double v = verticalSpeedVar.var_value.n;
    const double glidePath = glidePathVar.var_value.n;
    const double configuration = configurationVar.var_value.n;
    const double airspeed = airspeedVar.var_value.n;  // kt

    loop_while(glidePath < -55 && 20 < r && r < 305 && configuration > 0, "sound\\TOVRIX\\ZV4GLIDE.wav", "actglide");
    loop_while(305 < r && r < 914 && v < -50, "sound\\TOVRIX\\ZV4SINKRT.wav", "actsink");
    loop_while(r < 305 && v < -41, "sound\\TOVRIX\\ZV4WPULLUP.wav", "actpull1");
    loop_while(91 < r && r < 152 && configuration < 10 && airspeed > 250, "sound\\TOVRIX\\ZV4Terrain.wav", "actter1");
    loop_while(r < 91 && configuration < 10 && airspeed > 250, "sound\\TOVRIX\\ZV4TPULLUP.wav", "actpull2");
}

[[gnu::noinline]] void pre_draw_pass()
{
    minimums_callout();
    altitude_alert_tone();
    gear_lock_sounds();
    spoiler_full_sound();
    warning_modes();
    radio_altitude_callouts();
    spoilers_extended_sound();
    parking_brake_sounds();
    warning_loops();
}

// Radio altitude in metres, refreshed by the host for this element.
ELEMENT_STRING gpwsReadout = text_field(gpws_gauge, nullptr, flap_callouts_value, TOKEN_RADIO_ALTITUDE);
ELEMENT_HEADER* gpwsReadoutList[] = {&gpwsReadout.header, nullptr};

// 28 x 28 black, see-through.
ELEMENT_STATIC_IMAGE gpwsBackground = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = IDB_SOUND_CANVAS,
               .position = {0, 0},
               .gauge_header = &gpws_gauge,
               .next_element = gpwsReadoutList,
               .image_flags = 0x83},
};
ELEMENT_HEADER* gpwsElements[] = {&gpwsBackground.header, nullptr};

// No click areas.
MOUSERECT gpwsMouse[] = {
    {MOUSE_RECT_PARENT, {0, 0, 0, 0}, CURSOR_NONE, 0, 0, 0, nullptr},
    {MOUSE_RECT_END_PARENT, {0, 0, 0, 0}, 0, 0, 0, 0, nullptr},
    {MOUSE_RECT_EOL, {0, 0, 0, 0}, 0, 0, 0, 0, nullptr},
};

void GAUGE_CALL gpws_callback(GAUGEHDR*, int32_t service_id, uint32_t)
{
    switch (service_id) {
        case PANEL_SERVICE_PRE_INITIALIZE: sound_bind_on_initialize(); break;
        case PANEL_SERVICE_PRE_UPDATE:
            sound_bind_on_update();
            refresh_inputs();
            break;
        case PANEL_SERVICE_PRE_DRAW: pre_draw_pass(); break;
        case PANEL_SERVICE_PRE_KILL: sound_release_on_kill(); break;
        default: break;
    }
}

}  // namespace

GAUGEHDR gpws_gauge = GAUGE_HEADER("TOVRIXGPWS", gpwsElements, gpwsMouse, gpws_callback);
