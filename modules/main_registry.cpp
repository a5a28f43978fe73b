// Linkage of the main module TOVRIX: its sixteen gauges in registry order.
#include "frame/module_gauge_list.h"
#include "frame/standard_routines.h"
#include "modules/main_gauges.h"

GAUGE_EXPORT GAUGESLINKAGE<16> Linkage;

// The template argument counts the gauges alone: sixteen headers, then the nullptr that closes the
// list. A gauge added here raises the count too.
GAUGESLINKAGE<16> Linkage = {
    {.module_init = module_init, .module_deinit = module_deinit},
    {
        &comlnk_gauge,
        &gpws_gauge,
        &signs_gauge,
        &vsi_gauge,
        &airspeed_gauge,
        &e1n1_gauge,
        &e2n1_gauge,
        &e1n2_gauge,
        &e2n2_gauge,
        &epr1_gauge,
        &epr2_gauge,
        &epr_knob1_gauge,
        &epr_knob2_gauge,
        &altalrt_gauge,
        &radalt_gauge,
        &altalrt_knob_gauge,
        nullptr,
    },
};

// Both names reach the same entries; through this one they cannot be replaced.
GAUGEHDR* const* const module_gauge_list = Linkage.gauge_header_ptr;
