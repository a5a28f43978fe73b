// Overhead panel lighting.
#include "frame/stub_gauge.h"

STUB_GAUGE(ovhd_gauge, "TOVRIXOVHD", 4400)
STUB_GAUGE(ovhd2_gauge, "TOVRIXOVHD2", 4416)
