// EPR target knobs TOVRIX_EPRKNB1 and TOVRIX_EPRKNB2.
//
// One design for the two: a round knob face turned about its centre. A left
// click on the left half lowers the engine's EPR target by one hundredth, on
// the right half raises it; holding the button repeats. Output: the target
// (hundredths of EPR, 90 to 250), shown by the target pointer of the engine's
// EPR indicator. State, per knob: the face's angle in degrees, which only
// shows that the knob turns.
#include "engine/epr_knob.h"

#include "frame/standard_routines.h"
#include "modules/main_gauges.h"
#include "resources/main/bitmap_ids.h"

uint32_t eprTarget1 = 205;
uint32_t eprTarget2 = 205;

namespace {

uint32_t eprKnobAngle1 = 69;
uint32_t eprKnobAngle2 = 69;

constexpr uint32_t target_min = 90;  // hundredths of EPR
constexpr uint32_t target_max = 250;
constexpr uint32_t angle_step = 3;  // degrees per step: 120 positions a turn
constexpr uint32_t angle_last = 357;
constexpr uint32_t left_click_repeat = MOUSE_LEFTSINGLE | MOUSE_REPEAT;

}  // namespace

void epr_knob_step_down(uint32_t& target, uint32_t& angle)
{
    if (target <= target_min) {
        target = target_min;
        return;
    }
    --target;
    angle = angle > 0 ? angle - angle_step : angle_last;
}

void epr_knob_step_up(uint32_t& target, uint32_t& angle)
{
    if (target >= target_max) {
        target = target_max;
        return;
    }
    ++target;
    angle = angle < angle_last ? angle + angle_step : 0;
}

namespace {

template <uint32_t& angle>
double GAUGE_CALL epr_knob_angle_value(ELEMENT_NEEDLE*)
{
    return angle;
}

template <uint32_t& target, uint32_t& angle>
int32_t GAUGE_CALL epr_knob_decrement(PIXPOINT*, uint32_t)
{
    epr_knob_step_down(target, angle);
    return 0;
}

template <uint32_t& target, uint32_t& angle>
int32_t GAUGE_CALL epr_knob_increment(PIXPOINT*, uint32_t)
{
    epr_knob_step_up(target, angle);
    return 0;
}

// Elements and click areas of one knob: its target and its angle.
// No table: the value is the face's turn in degrees.
template <GAUGEHDR& gauge, uint32_t& target, uint32_t& angle>
ELEMENT_NEEDLE epr_knob_face = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = IDB_EPR_KNOB,
               .position = {21, 21},
               .ofs = {21, 21},
               .gauge_header = &gauge,
               .image_flags = 0x4083},
    .update_cb = epr_knob_angle_value<angle>,
};
template <GAUGEHDR& gauge, uint32_t& target, uint32_t& angle>
ELEMENT_HEADER* epr_knob_face_list[] = {&epr_knob_face<gauge, target, angle>.header, nullptr};

// All black and transparent: only the knob's canvas.
template <GAUGEHDR& gauge, uint32_t& target, uint32_t& angle>
ELEMENT_STATIC_IMAGE epr_knob_canvas = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = IDB_EPR_KNOB_CANVAS,
               .position = {0, 0},
               .gauge_header = &gauge,
               .next_element = epr_knob_face_list<gauge, target, angle>,
               .image_flags = 0x83},
};
template <GAUGEHDR& gauge, uint32_t& target, uint32_t& angle>
ELEMENT_HEADER* epr_knob_elements[] = {&epr_knob_canvas<gauge, target, angle>.header, nullptr};

// Column 20, the knob's centre line, belongs to neither half.
template <uint32_t& target, uint32_t& angle>
MOUSERECT epr_knob_mouse[] = {
    {MOUSE_RECT_PARENT, {0, 0, 0, 0}, CURSOR_NONE, 0, 0, 0, nullptr},
    {MOUSE_RECT_CHILD, {0, 0, 20, 41}, CURSOR_DOWNARROW, 0, left_click_repeat, 0, epr_knob_decrement<target, angle>},
    {MOUSE_RECT_CHILD, {21, 0, 20, 41}, CURSOR_UPARROW, 0, left_click_repeat, 0, epr_knob_increment<target, angle>},
    {MOUSE_RECT_END_PARENT, {0, 0, 0, 0}, 0, 0, 0, 0, nullptr},
    {MOUSE_RECT_EOL, {0, 0, 0, 0}, 0, 0, 0, 0, nullptr},
};

void GAUGE_CALL epr_knob_callback(GAUGEHDR*, int32_t, uint32_t) {}

}  // namespace

// gauge, target written, knob angle
// clang-format off
GAUGEHDR epr_knob1_gauge = GAUGE_HEADER("TOVRIX_EPRKNB1", (epr_knob_elements<epr_knob1_gauge, eprTarget1, eprKnobAngle1>), (epr_knob_mouse<eprTarget1, eprKnobAngle1>), epr_knob_callback);
GAUGEHDR epr_knob2_gauge = GAUGE_HEADER("TOVRIX_EPRKNB2", (epr_knob_elements<epr_knob2_gauge, eprTarget2, eprKnobAngle2>), (epr_knob_mouse<eprTarget2, eprKnobAngle2>), epr_knob_callback);
// clang-format on
