// Linkage of the panel-flood module TOVRIX_PNLFLD: its ten gauges in registry order.
#include "frame/module_gauge_list.h"
#include "frame/standard_routines.h"
#include "modules/flood_gauges.h"

GAUGE_EXPORT GAUGESLINKAGE<10> Linkage;

GAUGESLINKAGE<10> Linkage = {
    {.module_init = module_init, .module_deinit = module_deinit},
    {
        &cpnl_gauge,
        &cpnlb_gauge,
        &fopnl_gauge,
        &fopnlb_gauge,
        &cpnl4_gauge,
        &cpnl4b_gauge,
        &fopnl4_gauge,
        &fopnl4b_gauge,
        &ovhd_gauge,
        &ovhd2_gauge,
        nullptr,
    },
};

GAUGEHDR* const* const module_gauge_list = Linkage.gauge_header_ptr;
