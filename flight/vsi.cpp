// Vertical speed indicator TOVRIXVSI.
//
// One needle shows the vertical speed on a non-linear dial graduated from
// 6000 ft/min down to 6000 ft/min up, zero at nine o'clock, climb above.
// Input: token 65, vertical speed in metres per second times 256 (climb
// positive), read through the needle's own source variable. No state.
#include "flight/vsi.h"

#include "frame/standard_routines.h"
#include "modules/main_gauges.h"
#include "modules/main_tokens.h"
#include "resources/main/bitmap_ids.h"

namespace {

constexpr double fpm_per_token_unit = 0.76894;  // (m/s * 256) -> ft/min
constexpr double dial_limit_fpm = 6000.0;

// value ft/min, dial pixel the pointer aims at
NONLINEARITY vsi_table[] = {
    {{231, 145}, -6000, 0},
    {{219, 178}, -5000, 0},
    {{198, 204}, -4000, 0},
    {{170, 223}, -3000, 0},
    {{137, 232}, -2000, 0},
    {{81, 223}, -1000, 0},
    {{43, 190}, -500, 0},
    {{23, 127}, 0, 0},
    {{44, 65}, 500, 0},
    {{82, 34}, 1000, 0},
    {{137, 24}, 2000, 0},
    {{169, 33}, 3000, 0},
    {{197, 51}, 4000, 0},
    {{218, 77}, 5000, 0},
    {{230, 109}, 6000, 0},
};

}  // namespace

double vsi_fpm(double token65)
{
    double fpm = token65 * fpm_per_token_unit;
    if (fpm > dial_limit_fpm)
        fpm = dial_limit_fpm;
    else if (fpm < -dial_limit_fpm)
        fpm = -dial_limit_fpm;
    return fpm;  // NaN passes both tests unchanged
}

double GAUGE_CALL vsi_needle_value(ELEMENT_NEEDLE* needle) { return vsi_fpm(needle->source_var.var_value.n); }

namespace {

ELEMENT_NEEDLE vsi_needle = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .resource_id = IDB_VSI_POINTER,
               .position = {127, 127},
               .ofs = {46, 8},
               .gauge_header = &vsi_gauge,
               .image_flags = 0x4083},
    .source_var = {.id = TOKEN_VERTICAL_SPEED},
    .nonlinearity_table = vsi_table,
    .nonlinearity_table_size = sizeof vsi_table / sizeof vsi_table[0],
    .max_degrees_per_tick = 8,
    .update_cb = vsi_needle_value,
};
ELEMENT_HEADER* vsi_needle_list[] = {&vsi_needle.header, nullptr};

ELEMENT_STATIC_IMAGE vsi_dial = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = IDB_VSI_DIAL,
               .position = {0, 0},
               .gauge_header = &vsi_gauge,
               .next_element = vsi_needle_list,
               .image_flags = 0x4083},
};
ELEMENT_HEADER* vsi_elements[] = {&vsi_dial.header, nullptr};

}  // namespace

void GAUGE_CALL vsi_callback(GAUGEHDR*, int32_t, uint32_t) {}

GAUGEHDR vsi_gauge = GAUGE_HEADER("TOVRIXVSI", vsi_elements, nullptr, vsi_callback);
