// Flight profiles: a flight written in the pilot's terms (feet, knots,
// flap settings, phases of so many seconds) and the scenario it flies, with
// every token in the unit the gauges read it in. The format is described in
// docs/flight-profile.md.
#pragma once

#include <string>

#include "formats/input_file.h"

namespace tovrix::host {

// A profile that cannot be converted: the message names the file, the place
// ('phase 3 "take-off roll"', "initial") and what is wrong, in one line.
class ProfileError : public InputError {
public:
    using InputError::InputError;
};

// What a flight file is, told by its top-level keys: a JSON object with any
// of "phases", "initial" or "field_elevation_ft" (keys only a profile has)
// is a flight profile; any other object, and text that is not JSON, is left
// to the scenario reader.
enum class FlightFileKind { scenario, profile };

// ProfileError for JSON that is neither: a value other than an object, or an
// object with keys of both, a scenario's "steps", "gauges", "sound_library"
// or "named" beside a profile's.
FlightFileKind flight_file_kind(const std::string& text, const std::string& source);

// The scenario a profile flies, as the text of a scenario file: one step a
// line, numbers rounded to four decimals. `source` names the profile in the
// messages.
std::string scenario_from_profile(const std::string& text, const std::string& source);

}  // namespace tovrix::host
