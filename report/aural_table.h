// The table of a run's aural events, for people.
#pragma once

#include <ostream>
#include <string>

#include "report/flight_record.h"

namespace tovrix::app {

// "m:ss.ss"
std::string clock_time(double seconds);

// One line a heading, then one line per aural event in order: its time, what
// happened, the sound and what it is, its cause, how the aircraft flew then
// and the phase of the flight.
void write_aural_table(std::ostream& out, const FlightRecord& record);

}  // namespace tovrix::app
