// The module's gauge list, in Linkage order, null-terminated. Each module's
// registry (modules/) defines it; the standard routines hand its first
// gauge's root element to the host, and the art generator walks it.
#pragma once

#include "frame/gauge.h"

extern GAUGE_MODULE_OWN GAUGEHDR* const* const module_gauge_list;
