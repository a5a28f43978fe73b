// Stand-ins for the aircraft's own instruments: the attitude indicator,
// altimeter, heading indicator, clock, flap indicator, gear panel and warning
// test switches that the simulator's panel brings and neither module
// provides. The host draws them as plain generated faces with needles, in a
// blue-grey of their own, so that a panel picture looks like a cockpit and
// its flap and gear marks show something; they are not the simulator's art
// and not ours.
//
// Inputs (tokens of the simulated aircraft): 74 altitude (ft) turns the
// altimeter's needles, 907 flaps the flap needle, 333 and 334 the gear
// lamps and lever. No token the modules read carries pitch, bank, heading or
// the time of day: the attitude indicator shows level flight, the heading
// indicator north and the clock ten past ten.
#pragma once

#include <vector>

#include "display/display_list.h"
#include "display/panel_config.h"
#include "sim/sim.h"

namespace tovrix::host {

// What a stand-in shows, in picture pixels, its window's top at `top`.
std::vector<HostShape> draw_stand_in(const PanelStandIn& stand_in, double top, const Sim& sim);

}  // namespace tovrix::host
