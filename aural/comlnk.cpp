// Cockpit sound link TOVRIXComLnk.
#include "frame/stub_gauge.h"

STUB_GAUGE(comlnk_gauge, "TOVRIXComLnk", 256)
