// Altitude alerter TOVRIXALTALRT and its knob TOVRIXALTALRTKNB.
#include "frame/stub_gauge.h"
#include "flight/altitude_alerter.h"

uint32_t selectedAltitude = 0;


STUB_GAUGE(altalrt_gauge, "TOVRIXALTALRT", 20496)
STUB_GAUGE(altalrt_knob_gauge, "TOVRIXALTALRTKNB", 20502)
