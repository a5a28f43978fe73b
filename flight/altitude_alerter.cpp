// Altitude alerter TOVRIXALTALRT.
//
// The SET ALTITUDE panel: three digit drums and a printed 00 show the
// selected altitude in hundreds of feet (000 to 952, the first drum blank
// below 10000 ft); the ALT lamp lights while the aircraft is 300 to 900 ft
// from it. Two mouse areas over the knob drawn at the lower right step it;
// the separate knob gauge TOVRIXALTALRTKNB steps it too.
// Input: token 74 altitude (ft), through the record the warning computer
// refreshes; without that gauge it stays 0 and the lamp dark.
// Output: selectedAltitude, from which the warning computer sounds the
// altitude-alert tone.
#include "flight/altitude_alerter.h"

#include <cmath>

#include "aural/gpws_inputs.h"
#include "frame/convert.h"
#include "frame/standard_routines.h"
#include "modules/main_gauges.h"
#include "resources/main/bitmap_ids.h"

uint32_t selectedAltitude = 0;

namespace {

constexpr double ten_thousands_scale = 0.0001001;  // 1/10000, enlarged by 1.001
constexpr double thousands_scale = 0.0010001;      // 1/1000, enlarged by 1.0001
constexpr uint32_t small_step = 100;               // ft, left click
constexpr uint32_t large_step = 1000;              // ft, right click
constexpr double band_near = 300;                  // ft from the selected altitude
constexpr double band_far = 900;
constexpr uint32_t alt_lamp = 4;  // element index along the chain
constexpr uint32_t left_right_repeat = MOUSE_LEFTSINGLE | MOUSE_RIGHTSINGLE | MOUSE_REPEAT;

uint8_t tenThousandsDigit = 0;
uint8_t thousandsDigit = 0;
uint8_t hundredsDigit = 0;
int32_t digitsInitialised = 0;  // the first pre-draw sets the digits once

// The first decimal of x.
int32_t first_decimal(double x) { return truncate_to_int32(10 * (x - std::trunc(x))); }

template <const uint8_t& digit>
double GAUGE_CALL drum_value(ELEMENT_MOVING_IMAGE*)
{
    return digit;
}

constexpr MOVING_IMAGE_UPDATE_CALLBACK ten_thousands_drum_value = drum_value<tenThousandsDigit>;
constexpr MOVING_IMAGE_UPDATE_CALLBACK thousands_drum_value = drum_value<thousandsDigit>;
constexpr MOVING_IMAGE_UPDATE_CALLBACK hundreds_drum_value = drum_value<hundredsDigit>;

}  // namespace

int32_t ten_thousands_digit(double altitude) { return truncate_to_int32(altitude * ten_thousands_scale); }

int32_t thousands_digit(double altitude) { return first_decimal(altitude * ten_thousands_scale); }

int32_t hundreds_digit(double altitude) { return first_decimal(altitude * thousands_scale); }

void update_alt_digits()
{
    double altitude = selectedAltitude;
    tenThousandsDigit = static_cast<uint8_t>(ten_thousands_digit(altitude));
    thousandsDigit = static_cast<uint8_t>(thousands_digit(altitude));
    hundredsDigit = static_cast<uint8_t>(hundreds_digit(altitude));
}

uint32_t altitude_step_up(uint32_t altitude, uint32_t step)
{
    return altitude > selected_altitude_top - step ? selected_altitude_top : altitude + step;
}

uint32_t altitude_step_down(uint32_t altitude, uint32_t step) { return altitude < step ? 0 : altitude - step; }

bool altitude_alert_band(uint32_t selected, double altitude)
{
    double target = selected;
    bool below = selected >= band_far && target - band_far < altitude && altitude < target - band_near;
    bool above = target + band_near < altitude && altitude < target + band_far;
    return below || above;
}

int32_t GAUGE_CALL alt_select_down(PIXPOINT*, uint32_t mouse_flags)
{
    if (mouse_flags == MOUSE_LEFTSINGLE)
        selectedAltitude = altitude_step_down(selectedAltitude, small_step);
    else if (mouse_flags == MOUSE_RIGHTSINGLE)
        selectedAltitude = altitude_step_down(selectedAltitude, large_step);
    update_alt_digits();
    return 0;
}

int32_t GAUGE_CALL alt_select_up(PIXPOINT*, uint32_t mouse_flags)
{
    if (mouse_flags == MOUSE_LEFTSINGLE)
        selectedAltitude = altitude_step_up(selectedAltitude, small_step);
    else if (mouse_flags == MOUSE_RIGHTSINGLE)
        selectedAltitude = altitude_step_up(selectedAltitude, large_step);
    update_alt_digits();
    return 0;
}

namespace {

// The child list of element n holds element n + 1.
extern ELEMENT_HEADER* altalrt_children[][2];

// kind, bitmap, position, flags, failure, special, child list, gauge; then
// per axis: source, range bounds (top cell, bottom cell), value function
ELEMENT_STATIC_IMAGE altalrt_panel = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = IDB_ALTALRT_PANEL,
               .position = {0, 0},
               .gauge_header = &altalrt_gauge,
               .next_element = altalrt_children[0],
               .image_flags = 0x83},
};
ELEMENT_MOVING_IMAGE altalrt_ten_thousands_drum = {
    .header = {.element_type = ELEMENT_TYPE_MOVING_IMAGE,
               .resource_id = IDB_ALTALRT_DRUM_FIRST,
               .position = {116, 46},
               .gauge_header = &altalrt_gauge,
               .next_element = altalrt_children[1],
               .image_flags = 0x4083},
    .max_y = 9.0,
    .update_y_cb = ten_thousands_drum_value,
};
// Its bottom bound lies just short of 9.
ELEMENT_MOVING_IMAGE altalrt_thousands_drum = {
    .header = {.element_type = ELEMENT_TYPE_MOVING_IMAGE,
               .resource_id = IDB_ALTALRT_DRUM,
               .position = {134, 46},
               .gauge_header = &altalrt_gauge,
               .next_element = altalrt_children[2],
               .image_flags = 0x4083},
    .max_y = 8.999999,
    .update_y_cb = thousands_drum_value,
};
ELEMENT_MOVING_IMAGE altalrt_hundreds_drum = {
    .header = {.element_type = ELEMENT_TYPE_MOVING_IMAGE,
               .resource_id = IDB_ALTALRT_DRUM,
               .position = {152, 46},
               .gauge_header = &altalrt_gauge,
               .next_element = altalrt_children[3],
               .image_flags = 0x4083},
    .max_y = 9.0,
    .update_y_cb = hundreds_drum_value,
};
ELEMENT_STATIC_IMAGE altalrt_lamp = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = IDB_ALTALRT_LAMP,
               .position = {27, 31},
               .gauge_header = &altalrt_gauge,
               .image_flags = 0x7},
};

ELEMENT_HEADER* altalrt_children[][2] = {
    {&altalrt_ten_thousands_drum.header, nullptr},
    {&altalrt_thousands_drum.header, nullptr},
    {&altalrt_hundreds_drum.header, nullptr},
    {&altalrt_lamp.header, nullptr},
};
ELEMENT_HEADER* altalrt_elements[] = {&altalrt_panel.header, nullptr};

// type, box (x, y, width, height), cursor, help, flags, event, function
MOUSERECT altalrt_mouse[] = {
    {MOUSE_RECT_PARENT, {0, 0, 0, 0}, CURSOR_NONE, 0, 0, 0, nullptr},
    {MOUSE_RECT_CHILD, {141, 59, 43, 55}, CURSOR_DOWNARROW, 0, left_right_repeat, 0, alt_select_down},
    {MOUSE_RECT_CHILD, {184, 59, 43, 55}, CURSOR_UPARROW, 0, left_right_repeat, 0, alt_select_up},
    {MOUSE_RECT_END_PARENT, {0, 0, 0, 0}, CURSOR_NONE, 0, 0, 0, nullptr},
    {MOUSE_RECT_EOL, {0, 0, 0, 0}, CURSOR_NONE, 0, 0, 0, nullptr},
};

}  // namespace

void GAUGE_CALL altalrt_callback(GAUGEHDR*, int32_t service_id, uint32_t)
{
    if (service_id != PANEL_SERVICE_PRE_DRAW) return;

    if (digitsInitialised == 0) {
        update_alt_digits();
        digitsInitialised = 1;
    }

    if (altitude_alert_band(selectedAltitude, altitudeVar.var_value.n))
        clear_nth_element_flags(&altalrt_panel.header, alt_lamp, IMAGE_HIDDEN);
    else
        set_nth_element_flags(&altalrt_panel.header, alt_lamp, IMAGE_HIDDEN);
}

GAUGEHDR altalrt_gauge = GAUGE_HEADER("TOVRIXALTALRT", altalrt_elements, altalrt_mouse, altalrt_callback);
