// EPR indicators TOVRIX_EPR1 and TOVRIX_EPR2.
//
// One design for the two: an engine pressure ratio dial from 0.8 to 2.4 with
// the EPR pointer, a shorter pointer for the EPR target set with the engine's
// knob, and a window of three digit drums (units, tenths, hundredths) that
// rolls like an odometer. The EPR is not read but computed, in hundredths of
// EPR, from two inputs per engine: the engine's N2 in percent (the record the
// N2 indicator refreshes too) and a second input that counts only through a
// ladder of thresholds. State, per gauge: a cache of the EPR and the three
// drum values, worked out on every pre-draw whose inputs differ from the last
// ones; the value functions only return them.
#include "engine/epr.h"

#include <cstring>

#include "engine/engine_speeds.h"
#include "engine/epr_knob.h"
#include "frame/convert.h"
#include "frame/host_api.h"
#include "frame/standard_routines.h"
#include "modules/main_gauges.h"
#include "modules/main_tokens.h"
#include "resources/main/bitmap_ids.h"

namespace {

MODULE_VAR eprInput1Var = {.id = TOKEN_EPR_INPUT_1};
MODULE_VAR eprInput2Var = {.id = TOKEN_EPR_INPUT_2};

constexpr double epr_per_percent = 1.07;  // half of it: e is doubled after the ladder
constexpr double ladder_step = 0.5;       // likewise halved
constexpr double lowest_speed = 45.0;     // percent; below it the EPR reads idle
constexpr double idle_epr = 95.0;
constexpr double drums_full = 999.0;  // from here on every drum shows 9
constexpr double hundredths_drum_top = 9.999999;

// second input thresholds, in this order; 3112 stands twice, none between 3440 and 4095
const double epr_ladder[] = {
    163, 491, 819, 1146, 1474, 1802, 2129, 2457, 2785, 3112, 3112, 3440, 4095, 4423, 4751, 5078};

// value hundredths of EPR, dial point both pointers aim at, seen from (84, 83)
NONLINEARITY epr_table[] = {
    {{159, 50}, 90, 0},
    {{167, 76}, 100, 0},
    {{164, 104}, 110, 0},
    {{154, 129}, 120, 0},
    {{135, 149}, 130, 0},
    {{111, 161}, 140, 0},
    {{83, 166}, 150, 0},
    {{57, 160}, 160, 0},
    {{33, 147}, 170, 0},
    {{15, 127}, 180, 0},
    {{4, 102}, 190, 0},
    {{2, 75}, 200, 0},
    {{9, 48}, 210, 0},
    {{25, 26}, 220, 0},
    {{46, 10}, 230, 0},
    {{71, 2}, 240, 0},
    {{99, 2}, 250, 0},
};

// The whole part as the drums count it: truncated to an unsigned 32-bit number.
double whole(double value) { return truncate_to_uint32(value); }

// Per gauge, by its speed record: the readout of the latest pre-draw.
template <MODULE_VAR& speed>
EprReadoutCache eprReadout;

}  // namespace

double epr_from_inputs(double speed_percent, double second_input)
{
    double e = speed_percent * epr_per_percent;
    for (double threshold : epr_ladder)
        if (second_input < threshold) e -= ladder_step;
    e = e + e;
    if (speed_percent < lowest_speed) e = idle_epr;
    return e;
}

double epr_hundredths_drum(double e)
{
    double a = e / 10;
    double d = (a - whole(a)) * 10;
    if (d < 0)
        d = 0;
    else if (d > hundredths_drum_top)
        d = hundredths_drum_top;
    return e < drums_full ? d : 9;
}

double epr_tenths_drum(double e, double hundredths_drum)
{
    double b = e / 100;
    double r = truncate_to_uint32(e) / 100;  // whole-number division
    double t = (b - r) * 10;
    if (e >= drums_full) return 9;
    if (hundredths_drum > 9) return whole(t) + (hundredths_drum - whole(hundredths_drum));
    return whole(t);
}

double epr_units_drum(double e, double tenths_drum)
{
    double b = e / 100;
    if (e >= drums_full) return 9;
    if (tenths_drum > 9) return whole(b) + (tenths_drum - whole(tenths_drum));
    return whole(b);
}

EprReadout epr_readout(const EprInputs& inputs)
{
    EprReadout r;
    r.epr = epr_from_inputs(inputs.speed_percent, inputs.second_input);
    r.hundredths_drum = epr_hundredths_drum(r.epr);
    r.tenths_drum = epr_tenths_drum(r.epr, r.hundredths_drum);
    r.units_drum = epr_units_drum(r.epr, r.tenths_drum);
    return r;
}

const EprReadout& epr_readout_cached(EprReadoutCache& cache, const EprInputs& inputs)
{
    if (cache.filled && std::memcmp(&cache.key, &inputs, sizeof inputs) == 0) return cache.readout;
    cache.filled = true;
    cache.key = inputs;
    cache.readout = epr_readout(inputs);
    return cache.readout;
}

namespace {

template <MODULE_VAR& speed>
double GAUGE_CALL epr_needle_value(ELEMENT_NEEDLE*)
{
    return eprReadout<speed>.readout.epr;
}

template <uint32_t& target>
double GAUGE_CALL epr_target_needle_value(ELEMENT_NEEDLE*)
{
    return target;
}

template <MODULE_VAR& speed>
double GAUGE_CALL epr_hundredths_drum_value(ELEMENT_MOVING_IMAGE*)
{
    return eprReadout<speed>.readout.hundredths_drum;
}

template <MODULE_VAR& speed>
double GAUGE_CALL epr_tenths_drum_value(ELEMENT_MOVING_IMAGE*)
{
    return eprReadout<speed>.readout.tenths_drum;
}

template <MODULE_VAR& speed>
double GAUGE_CALL epr_units_drum_value(ELEMENT_MOVING_IMAGE*)
{
    return eprReadout<speed>.readout.units_drum;
}

// Elements of one gauge: its speed record, second input record and target.
// The drums move only vertically; the strips read 0, 9, 8 ... 1, 0 from the
// top, so the larger bound (10, or 9 for the units drum) shows the top cell.
template <GAUGEHDR& gauge, MODULE_VAR& speed, MODULE_VAR& second, uint32_t& target>
ELEMENT_NEEDLE epr_needle = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = IDB_EPR_POINTER,
               .position = {84, 83},
               .ofs = {29, 5},
               .gauge_header = &gauge,
               .image_flags = 0x4083},
    .nonlinearity_table = epr_table,
    .nonlinearity_table_size = sizeof epr_table / sizeof epr_table[0],
    .update_cb = epr_needle_value<speed>,
};
template <GAUGEHDR& gauge, MODULE_VAR& speed, MODULE_VAR& second, uint32_t& target>
ELEMENT_HEADER* epr_needle_list[] = {&epr_needle<gauge, speed, second, target>.header, nullptr};

template <GAUGEHDR& gauge, MODULE_VAR& speed, MODULE_VAR& second, uint32_t& target>
ELEMENT_NEEDLE epr_target_needle = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = IDB_EPR_TARGET_POINTER,
               .position = {84, 83},
               .ofs = {0, 5},
               .gauge_header = &gauge,
               .next_element = epr_needle_list<gauge, speed, second, target>,
               .image_flags = 0x4083},
    .nonlinearity_table = epr_table,
    .nonlinearity_table_size = sizeof epr_table / sizeof epr_table[0],
    .update_cb = epr_target_needle_value<target>,
};
template <GAUGEHDR& gauge, MODULE_VAR& speed, MODULE_VAR& second, uint32_t& target>
ELEMENT_HEADER* epr_target_list[] = {&epr_target_needle<gauge, speed, second, target>.header, nullptr};

template <GAUGEHDR& gauge, MODULE_VAR& speed, MODULE_VAR& second, uint32_t& target>
ELEMENT_MOVING_IMAGE epr_units_drum_image = {
    .header = {.element_type = ELEMENT_TYPE_MOVING_IMAGE,
               .resource_id = IDB_EPR_UNITS_DRUM,
               .position = {61, 110},
               .gauge_header = &gauge,
               .next_element = epr_target_list<gauge, speed, second, target>,
               .image_flags = 0x4083},
    .min_y = 9.0,
    .update_y_cb = epr_units_drum_value<speed>,
};
template <GAUGEHDR& gauge, MODULE_VAR& speed, MODULE_VAR& second, uint32_t& target>
ELEMENT_HEADER* epr_units_drum_list[] = {&epr_units_drum_image<gauge, speed, second, target>.header, nullptr};

template <GAUGEHDR& gauge, MODULE_VAR& speed, MODULE_VAR& second, uint32_t& target>
ELEMENT_MOVING_IMAGE epr_tenths_drum_image = {
    .header = {.element_type = ELEMENT_TYPE_MOVING_IMAGE,
               .resource_id = IDB_EPR_TENTHS_DRUM,
               .position = {79, 110},
               .gauge_header = &gauge,
               .next_element = epr_units_drum_list<gauge, speed, second, target>,
               .image_flags = 0x4083},
    .min_y = 10.0,
    .update_y_cb = epr_tenths_drum_value<speed>,
};
template <GAUGEHDR& gauge, MODULE_VAR& speed, MODULE_VAR& second, uint32_t& target>
ELEMENT_HEADER* epr_tenths_drum_list[] = {&epr_tenths_drum_image<gauge, speed, second, target>.header, nullptr};

template <GAUGEHDR& gauge, MODULE_VAR& speed, MODULE_VAR& second, uint32_t& target>
ELEMENT_MOVING_IMAGE epr_hundredths_drum_image = {
    .header = {.element_type = ELEMENT_TYPE_MOVING_IMAGE,
               .resource_id = IDB_EPR_HUNDREDTHS_DRUM,
               .position = {94, 110},
               .gauge_header = &gauge,
               .next_element = epr_tenths_drum_list<gauge, speed, second, target>,
               .image_flags = 0x4083},
    .min_y = 10.0,
    .update_y_cb = epr_hundredths_drum_value<speed>,
};
template <GAUGEHDR& gauge, MODULE_VAR& speed, MODULE_VAR& second, uint32_t& target>
ELEMENT_HEADER* epr_hundredths_drum_list[] = {&epr_hundredths_drum_image<gauge, speed, second, target>.header, nullptr};

template <GAUGEHDR& gauge, MODULE_VAR& speed, MODULE_VAR& second, uint32_t& target>
ELEMENT_STATIC_IMAGE epr_dial = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = IDB_EPR_DIAL,
               .position = {0, 0},
               .gauge_header = &gauge,
               .next_element = epr_hundredths_drum_list<gauge, speed, second, target>,
               .image_flags = 0x4083},
};
template <GAUGEHDR& gauge, MODULE_VAR& speed, MODULE_VAR& second, uint32_t& target>
ELEMENT_HEADER* epr_elements[] = {&epr_dial<gauge, speed, second, target>.header, nullptr};

template <MODULE_VAR& speed, MODULE_VAR& second>
void GAUGE_CALL epr_callback(GAUGEHDR*, int32_t service_id, uint32_t)
{
    if (service_id != PANEL_SERVICE_PRE_DRAW) return;
    lookup_var(&speed);
    lookup_var(&second);
    epr_readout_cached(eprReadout<speed>, {.speed_percent = speed.var_value.n, .second_input = second.var_value.n});
}

}  // namespace

// gauge, speed input N, second input P, target shown
// clang-format off
GAUGEHDR epr1_gauge = GAUGE_HEADER("TOVRIX_EPR1", (epr_elements<epr1_gauge, engine1N2Var, eprInput1Var, eprTarget1>), nullptr, (epr_callback<engine1N2Var, eprInput1Var>));
GAUGEHDR epr2_gauge = GAUGE_HEADER("TOVRIX_EPR2", (epr_elements<epr2_gauge, engine2N2Var, eprInput2Var, eprTarget2>), nullptr, (epr_callback<engine2N2Var, eprInput2Var>));
// clang-format on
