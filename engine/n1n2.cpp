// N1 and N2 indicators.
#include "frame/stub_gauge.h"

STUB_GAUGE(e1n1_gauge, "TOVRIX_E1N1", 4439)
STUB_GAUGE(e2n1_gauge, "TOVRIX_E2N1", 4439)
STUB_GAUGE(e1n2_gauge, "TOVRIX_E1N2", 4439)
STUB_GAUGE(e2n2_gauge, "TOVRIX_E2N2", 4439)
