#include "bench/step_request.h"

#include <nlohmann/json.hpp>

namespace tovrix::app {

using json = nlohmann::ordered_json;

host::Step request_step(const char* kind, const std::string& body)
{
    json value = json::parse(body, nullptr, false);
    if (value.is_discarded()) throw host::ScenarioError("request: not valid JSON");
    // The one step of a scenario: its messages are the file's ("request:
    // step 1: ...").
    return host::parse_step(json{{kind, std::move(value)}}, "request", "step 1");
}

}  // namespace tovrix::app
