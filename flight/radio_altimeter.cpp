// Radio altimeter TOVRIXRADALT.
#include "frame/stub_gauge.h"
#include "flight/radio_altimeter.h"

int32_t minimumsFlag = 0;


STUB_GAUGE(radalt_gauge, "TOVRIXRADALT", 4608)
