#include "bench/step_request.h"

#include <nlohmann/json.hpp>

namespace tovrix::app {

using nlohmann::json;

host::Step request_step(const char* kind, const std::string& body)
{
    json value = json::parse(body, nullptr, false);
    if (value.is_discarded()) throw host::ScenarioError("request: not valid JSON");
    json file = {{"steps", json::array({json{{kind, std::move(value)}}})}};
    host::Scenario s = host::parse_scenario(file.dump(), "request");
    return s.steps.front();
}

}  // namespace tovrix::app
