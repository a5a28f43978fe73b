// The timeline of a run as an SVG picture that scales to its window: radio
// altitude, vertical speed, airspeed and N1 over time, every aural event
// marked and named, each looping identifier in a lane of its own, a legend,
// and the phases of the flight along the bottom (laid out by
// timeline_layout.h).
#pragma once

#include <ostream>
#include <string>

#include "report/flight_record.h"

namespace tovrix::app {

void write_timeline_svg(std::ostream& out, const FlightRecord& record, const std::string& title);

}  // namespace tovrix::app
