// Airspeed indicator TOVRIXASPD.
#include "frame/stub_gauge.h"

STUB_GAUGE(airspeed_gauge, "TOVRIXASPD", 4432)
