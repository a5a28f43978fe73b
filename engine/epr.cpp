// EPR indicators.
#include "frame/stub_gauge.h"

STUB_GAUGE(epr1_gauge, "TOVRIX_EPR1", 4448)
STUB_GAUGE(epr2_gauge, "TOVRIX_EPR2", 4448)
