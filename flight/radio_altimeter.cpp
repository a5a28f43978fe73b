// Radio altimeter TOVRIXRADALT.
#include "frame/stub_gauge.h"

STUB_GAUGE(radalt_gauge, "TOVRIXRADALT", 4608)
