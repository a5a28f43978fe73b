// Signs panel TOVRIXSGN.
#include "frame/stub_gauge.h"

STUB_GAUGE(signs_gauge, "TOVRIXSGN", 4096)
