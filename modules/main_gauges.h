// The gauge headers of the main module, in Linkage order.
#pragma once

#include "frame/gauge.h"

extern GAUGEHDR comlnk_gauge;        // TOVRIXComLnk
extern GAUGEHDR gpws_gauge;          // TOVRIXGPWS
extern GAUGEHDR signs_gauge;         // TOVRIXSGN
extern GAUGEHDR vsi_gauge;           // TOVRIXVSI
extern GAUGEHDR airspeed_gauge;      // TOVRIXASPD
extern GAUGEHDR e1n1_gauge;          // TOVRIX_E1N1
extern GAUGEHDR e2n1_gauge;          // TOVRIX_E2N1
extern GAUGEHDR e1n2_gauge;          // TOVRIX_E1N2
extern GAUGEHDR e2n2_gauge;          // TOVRIX_E2N2
extern GAUGEHDR epr1_gauge;          // TOVRIX_EPR1
extern GAUGEHDR epr2_gauge;          // TOVRIX_EPR2
extern GAUGEHDR epr_knob1_gauge;     // TOVRIX_EPRKNB1
extern GAUGEHDR epr_knob2_gauge;     // TOVRIX_EPRKNB2
extern GAUGEHDR altalrt_gauge;       // TOVRIXALTALRT
extern GAUGEHDR radalt_gauge;        // TOVRIXRADALT
extern GAUGEHDR altalrt_knob_gauge;  // TOVRIXALTALRTKNB
