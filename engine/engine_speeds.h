// The engine speed records shared by the N2 and EPR indicators of an engine.
#pragma once

#include "frame/gauge.h"

// Tokens 625 and 644, N2 of engine 1 and engine 2 in percent. Each gauge that
// reads one refreshes it itself; a refresh only reloads the current value.
extern GAUGE_MODULE_OWN MODULE_VAR engine1N2Var;
extern GAUGE_MODULE_OWN MODULE_VAR engine2N2Var;
