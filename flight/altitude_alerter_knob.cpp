// Altitude alerter knob TOVRIXALTALRTKNB.
//
// A turning knob that steps the altitude alerter's selected altitude by
// 100 ft: up with the left button, down with the right. The knob picture
// turns 10 degrees per step and stands still when the altitude is at either
// end of its range.
// Output: selectedAltitude (ft) and the alerter's drums.
#include "flight/altitude_alerter.h"
#include "flight/knob_angle.h"
#include "frame/standard_routines.h"
#include "modules/main_gauges.h"
#include "resources/main/bitmap_ids.h"

namespace {

constexpr uint32_t step = 100;  // ft per click
constexpr uint32_t left_right_repeat = MOUSE_LEFTSINGLE | MOUSE_RIGHTSINGLE | MOUSE_REPEAT;

uint16_t altKnobAngle = 0;  // degrees, 0 to 350

}  // namespace

double GAUGE_CALL alt_knob_value(ELEMENT_NEEDLE*) { return altKnobAngle; }

int32_t GAUGE_CALL alt_knob_turn(PIXPOINT*, uint32_t mouse_flags)
{
    if (mouse_flags == MOUSE_LEFTSINGLE) {
        if (selectedAltitude > selected_altitude_top - step) {
            selectedAltitude = selected_altitude_top;
        } else {
            selectedAltitude += step;
            altKnobAngle = knob_angle_up(altKnobAngle);
        }
    } else if (mouse_flags == MOUSE_RIGHTSINGLE) {
        if (selectedAltitude < step) {
            selectedAltitude = 0;
        } else {
            selectedAltitude -= step;
            altKnobAngle = knob_angle_down(altKnobAngle);
        }
    }
    update_alt_digits();
    return 0;
}

namespace {

// kind, bitmap, position, flags, failure, special, child list, gauge
ELEMENT_NEEDLE altknob_needle = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = IDB_ALTALRT_KNOB,
               .position = {18, 18},
               .ofs = {18, 18},
               .gauge_header = &altalrt_knob_gauge,
               .image_flags = 0x83},
    .update_cb = alt_knob_value,
};
ELEMENT_HEADER* altknob_needle_list[] = {&altknob_needle.header, nullptr};

ELEMENT_STATIC_IMAGE altknob_base = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = IDB_ALTALRT_KNOB_CANVAS,
               .position = {0, 0},
               .gauge_header = &altalrt_knob_gauge,
               .next_element = altknob_needle_list,
               .image_flags = 0x83},
};
ELEMENT_HEADER* altknob_elements[] = {&altknob_base.header, nullptr};

// type, box (x, y, width, height), cursor, help, flags, event, function
MOUSERECT altknob_mouse[] = {
    {MOUSE_RECT_PARENT, {0, 0, 0, 0}, CURSOR_NONE, 0, 0, 0, nullptr},
    {MOUSE_RECT_CHILD, {0, 0, 36, 36}, CURSOR_UPARROW, 0, left_right_repeat, 0, alt_knob_turn},
    {MOUSE_RECT_END_PARENT, {0, 0, 0, 0}, CURSOR_NONE, 0, 0, 0, nullptr},
    {MOUSE_RECT_EOL, {0, 0, 0, 0}, CURSOR_NONE, 0, 0, 0, nullptr},
};

}  // namespace

void GAUGE_CALL altknob_callback(GAUGEHDR*, int32_t, uint32_t) {}

GAUGEHDR altalrt_knob_gauge = GAUGE_HEADER("TOVRIXALTALRTKNB", altknob_elements, altknob_mouse, altknob_callback);
