// Overhead panels TOVRIXOVHD and TOVRIXOVHD2.
//
// The overhead panel (908 x 868) in three layers: the panel itself, the
// highlights on its knobs and instrument glasses, and its backlit lettering.
// The lettering, bright by its declared flag, is drawn only while the overhead
// lights are switched on and token 769 holds; the other layers always are.
// The two are one design; the second variant differs in its panel and
// lettering pictures.
// Inputs: named variable XMLOVHDLTS, the overhead lights switch (on when its
// whole part is 1), set by the aircraft's other panel gauges; token 769,
// on/off, on when exactly 1 (shared record). Outputs: XMLOVHDLTS written back
// as a whole number; the hidden flag of the lettering layer.
#include "lighting/overhead.h"

#include "frame/convert.h"
#include "frame/host_api.h"
#include "frame/standard_routines.h"
#include "lighting/lighting_inputs.h"
#include "modules/flood_gauges.h"
#include "modules/flood_named.h"
#include "resources/flood/bitmap_ids.h"

namespace {

constexpr const char* overhead_lights_name = NAMED_OVERHEAD_LIGHTS;
constexpr int32_t highlights_bitmap = IDB_OVERHEAD_HIGHLIGHTS;  // layer 1, the same in both variants
constexpr uint32_t legends_layer = 2;                           // steps from the root to the lettering

// Shared by both gauges and every placement; the latest pre-update of either wins.
int32_t overheadLightsVarId = 0;
int32_t overheadLightsSwitch = 0;  // whole part of XMLOVHDLTS

}  // namespace

bool overhead_legends_lit(int32_t lights_switch, double token769) { return lights_switch == 1 && token769 == 1.0; }

namespace {

// One variant's element chain, by its panel (layer 0) and lettering (layer 2) bitmaps.
template <GAUGEHDR& gauge, int32_t panel, int32_t legends>
ELEMENT_STATIC_IMAGE ovhd_legends = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = legends,
               .position = {0, 0},
               .gauge_header = &gauge,
               .image_flags = 0x7},
};
template <GAUGEHDR& gauge, int32_t panel, int32_t legends>
ELEMENT_HEADER* ovhd_legends_list[2] = {&ovhd_legends<gauge, panel, legends>.header, nullptr};

template <GAUGEHDR& gauge, int32_t panel, int32_t legends>
ELEMENT_STATIC_IMAGE ovhd_highlights = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = highlights_bitmap,
               .position = {0, 0},
               .gauge_header = &gauge,
               .next_element = ovhd_legends_list<gauge, panel, legends>,
               .image_flags = 0x4003},
};
template <GAUGEHDR& gauge, int32_t panel, int32_t legends>
ELEMENT_HEADER* ovhd_highlights_list[2] = {&ovhd_highlights<gauge, panel, legends>.header, nullptr};

template <GAUGEHDR& gauge, int32_t panel, int32_t legends>
ELEMENT_STATIC_IMAGE ovhd_panel = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = panel,
               .position = {0, 0},
               .gauge_header = &gauge,
               .next_element = ovhd_highlights_list<gauge, panel, legends>,
               .image_flags = 0x83},
};
template <GAUGEHDR& gauge, int32_t panel, int32_t legends>
ELEMENT_HEADER* ovhd_elements[2] = {&ovhd_panel<gauge, panel, legends>.header, nullptr};

}  // namespace

void GAUGE_CALL ovhd_callback(GAUGEHDR* gauge, int32_t service_id, uint32_t)
{
    switch (service_id) {
        case PANEL_SERVICE_PRE_INITIALIZE: register_named_variable(overhead_lights_name); break;
        case PANEL_SERVICE_PRE_UPDATE:
            lookup_var(&lightingConditionVar);
            overheadLightsVarId = check_named_variable(overhead_lights_name);
            // Other gauges may leave any value here, NaN included: the whole part,
            // clamped to 32 bits, is what is kept and written back.
            overheadLightsSwitch = truncate_to_int32(get_named_variable_value(overheadLightsVarId));
            set_named_variable_value(overheadLightsVarId, static_cast<double>(overheadLightsSwitch));
            break;
        case PANEL_SERVICE_PRE_DRAW: {
            ELEMENT_HEADER* root = gauge->elements_list[0];
            if (overhead_legends_lit(overheadLightsSwitch, lightingConditionVar.var_value.n))
                clear_nth_element_flags(root, legends_layer, IMAGE_HIDDEN);
            else
                set_nth_element_flags(root, legends_layer, IMAGE_HIDDEN);
            break;
        }
        default: break;
    }
}

// The two variants, each by its panel and lettering bitmaps.
// clang-format off
GAUGEHDR ovhd_gauge  = GAUGE_HEADER("TOVRIXOVHD",  (ovhd_elements<ovhd_gauge, IDB_OVERHEAD_PANEL,   IDB_OVERHEAD_LEGENDS>),   nullptr, ovhd_callback);
GAUGEHDR ovhd2_gauge = GAUGE_HEADER("TOVRIXOVHD2", (ovhd_elements<ovhd2_gauge, IDB_OVERHEAD_PANEL_2, IDB_OVERHEAD_LEGENDS_2>), nullptr, ovhd_callback);
// clang-format on
