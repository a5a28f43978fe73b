// Signs panel TOVRIXSGN.
//
// Two two-position sign switches laid over the panel artwork. A click on a
// switch that is off turns it on and sounds the signs chime once; a click on
// a switch that is on turns it off in silence. Each switch shows its
// position with a two-state icon (4368 off, 4369 on). The positions are used
// by nothing else.
#include "frame/standard_routines.h"
#include "modules/main_gauges.h"
#include "resources/main/bitmap_ids.h"
#include "sound/sound_binding.h"

namespace {

struct SignSwitch {
    int32_t position;   // 0 off, 1 on
    char chimeOnce[1];  // the switch's one-shot identifier
};

SignSwitch leftSwitch = {0, {}};
SignSwitch rightSwitch = {0, {}};

template <SignSwitch& sign>
double GAUGE_CALL switch_position_value(ELEMENT_ICON*)
{
    return static_cast<double>(sign.position);
}

template <SignSwitch& sign>
int32_t GAUGE_CALL switch_click(PIXPOINT*, uint32_t)
{
    if (sign.position == 0) {
        sign.position = 1;
        play_sound("sound\\TOVRIX\\ZV4Signs.wav", sign.chimeOnce, 0);
    } else if (sign.position == 1) {
        sign.position = 0;
    }
    return 0;
}

// Element chain, declared from its end: 1 background, 2 left switch, 3 right switch.
ELEMENT_ICON rightSwitchIcon = {
    .header = {.element_type = ELEMENT_TYPE_ICON,
               .resource_id = IDB_SIGNS_SWITCH_OFF,
               .position = {76, 3},
               .gauge_header = &signs_gauge,
               .image_flags = 0x83},
    .switch_type = 3,
    .num_icons = 2,
    .update_cb = switch_position_value<rightSwitch>,
};
ELEMENT_HEADER* rightSwitchList[] = {&rightSwitchIcon.header, nullptr};

ELEMENT_ICON leftSwitchIcon = {
    .header = {.element_type = ELEMENT_TYPE_ICON,
               .resource_id = IDB_SIGNS_SWITCH_OFF,
               .position = {1, 3},
               .gauge_header = &signs_gauge,
               .next_element = rightSwitchList,
               .image_flags = 0x83},
    .switch_type = 3,
    .num_icons = 2,
    .update_cb = switch_position_value<leftSwitch>,
};
ELEMENT_HEADER* leftSwitchList[] = {&leftSwitchIcon.header, nullptr};

// 96 x 51 black, see-through.
ELEMENT_STATIC_IMAGE signsBackground = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = IDB_SIGNS_CANVAS,
               .position = {0, 0},
               .gauge_header = &signs_gauge,
               .next_element = leftSwitchList,
               .image_flags = 0x83},
};
ELEMENT_HEADER* signsElements[] = {&signsBackground.header, nullptr};

// box x, y, width, height
MOUSERECT signsMouse[] = {
    {MOUSE_RECT_PARENT, {0, 0, 0, 0}, CURSOR_NONE, 0, 0, 0, nullptr},
    {MOUSE_RECT_CHILD, {0, 0, 32, 51}, CURSOR_HAND, 0, MOUSE_LEFTSINGLE, 0, switch_click<leftSwitch>},
    {MOUSE_RECT_CHILD, {64, 0, 32, 51}, CURSOR_HAND, 0, MOUSE_LEFTSINGLE, 0, switch_click<rightSwitch>},
    {MOUSE_RECT_END_PARENT, {0, 0, 0, 0}, 0, 0, 0, 0, nullptr},
    {MOUSE_RECT_EOL, {0, 0, 0, 0}, 0, 0, 0, 0, nullptr},
};

void GAUGE_CALL signs_callback(GAUGEHDR*, int32_t service_id, uint32_t)
{
    switch (service_id) {
        case PANEL_SERVICE_PRE_INITIALIZE: sound_bind_on_initialize(); break;
        case PANEL_SERVICE_PRE_UPDATE: sound_bind_on_update(); break;
        case PANEL_SERVICE_PRE_KILL: sound_release_on_kill(); break;
        default: break;
    }
}

}  // namespace

GAUGEHDR signs_gauge = GAUGE_HEADER("TOVRIXSGN", signsElements, signsMouse, signs_callback);
