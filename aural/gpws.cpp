// Ground proximity warning computer TOVRIXGPWS.
#include "frame/stub_gauge.h"

STUB_GAUGE(gpws_gauge, "TOVRIXGPWS", 256)
