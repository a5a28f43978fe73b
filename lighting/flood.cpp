// Panel flood overlays.
#include "frame/stub_gauge.h"

STUB_GAUGE(cpnl_gauge, "TOVRIXCPNL", 4352)
STUB_GAUGE(cpnlb_gauge, "TOVRIXCPNLB", 4352)
STUB_GAUGE(fopnl_gauge, "TOVRIXFOPNL", 4352)
STUB_GAUGE(fopnlb_gauge, "TOVRIXFOPNLB", 4352)
STUB_GAUGE(cpnl4_gauge, "TOVRIX4CPNL", 4352)
STUB_GAUGE(cpnl4b_gauge, "TOVRIX4CPNLB", 4352)
STUB_GAUGE(fopnl4_gauge, "TOVRIX4FOPNL", 4352)
STUB_GAUGE(fopnl4b_gauge, "TOVRIX4FOPNLB", 4352)
