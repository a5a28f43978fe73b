// Linkage of the live-link module TOVRIX_LINK: its one gauge.
#include "frame/module_gauge_list.h"
#include "frame/standard_routines.h"
#include "modules/link_gauges.h"

GAUGE_EXPORT GAUGESLINKAGE<1> Linkage;

GAUGESLINKAGE<1> Linkage = {
    {.module_init = module_init, .module_deinit = module_deinit},
    {&link_gauge, nullptr},
};

GAUGEHDR* const* const module_gauge_list = Linkage.gauge_header_ptr;
