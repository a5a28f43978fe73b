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
// lamps and lever. The clock runs with the flight's time, from ten past ten
// at its start. No token the modules read carries pitch, bank or heading:
// the attitude indicator shows level flight and the heading indicator north.
// A stand-in reads tokens as the host does, not as a gauge looks them up:
// nothing it reads counts as read by the gauges.
#pragma once

#include <vector>

#include "display/display_list.h"
#include "display/panel_config.h"
#include "sim/sim.h"

namespace tovrix::host {

// What a stand-in shows, in picture pixels, its window's top at `top`,
// `seconds` into the flight (frames flown over the frame rate).
std::vector<HostShape> draw_stand_in(const PanelStandIn& stand_in, double top, const Sim& sim, double seconds = 0.0);

}  // namespace tovrix::host
