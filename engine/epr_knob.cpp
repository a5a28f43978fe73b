// EPR target knobs.
#include "frame/stub_gauge.h"

STUB_GAUGE(epr_knob1_gauge, "TOVRIX_EPRKNB1", 4472)
STUB_GAUGE(epr_knob2_gauge, "TOVRIX_EPRKNB2", 4472)
