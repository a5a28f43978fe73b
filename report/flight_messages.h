// What the main job tells its user once a flight is flown: the warnings of
// sounds that stayed silent, and the line naming what it wrote.
#pragma once

#include <string>
#include <vector>

#include "report/flight_job.h"

namespace tovrix::app {

// The warnings of sound paths refused and sound files that could not be
// read, each one line without the leading "tovrix: "; `track` names the WAV
// they are silent in (empty: no track written).
std::vector<std::string> silent_sound_warnings(const FlightSummary& flown,
                                               const FlightJob& job,
                                               const std::string& track);

// "FILE: 11:34.00 flown, 50 aural events; wrote a, b and N panel pictures in
// DIR/pictures", without the leading "tovrix: ".
std::string written_line(const std::string& file, const FlightSummary& flown, const FlightJob& job);

}  // namespace tovrix::app
