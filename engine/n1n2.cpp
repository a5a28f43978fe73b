// N1 and N2 indicators TOVRIX_E1N1, TOVRIX_E2N1, TOVRIX_E1N2, TOVRIX_E2N2.
//
// One design for the four: a percent-RPM face whose main pointer shows the
// speed on a 0 to 105 scale, and a sub-dial whose units pointer turns once per
// 10 percent so the speed reads to a tenth. Input: the gauge's engine speed
// token in percent, read by the main pointer through its own source variable
// and by the callback through the token's module-wide record. State, per
// gauge: the units pointer value computed on every pre-draw. The N1 and N2
// faces differ only in where the 20 percent point lies.
#include "engine/n1n2.h"

#include "engine/engine_speeds.h"
#include "frame/convert.h"
#include "frame/host_api.h"
#include "frame/standard_routines.h"
#include "modules/main_gauges.h"
#include "modules/main_tokens.h"
#include "resources/main/bitmap_ids.h"

MODULE_VAR engine1N2Var = {.id = TOKEN_ENGINE_1_N2};
MODULE_VAR engine2N2Var = {.id = TOKEN_ENGINE_2_N2};

namespace {

MODULE_VAR engine1N1Var = {.id = TOKEN_ENGINE_1_N1};
MODULE_VAR engine2N1Var = {.id = TOKEN_ENGINE_2_N1};

constexpr int16_t maxPercent = 110;  // main pointer stop, past the scale's 105 mark

constexpr PIXPOINT n1_point_20 = {153, 33};
constexpr PIXPOINT n2_point_20 = {143, 23};

// value %, dial point the main pointer aims at, seen from (87, 90)
template <PIXPOINT point_20>
NONLINEARITY n1n2_main_table[] = {
    {{82, 2}, 0, 0},
    {{122, 9}, 10, 0},
    {point_20, 20, 0},
    {{172, 68}, 30, 0},
    {{171, 109}, 40, 0},
    {{152, 144}, 50, 0},
    {{119, 166}, 60, 0},
    {{79, 171}, 70, 0},
    {{41, 159}, 80, 0},
    {{13, 130}, 90, 0},
    {{1, 92}, 100, 0},
    {{3, 79}, 105, 0},
};

// value % modulo 10, sub-dial point the units pointer aims at, seen from (60, 50)
NONLINEARITY n1n2_units_table[] = {
    {{59, 28}, 0.0, 0},
    {{61, 73}, 5.0, 0},
    {{56, 28}, 9.99, 0},
};

// Per gauge, by its speed record: the units value of the latest pre-draw.
template <MODULE_VAR& speed>
double unitsValue = 0;

}  // namespace

double n1n2_main_percent(double percent)
{
    if (maxPercent < percent) return maxPercent;
    if (percent < 0) return 0;
    return percent;
}

double n1n2_units_percent(double percent)
{
    uint32_t tens = truncate_to_uint32(percent) / 10;
    return (percent / 10 - tens) * 10;
}

double GAUGE_CALL n1n2_main_needle_value(ELEMENT_NEEDLE* needle)
{
    return n1n2_main_percent(needle->source_var.var_value.n);
}

namespace {

template <MODULE_VAR& speed>
double GAUGE_CALL n1n2_units_needle_value(ELEMENT_NEEDLE*)
{
    return unitsValue<speed>;
}

// Elements of one gauge: its token, the token's module-wide record and the
// dial point of 20 percent.
template <GAUGEHDR& gauge, int32_t token, MODULE_VAR& speed, PIXPOINT point_20>
ELEMENT_NEEDLE n1n2_main_needle = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = IDB_N1N2_POINTER,
               .position = {87, 90},
               .ofs = {16, 17},
               .gauge_header = &gauge,
               .image_flags = 0x4083},
    .source_var = {.id = token},
    .nonlinearity_table = n1n2_main_table<point_20>,
    .nonlinearity_table_size = sizeof n1n2_main_table<point_20> / sizeof(NONLINEARITY),
    .update_cb = n1n2_main_needle_value,
};
template <GAUGEHDR& gauge, int32_t token, MODULE_VAR& speed, PIXPOINT point_20>
ELEMENT_HEADER* n1n2_main_list[] = {&n1n2_main_needle<gauge, token, speed, point_20>.header, nullptr};

template <GAUGEHDR& gauge, int32_t token, MODULE_VAR& speed, PIXPOINT point_20>
ELEMENT_NEEDLE n1n2_units_needle = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = IDB_N1N2_UNITS_POINTER,
               .position = {60, 50},
               .ofs = {10, 4},
               .gauge_header = &gauge,
               .next_element = n1n2_main_list<gauge, token, speed, point_20>,
               .image_flags = 0x4083},
    .nonlinearity_table = n1n2_units_table,
    .nonlinearity_table_size = sizeof n1n2_units_table / sizeof n1n2_units_table[0],
    .update_cb = n1n2_units_needle_value<speed>,
};
template <GAUGEHDR& gauge, int32_t token, MODULE_VAR& speed, PIXPOINT point_20>
ELEMENT_HEADER* n1n2_units_list[] = {&n1n2_units_needle<gauge, token, speed, point_20>.header, nullptr};

template <GAUGEHDR& gauge, int32_t token, MODULE_VAR& speed, PIXPOINT point_20>
ELEMENT_STATIC_IMAGE n1n2_dial = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = IDB_N1N2_DIAL,
               .position = {0, 0},
               .gauge_header = &gauge,
               .next_element = n1n2_units_list<gauge, token, speed, point_20>,
               .image_flags = 0x4083},
};
template <GAUGEHDR& gauge, int32_t token, MODULE_VAR& speed, PIXPOINT point_20>
ELEMENT_HEADER* n1n2_elements[] = {&n1n2_dial<gauge, token, speed, point_20>.header, nullptr};

template <MODULE_VAR& speed>
void GAUGE_CALL n1n2_callback(GAUGEHDR*, int32_t service_id, uint32_t)
{
    if (service_id != PANEL_SERVICE_PRE_DRAW) return;
    lookup_var(&speed);
    unitsValue<speed> = n1n2_units_percent(speed.var_value.n);
}

}  // namespace

// gauge, input token and its record, dial point of 20 percent
// clang-format off
GAUGEHDR e1n1_gauge = GAUGE_HEADER("TOVRIX_E1N1", (n1n2_elements<e1n1_gauge, TOKEN_ENGINE_1_N1, engine1N1Var, n1_point_20>), nullptr, n1n2_callback<engine1N1Var>);
GAUGEHDR e2n1_gauge = GAUGE_HEADER("TOVRIX_E2N1", (n1n2_elements<e2n1_gauge, TOKEN_ENGINE_2_N1, engine2N1Var, n1_point_20>), nullptr, n1n2_callback<engine2N1Var>);
GAUGEHDR e1n2_gauge = GAUGE_HEADER("TOVRIX_E1N2", (n1n2_elements<e1n2_gauge, TOKEN_ENGINE_1_N2, engine1N2Var, n2_point_20>), nullptr, n1n2_callback<engine1N2Var>);
GAUGEHDR e2n2_gauge = GAUGE_HEADER("TOVRIX_E2N2", (n1n2_elements<e2n2_gauge, TOKEN_ENGINE_2_N2, engine2N2Var, n2_point_20>), nullptr, n1n2_callback<engine2N2Var>);
// clang-format on
