// The gauge header of the live-link module.
#pragma once

#include "frame/gauge.h"

extern GAUGEHDR link_gauge;  // TOVRIXLINK
