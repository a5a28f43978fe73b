#include "profile/flight_file.h"

#include <nlohmann/json.hpp>

#include "formats/input_file.h"
#include "profile/flight_profile.h"

namespace tovrix::app {

host::Scenario load_flight(const std::filesystem::path& file)
{
    std::string text;
    try {
        text = host::read_input_file(file, host::scenario_file_limit);
    } catch (const host::InputError& e) {
        throw host::ScenarioError(e.what());
    }
    return parse_flight(std::move(text), file.string());
}

host::Scenario parse_flight(std::string text, const std::string& source)
{
    if (host::flight_file_kind(text, source) != host::FlightFileKind::profile)
        return host::parse_scenario(text, source);
    host::Scenario scenario = host::parse_scenario(host::scenario_from_profile(text, source), source);
    // Each phase opens with the mark of its name: its steps are named by it,
    // as the profile's own messages name them.
    size_t phase = 0;
    std::string place;
    for (const host::Step& step : scenario.steps) {
        if (const auto* mark = std::get_if<host::MarkStep>(&step))
            place = "phase " + std::to_string(++phase) + " " + host::echoed(mark->label, 40);
        scenario.step_places.push_back(place.empty() ? "step " + std::to_string(scenario.step_places.size() + 1)
                                                     : place);
    }
    return scenario;
}

std::string convert_profile(const std::filesystem::path& file)
{
    const std::string source = file.string();
    const std::string text = host::read_input_file(file, host::scenario_file_limit);
    if (host::flight_file_kind(text, source) != host::FlightFileKind::profile) {
        // Text that is not JSON is neither kind: refused as run refuses it,
        // at the line and column where it stops being JSON.
        if (!nlohmann::ordered_json::accept(text)) host::parse_scenario(text, source);
        throw host::ProfileError(source +
                                 ": not a flight profile (no \"phases\", \"initial\" or \"field_elevation_ft\"); "
                                 "convert takes a flight profile and writes its scenario");
    }
    std::string scenario = host::scenario_from_profile(text, source);
    // What the reader would refuse of the flight as a whole (its length) is
    // refused here, not when it is run.
    host::parse_scenario(scenario, source);
    return scenario;
}

}  // namespace tovrix::app
