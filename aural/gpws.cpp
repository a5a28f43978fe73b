// Ground proximity warning computer TOVRIXGPWS.
#include "frame/stub_gauge.h"
#include "aural/gpws_inputs.h"

MODULE_VAR radioAltitudeVar = {614, 0};
MODULE_VAR altitudeVar = {74, 0};


STUB_GAUGE(gpws_gauge, "TOVRIXGPWS", 256)
