// Panel flood overlays TOVRIXCPNL, TOVRIXCPNLB, TOVRIXFOPNL, TOVRIXFOPNLB,
// TOVRIX4CPNL, TOVRIX4CPNLB, TOVRIX4FOPNL, TOVRIX4FOPNLB.
//
// Each lays a flood-lit picture of a whole main panel (1024 x 512) over the
// panel: an all-black, hence see-through, canvas carrying one two-state icon
// whose first state is the picture. The picture is shown, drawn bright, while
// the flood lighting conditions hold, and hidden otherwise. The eight are one
// design and differ only in their picture.
// Inputs: tokens 10 and 769, on/off, on when exactly 1; refreshed on every
// pre-update into the module's shared records. Output: the icon's image flags.
#include "lighting/flood.h"

#include "frame/host_api.h"
#include "frame/standard_routines.h"
#include "lighting/lighting_inputs.h"
#include "modules/flood_gauges.h"
#include "modules/flood_tokens.h"
#include "resources/flood/bitmap_ids.h"

MODULE_VAR floodConditionVar = {.id = TOKEN_FLOOD_LIGHTS};
MODULE_VAR lightingConditionVar = {.id = TOKEN_PANEL_LIGHT_CONDITION};

namespace {

constexpr int32_t canvas_bitmap = IDB_FLOOD_CANVAS;  // 1024 x 512, 1-bit, all black
constexpr int32_t picture_states = 2;                // P, the picture; P + 1, all black
constexpr int32_t two_state_switch = 3;

}  // namespace

bool flood_lights_on(double token10, double token769) { return token10 == 1.0 && token769 == 1.0; }

// Always returns the icon's own source value: it has no source token, so that
// is 0 and the icon stays on its first state, the picture. Lighting it only
// moves the hidden and bright bits; the bright bit, once set, stays.
double GAUGE_CALL flood_overlay_value(ELEMENT_ICON* icon)
{
    double state = icon->source_var.var_value.n;
    if (flood_lights_on(floodConditionVar.var_value.n, lightingConditionVar.var_value.n)) {
        icon->header.image_flags &= ~IMAGE_HIDDEN;
        icon->header.image_flags |= IMAGE_USE_BRIGHT;
    } else {
        icon->header.image_flags |= IMAGE_HIDDEN;
    }
    return state;
}

namespace {

// One overlay's element chain, by its picture bitmap P.
template <GAUGEHDR& gauge, int32_t picture>
ELEMENT_ICON flood_picture = {
    .header = {.element_type = ELEMENT_TYPE_ICON,
               .resource_id = picture,
               .position = {0, 0},
               .gauge_header = &gauge,
               .image_flags = 0x83},
    .switch_type = two_state_switch,
    .num_icons = picture_states,
    .update_cb = flood_overlay_value,
};
template <GAUGEHDR& gauge, int32_t picture>
ELEMENT_HEADER* flood_picture_list[2] = {&flood_picture<gauge, picture>.header, nullptr};

template <GAUGEHDR& gauge, int32_t picture>
ELEMENT_STATIC_IMAGE flood_canvas = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = canvas_bitmap,
               .position = {0, 0},
               .gauge_header = &gauge,
               .next_element = flood_picture_list<gauge, picture>,
               .image_flags = 0x83},
};
template <GAUGEHDR& gauge, int32_t picture>
ELEMENT_HEADER* flood_elements[2] = {&flood_canvas<gauge, picture>.header, nullptr};

}  // namespace

void GAUGE_CALL flood_callback(GAUGEHDR*, int32_t service_id, uint32_t)
{
    if (service_id != PANEL_SERVICE_PRE_UPDATE) return;
    lookup_var(&floodConditionVar);
    lookup_var(&lightingConditionVar);
}

// The eight members, each by its own header (which its elements name) and its
// picture P (P + 1 is its all-black second state).
// clang-format off
GAUGEHDR cpnl_gauge    = GAUGE_HEADER("TOVRIXCPNL",    (flood_elements<cpnl_gauge, IDB_FLOOD_CAPTAIN_WHITE>),         nullptr, flood_callback);
GAUGEHDR cpnlb_gauge   = GAUGE_HEADER("TOVRIXCPNLB",   (flood_elements<cpnlb_gauge, IDB_FLOOD_CAPTAIN_BLUEGREEN>),    nullptr, flood_callback);
GAUGEHDR fopnl_gauge   = GAUGE_HEADER("TOVRIXFOPNL",   (flood_elements<fopnl_gauge, IDB_FLOOD_FO_WHITE>),             nullptr, flood_callback);
GAUGEHDR fopnlb_gauge  = GAUGE_HEADER("TOVRIXFOPNLB",  (flood_elements<fopnlb_gauge, IDB_FLOOD_FO_BLUEGREEN>),        nullptr, flood_callback);
GAUGEHDR cpnl4_gauge   = GAUGE_HEADER("TOVRIX4CPNL",   (flood_elements<cpnl4_gauge, IDB_FLOOD_CAPTAIN_2_WHITE>),      nullptr, flood_callback);
GAUGEHDR cpnl4b_gauge  = GAUGE_HEADER("TOVRIX4CPNLB",  (flood_elements<cpnl4b_gauge, IDB_FLOOD_CAPTAIN_2_BLUEGREEN>), nullptr, flood_callback);
GAUGEHDR fopnl4_gauge  = GAUGE_HEADER("TOVRIX4FOPNL",  (flood_elements<fopnl4_gauge, IDB_FLOOD_FO_2_WHITE>),          nullptr, flood_callback);
GAUGEHDR fopnl4b_gauge = GAUGE_HEADER("TOVRIX4FOPNLB", (flood_elements<fopnl4b_gauge, IDB_FLOOD_FO_2_BLUEGREEN>),     nullptr, flood_callback);
// clang-format on
