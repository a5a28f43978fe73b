// The steps the bench's page asks for: the body of /api/set, /api/click or
// /api/mark is what a scenario step of that kind holds.
#pragma once

#include <string>

#include "sim/scenario.h"

namespace tovrix::app {

// The step of `kind` ("set", "click", "mark") a request's body gives,
// checked as a scenario file's step would be. host::ScenarioError naming
// the request otherwise.
host::Step request_step(const char* kind, const std::string& body);

}  // namespace tovrix::app
