// The gauge headers of the panel-flood module, in Linkage order.
#pragma once

#include "frame/gauge.h"

extern GAUGEHDR cpnl_gauge;     // TOVRIXCPNL
extern GAUGEHDR cpnlb_gauge;    // TOVRIXCPNLB
extern GAUGEHDR fopnl_gauge;    // TOVRIXFOPNL
extern GAUGEHDR fopnlb_gauge;   // TOVRIXFOPNLB
extern GAUGEHDR cpnl4_gauge;    // TOVRIX4CPNL
extern GAUGEHDR cpnl4b_gauge;   // TOVRIX4CPNLB
extern GAUGEHDR fopnl4_gauge;   // TOVRIX4FOPNL
extern GAUGEHDR fopnl4b_gauge;  // TOVRIX4FOPNLB
extern GAUGEHDR ovhd_gauge;     // TOVRIXOVHD
extern GAUGEHDR ovhd2_gauge;    // TOVRIXOVHD2
