// A live session's recording as its file says it: the scenario the session
// was told, written so that parse_scenario reads it back into the same
// scenario and `tovrix run` flies it to the same event log.
#pragma once

#include <string>

#include "sim/scenario.h"

namespace tovrix::host {

// A scenario as its file says it, one step a line.
std::string write_scenario(const Scenario& scenario);

// One step as the scenario's line gives it: {"click":{"gauge":...}}.
std::string write_step(const Step& step);

}  // namespace tovrix::host
