// The timeline of a run as an SVG picture: radio altitude and vertical speed
// over time, with every aural event marked and named, loops drawn as bands
// from their start to their end, and the phases of the flight along the
// bottom.
#pragma once

#include <ostream>
#include <string>

#include "apps/tovrix/flight_record.h"

namespace tovrix::app {

void write_timeline_svg(std::ostream& out, const FlightRecord& record, const std::string& title);

}  // namespace tovrix::app
