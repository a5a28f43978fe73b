// N1 and N2 indicators: the pointer values as pure functions.
#pragma once

#include "frame/gauge.h"

// Main pointer: the speed in percent limited to 0 to 110; not a number passes
// unchanged.
double n1n2_main_percent(double percent);

// Units pointer: the last digit of the speed in percent with its fraction
// (87.3 gives 7.3, 100 gives 0), from the speed's whole part taken as an
// unsigned 32-bit number (negative and not a number count as 0, values beyond
// the range as its largest).
double n1n2_units_percent(double percent);

double GAUGE_CALL n1n2_main_needle_value(ELEMENT_NEEDLE* needle);
