// Simulation inputs every panel-lighting gauge reads.
#pragma once

#include "frame/gauge.h"

// Token 10, on/off condition of the flood lighting (on when exactly 1).
// Refreshed by the flood overlays.
extern GAUGE_MODULE_OWN MODULE_VAR floodConditionVar;
// Token 769, on/off condition gating flood and overhead lighting alike (on
// when exactly 1). Refreshed by the flood overlays and the overhead panels.
extern GAUGE_MODULE_OWN MODULE_VAR lightingConditionVar;
