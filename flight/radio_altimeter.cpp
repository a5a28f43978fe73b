// Radio altimeter TOVRIXRADALT.
//
// A pointer shows the height above the ground on a dial reading 0 to 500 ft
// on a wide scale and 500 to 2500 ft on a compressed one; a cover masks the
// sector between the 2500 mark and zero. The SET knob sets the decision
// height, shown by a marker on the same scale; the DH lamp lights within
// 10 ft of it, and the red warning flag shows while "XMLAltclk" is 0.
// Inputs: token 614 radio altitude (m), through the record shared with the
// warning computer; altclkValue from the cockpit sound link.
// Output: minimumsFlag, from which the warning computer calls minimums.
#include "flight/radio_altimeter.h"

#include "aural/comlnk.h"
#include "aural/gpws_inputs.h"
#include "flight/knob_angle.h"
#include "frame/host_api.h"
#include "frame/standard_routines.h"
#include "modules/main_gauges.h"
#include "resources/main/bitmap_ids.h"

int32_t minimumsFlag = 0;

namespace {

constexpr double feet_per_metre = 3.28084;
constexpr double pointer_top_ft = 3000.0;
constexpr uint32_t decision_height_top = 2500;  // ft; at the top the flag is left as it is
constexpr uint32_t minimums_window = 10;        // ft either side of the decision height
constexpr uint32_t dh_lamp = 5;                 // element indices along the chain
constexpr uint32_t warning_flag = 6;
constexpr uint32_t left_click_repeat = MOUSE_LEFTSINGLE | MOUSE_REPEAT;

// value ft, dial pixel the needle aims at: each value lies 6 ft above its
// mark, so 6 ft of radio height reads zero; every needle has its own copy
template <int needle>
NONLINEARITY height_table[] = {
    {{133, 28}, 6, 0},
    {{190, 49}, 106, 0},
    {{224, 99}, 206, 0},
    {{224, 159}, 306, 0},
    {{186, 205}, 406, 0},
    {{130, 223}, 506, 0},
    {{111, 221}, 606, 0},
    {{92, 215}, 706, 0},
    {{76, 205}, 806, 0},
    {{60, 193}, 906, 0},
    {{48, 179}, 1006, 0},
    {{32, 128}, 1506, 0},
    {{40, 86}, 2006, 0},
    {{65, 55}, 2506, 0},
};
constexpr int32_t height_points = sizeof height_table<0> / sizeof height_table<0>[0];

uint32_t decisionHeight = 0;     // ft, 0 to 2500
uint16_t dhKnobAngle = 0;        // degrees, 0 to 350
double radioAltitudeFeet = 0.0;  // ft, as of the last pre-draw

}  // namespace

double GAUGE_CALL radio_altitude_value(ELEMENT_NEEDLE*)
{
    if (radioAltitudeFeet > pointer_top_ft) return pointer_top_ft;
    if (radioAltitudeFeet < 0) return 0;
    return radioAltitudeFeet;  // NaN passes both tests unchanged
}

double GAUGE_CALL dh_marker_value(ELEMENT_NEEDLE*) { return decisionHeight; }

double GAUGE_CALL dh_knob_value(ELEMENT_NEEDLE*) { return dhKnobAngle; }

// The setting stops at both ends, and so does the knob.
int32_t GAUGE_CALL dh_down(PIXPOINT*, uint32_t)
{
    if (decisionHeight == 0) return 0;
    --decisionHeight;
    dhKnobAngle = knob_angle_down(dhKnobAngle);
    return 0;
}

int32_t GAUGE_CALL dh_up(PIXPOINT*, uint32_t)
{
    if (decisionHeight >= decision_height_top) {
        decisionHeight = decision_height_top;
        return 0;
    }
    ++decisionHeight;
    dhKnobAngle = knob_angle_up(dhKnobAngle);
    return 0;
}

namespace {

// The child list of element n holds element n + 1.
extern ELEMENT_HEADER* radalt_children[][2];

// kind, bitmap, position, flags, failure, special, child list, gauge
ELEMENT_STATIC_IMAGE radalt_dial = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = IDB_RADALT_DIAL,
               .position = {0, 0},
               .gauge_header = &radalt_gauge,
               .next_element = radalt_children[0],
               .image_flags = 0x4083},
};
ELEMENT_NEEDLE radalt_dh_marker = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = IDB_RADALT_DH_MARKER,
               .position = {131, 128},
               .ofs = {0, 9},
               .gauge_header = &radalt_gauge,
               .next_element = radalt_children[1],
               .image_flags = 0x4083},
    .nonlinearity_table = height_table<1>,
    .nonlinearity_table_size = height_points,
    .update_cb = dh_marker_value,
};
ELEMENT_NEEDLE radalt_pointer = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = IDB_RADALT_POINTER,
               .position = {131, 128},
               .ofs = {13, 16},
               .gauge_header = &radalt_gauge,
               .next_element = radalt_children[2],
               .image_flags = 0x4083},
    .nonlinearity_table = height_table<2>,
    .nonlinearity_table_size = height_points,
    .update_cb = radio_altitude_value,
};
ELEMENT_NEEDLE radalt_set_knob = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = IDB_RADALT_SET_KNOB,
               .position = {223, 225},
               .ofs = {21, 21},
               .gauge_header = &radalt_gauge,
               .next_element = radalt_children[3],
               .image_flags = 0x4083},
    .update_cb = dh_knob_value,
};
ELEMENT_STATIC_IMAGE radalt_cover = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = IDB_RADALT_COVER,
               .position = {0, 0},
               .gauge_header = &radalt_gauge,
               .next_element = radalt_children[4],
               .image_flags = 0x3},
};
ELEMENT_STATIC_IMAGE radalt_dh_lamp = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = IDB_RADALT_DH_LAMP,
               .position = {18, 19},
               .gauge_header = &radalt_gauge,
               .next_element = radalt_children[5],
               .image_flags = 0x7},
};
ELEMENT_STATIC_IMAGE radalt_warning_flag = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = IDB_RADALT_FLAG,
               .position = {185, 47},
               .gauge_header = &radalt_gauge,
               .image_flags = 0x4003},
};

ELEMENT_HEADER* radalt_children[][2] = {
    {&radalt_dh_marker.header, nullptr},
    {&radalt_pointer.header, nullptr},
    {&radalt_set_knob.header, nullptr},
    {&radalt_cover.header, nullptr},
    {&radalt_dh_lamp.header, nullptr},
    {&radalt_warning_flag.header, nullptr},
};
ELEMENT_HEADER* radalt_elements[] = {&radalt_dial.header, nullptr};

// type, box (x, y, width, height), cursor, help, flags, event, function
MOUSERECT radalt_mouse[] = {
    {MOUSE_RECT_PARENT, {0, 0, 0, 0}, CURSOR_NONE, 0, 0, 0, nullptr},
    {MOUSE_RECT_CHILD, {186, 191, 36, 67}, CURSOR_DOWNARROW, 0, left_click_repeat, 0, dh_down},
    {MOUSE_RECT_CHILD, {222, 191, 36, 67}, CURSOR_UPARROW, 0, left_click_repeat, 0, dh_up},
    {MOUSE_RECT_END_PARENT, {0, 0, 0, 0}, CURSOR_NONE, 0, 0, 0, nullptr},
    {MOUSE_RECT_EOL, {0, 0, 0, 0}, CURSOR_NONE, 0, 0, 0, nullptr},
};

void show_element(uint32_t index, bool shown)
{
    if (shown)
        clear_nth_element_flags(&radalt_dial.header, index, IMAGE_HIDDEN);
    else
        set_nth_element_flags(&radalt_dial.header, index, IMAGE_HIDDEN);
}

}  // namespace

void GAUGE_CALL radalt_callback(GAUGEHDR*, int32_t service_id, uint32_t)
{
    if (service_id != PANEL_SERVICE_PRE_DRAW) return;

    lookup_var(&radioAltitudeVar);
    radioAltitudeFeet = radioAltitudeVar.var_value.n * feet_per_metre;

    // A setting below 10 ft never calls minimums; at the top of the range the
    // flag keeps what it had.
    if (decisionHeight < decision_height_top) {
        double dh = decisionHeight;
        bool near = decisionHeight >= minimums_window && dh - minimums_window < radioAltitudeFeet &&
                    radioAltitudeFeet < dh + minimums_window;
        minimumsFlag = near ? 1 : 0;
    }

    show_element(warning_flag, altclkValue == 0);
    show_element(dh_lamp, minimumsFlag == 1);
}

GAUGEHDR radalt_gauge = GAUGE_HEADER("TOVRIXRADALT", radalt_elements, radalt_mouse, radalt_callback);
