// Airspeed indicator TOVRIXASPD.
//
// A pointer shows the airspeed on a dial graduated 0 to 400 kt, clockwise
// from twelve o'clock. Behind a window in the dial face a Mach ring turns with
// altitude. The speed-select marker shows the simulation's selected airspeed,
// which the knob at the lower right sets through key event 66037; three
// reference speed markers are set by mouse and kept only here.
// Inputs: token 61 airspeed (kt), token 73 altitude (m), token 116 selected
// airspeed (kt). Output: key event 66037 with the new selected speed (kt).
#include "flight/airspeed.h"

#include "frame/convert.h"
#include "frame/host_api.h"
#include "frame/standard_routines.h"
#include "modules/main_gauges.h"
#include "modules/main_tokens.h"
#include "resources/main/bitmap_ids.h"

namespace {

constexpr double feet_per_metre = 3.28084;
constexpr double ring_top_ft = 40000.0;
constexpr double dial_top_kt = 400.0;
constexpr uint32_t speed_select_top = 400;      // kt; 0 stands for this too
constexpr uint32_t key_speed_select = 0x101F5;  // 66037: sets the selected airspeed
constexpr uint32_t left_click_repeat = MOUSE_LEFTSINGLE | MOUSE_REPEAT;

// value kt, dial pixel the needle aims at; every needle has its own copy
template <int needle>
NONLINEARITY speed_table[] = {
    {{118, 25}, 0, 0},
    {{149, 34}, 60, 0},
    {{184, 63}, 100, 0},
    {{197, 92}, 120, 0},
    {{200, 110}, 130, 0},
    {{199, 128}, 140, 0},
    {{195, 147}, 150, 0},
    {{186, 164}, 160, 0},
    {{157, 192}, 180, 0},
    {{118, 204}, 200, 0},
    {{75, 195}, 225, 0},
    {{44, 170}, 250, 0},
    {{26, 103}, 300, 0},
    {{57, 48}, 350, 0},
    {{102, 29}, 400, 0},
};
constexpr int32_t speed_points = sizeof speed_table<0> / sizeof speed_table<0>[0];

// value ft, dial pixel the ring's three o'clock direction aims at; declared
// from the top of the ring down
NONLINEARITY altitude_table[] = {
    {{172, 50}, 40000, 0},
    {{187, 66}, 37500, 0},
    {{199, 89}, 35000, 0},
    {{203, 114}, 32500, 0},
    {{202, 134}, 30000, 0},
    {{194, 155}, 27500, 0},
    {{184, 172}, 25000, 0},
    {{169, 186}, 22500, 0},
    {{152, 197}, 20000, 0},
    {{133, 203}, 17500, 0},
    {{115, 205}, 15000, 0},
    {{98, 204}, 12500, 0},
    {{74, 195}, 10000, 0},
    {{57, 184}, 7500, 0},
    {{45, 171}, 5000, 0},
    {{38, 160}, 2500, 0},
    {{34, 154}, 0, 0},
};
constexpr int32_t altitude_points = sizeof altitude_table / sizeof altitude_table[0];

// Knots, 1 to 400; 0 stands for 400 with 1 as the next step up.
uint32_t speedSelect = 0;
// Reference speeds, kt; shown only, never sent.
uint32_t speedMarker1 = 100;
uint32_t speedMarker2 = 110;
uint32_t speedMarker3 = 120;

// The ring refreshes its own altitude record; the callback seeds the knob
// from its own selected-airspeed record.
MODULE_VAR ringAltitudeVar = {.id = TOKEN_ALTITUDE_METRES};
MODULE_VAR selectedSpeedVar = {.id = TOKEN_SELECTED_AIRSPEED};

template <const uint32_t& marker>
double GAUGE_CALL speed_marker_value(ELEMENT_NEEDLE*)
{
    return marker;
}

// A marker steps 1 kt at a time within lo to hi.
template <uint32_t& marker, uint32_t lo, uint32_t hi>
int32_t GAUGE_CALL speed_marker_down(PIXPOINT*, uint32_t)
{
    marker = marker <= lo ? lo : marker - 1;
    return 0;
}

template <uint32_t& marker, uint32_t lo, uint32_t hi>
int32_t GAUGE_CALL speed_marker_up(PIXPOINT*, uint32_t)
{
    marker = marker >= hi ? hi : marker + 1;
    return 0;
}

constexpr NEEDLE_UPDATE_CALLBACK speed_marker1_value = speed_marker_value<speedMarker1>;
constexpr NEEDLE_UPDATE_CALLBACK speed_marker2_value = speed_marker_value<speedMarker2>;
constexpr NEEDLE_UPDATE_CALLBACK speed_marker3_value = speed_marker_value<speedMarker3>;
constexpr MOUSE_FUNCTION speed_marker1_down = speed_marker_down<speedMarker1, 60, 380>;
constexpr MOUSE_FUNCTION speed_marker1_up = speed_marker_up<speedMarker1, 60, 380>;
constexpr MOUSE_FUNCTION speed_marker2_down = speed_marker_down<speedMarker2, 70, 390>;
constexpr MOUSE_FUNCTION speed_marker2_up = speed_marker_up<speedMarker2, 70, 390>;
constexpr MOUSE_FUNCTION speed_marker3_down = speed_marker_down<speedMarker3, 80, 400>;
constexpr MOUSE_FUNCTION speed_marker3_up = speed_marker_up<speedMarker3, 80, 400>;

}  // namespace

double mach_ring_feet(double token73)
{
    double feet = token73 * feet_per_metre;
    if (feet > ring_top_ft)
        feet = ring_top_ft;
    else if (feet < 0)
        feet = 0;
    return feet;  // NaN passes both tests unchanged
}

double dial_knots(double knots)
{
    if (knots > dial_top_kt) return dial_top_kt;
    if (knots < 0) return 0;
    return knots;  // NaN passes both tests unchanged
}

uint32_t speed_select_seed(double token116)
{
    if (token116 == dial_top_kt) return 0;
    return truncate_to_uint32(token116);
}

double GAUGE_CALL mach_ring_value(ELEMENT_NEEDLE*)
{
    lookup_var(&ringAltitudeVar);
    return mach_ring_feet(ringAltitudeVar.var_value.n);
}

double GAUGE_CALL speed_select_marker_value(ELEMENT_NEEDLE* needle)
{
    return dial_knots(needle->source_var.var_value.n);
}

double GAUGE_CALL airspeed_pointer_value(ELEMENT_NEEDLE* needle) { return dial_knots(needle->source_var.var_value.n); }

// The simulation is never sent 0: stepping down from 1 (or from 0, which
// stands for 400) gives 400, stepping up from 400 sends 400 once more and
// leaves 0, so that the next step up gives 1.
int32_t GAUGE_CALL speed_select_down(PIXPOINT*, uint32_t)
{
    speedSelect = speedSelect <= 1 ? speed_select_top : speedSelect - 1;
    trigger_key_event(key_speed_select, speedSelect);
    return 0;
}

int32_t GAUGE_CALL speed_select_up(PIXPOINT*, uint32_t)
{
    if (speedSelect >= speed_select_top) {
        speedSelect = 0;
        trigger_key_event(key_speed_select, speed_select_top);
    } else {
        ++speedSelect;
        trigger_key_event(key_speed_select, speedSelect);
    }
    return 0;
}

namespace {

// The child list of element n holds element n + 1.
extern ELEMENT_HEADER* aspd_children[][2];

// kind, bitmap, position, flags, failure, special, child list, gauge
ELEMENT_STATIC_IMAGE aspd_dial = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = IDB_ASPD_BEZEL,
               .position = {0, 0},
               .gauge_header = &airspeed_gauge,
               .next_element = aspd_children[0],
               .image_flags = 0x4081},
};
ELEMENT_NEEDLE aspd_mach_ring = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = IDB_ASPD_MACH_RING,
               .position = {115, 116},
               .ofs = {89, 89},
               .gauge_header = &airspeed_gauge,
               .next_element = aspd_children[1],
               .image_flags = 0x4083},
    .source_var = {.id = TOKEN_ALTITUDE_METRES},
    .nonlinearity_table = altitude_table,
    .nonlinearity_table_size = altitude_points,
    .max_degrees_per_tick = 7,
    .update_cb = mach_ring_value,
};
ELEMENT_ICON aspd_face_overlay = {
    .header = {.element_type = ELEMENT_TYPE_ICON,
               .resource_id = IDB_ASPD_DIAL,
               .position = {0, 0},
               .gauge_header = &airspeed_gauge,
               .next_element = aspd_children[2],
               .image_flags = 0x4003},
    .num_icons = 1,
    .update_cb = nullptr,
};
ELEMENT_NEEDLE aspd_speed_select_marker = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = IDB_ASPD_SELECT_MARKER,
               .position = {115, 116},
               .ofs = {0, 13},
               .gauge_header = &airspeed_gauge,
               .next_element = aspd_children[3],
               .image_flags = 0x4083},
    .source_var = {.id = TOKEN_SELECTED_AIRSPEED},
    .nonlinearity_table = speed_table<3>,
    .nonlinearity_table_size = speed_points,
    .update_cb = speed_select_marker_value,
};
ELEMENT_NEEDLE aspd_airspeed_pointer = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = IDB_ASPD_POINTER,
               .position = {115, 116},
               .ofs = {32, 6},
               .gauge_header = &airspeed_gauge,
               .next_element = aspd_children[4],
               .image_flags = 0x4083},
    .source_var = {.id = TOKEN_AIRSPEED},
    .nonlinearity_table = speed_table<4>,
    .nonlinearity_table_size = speed_points,
    .update_cb = airspeed_pointer_value,
};
ELEMENT_NEEDLE aspd_speed_marker3 = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = IDB_ASPD_MARKER,
               .position = {115, 116},
               .ofs = {0, 4},
               .gauge_header = &airspeed_gauge,
               .next_element = aspd_children[5],
               .image_flags = 0x4083},
    .nonlinearity_table = speed_table<5>,
    .nonlinearity_table_size = speed_points,
    .update_cb = speed_marker3_value,
};
ELEMENT_NEEDLE aspd_speed_marker2 = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = IDB_ASPD_MARKER_2,
               .position = {115, 116},
               .ofs = {0, 4},
               .gauge_header = &airspeed_gauge,
               .next_element = aspd_children[6],
               .image_flags = 0x4083},
    .nonlinearity_table = speed_table<6>,
    .nonlinearity_table_size = speed_points,
    .update_cb = speed_marker2_value,
};
ELEMENT_NEEDLE aspd_speed_marker1 = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = IDB_ASPD_MARKER,
               .position = {115, 116},
               .ofs = {0, 4},
               .gauge_header = &airspeed_gauge,
               .image_flags = 0x4083},
    .nonlinearity_table = speed_table<7>,
    .nonlinearity_table_size = speed_points,
    .update_cb = speed_marker1_value,
};

ELEMENT_HEADER* aspd_children[][2] = {
    {&aspd_mach_ring.header, nullptr},
    {&aspd_face_overlay.header, nullptr},
    {&aspd_speed_select_marker.header, nullptr},
    {&aspd_airspeed_pointer.header, nullptr},
    {&aspd_speed_marker3.header, nullptr},
    {&aspd_speed_marker2.header, nullptr},
    {&aspd_speed_marker1.header, nullptr},
};
ELEMENT_HEADER* aspd_elements[] = {&aspd_dial.header, nullptr};

// type, box (x, y, width, height), cursor, help, flags, event, function
MOUSERECT aspd_mouse[] = {
    {MOUSE_RECT_PARENT, {0, 0, 0, 0}, CURSOR_NONE, 0, 0, 0, nullptr},
    {MOUSE_RECT_CHILD, {170, 178, 30, 53}, CURSOR_DOWNARROW, 0, left_click_repeat, 0, speed_select_down},
    {MOUSE_RECT_CHILD, {199, 178, 30, 53}, CURSOR_UPARROW, 0, left_click_repeat, 0, speed_select_up},
    {MOUSE_RECT_CHILD, {109, 0, 60, 70}, CURSOR_DOWNARROW, 0, left_click_repeat, 0, speed_marker1_down},
    {MOUSE_RECT_CHILD, {169, 0, 60, 70}, CURSOR_UPARROW, 0, left_click_repeat, 0, speed_marker1_up},
    {MOUSE_RECT_CHILD, {109, 71, 60, 70}, CURSOR_DOWNARROW, 0, left_click_repeat, 0, speed_marker2_down},
    {MOUSE_RECT_CHILD, {169, 71, 60, 70}, CURSOR_UPARROW, 0, left_click_repeat, 0, speed_marker2_up},
    {MOUSE_RECT_CHILD, {32, 162, 60, 70}, CURSOR_DOWNARROW, 0, left_click_repeat, 0, speed_marker3_down},
    {MOUSE_RECT_CHILD, {92, 162, 60, 70}, CURSOR_UPARROW, 0, left_click_repeat, 0, speed_marker3_up},
    {MOUSE_RECT_END_PARENT, {0, 0, 0, 0}, CURSOR_NONE, 0, 0, 0, nullptr},
    {MOUSE_RECT_EOL, {0, 0, 0, 0}, CURSOR_NONE, 0, 0, 0, nullptr},
};

}  // namespace

// Each install seeds the knob from the simulation; the markers keep their
// values for the module's lifetime.
void GAUGE_CALL aspd_callback(GAUGEHDR*, int32_t service_id, uint32_t)
{
    if (service_id != PANEL_SERVICE_PRE_INSTALL) return;
    lookup_var(&selectedSpeedVar);
    speedSelect = speed_select_seed(selectedSpeedVar.var_value.n);
}

GAUGEHDR airspeed_gauge = GAUGE_HEADER("TOVRIXASPD", aspd_elements, aspd_mouse, aspd_callback);
