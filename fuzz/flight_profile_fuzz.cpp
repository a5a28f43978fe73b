// The flight profile reader: any bytes are told a scenario, a profile or
// neither (a ProfileError of one line); any profile converts to a scenario
// the scenario reader takes, unless the flight as a whole is beyond a run's
// bounds, or is refused with a ProfileError of one line. No crash, no
// overflow in what is computed from its numbers, no deep recursion.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_file.h"
#include "profile/flight_profile.h"
#include "sim/scenario.h"

namespace {

bool one_line(const std::exception& e)
{
    const std::string message = e.what();
    return message.rfind("fuzz.json: ", 0) == 0 && message.find('\n') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tovrix::host;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        flight_file_kind(text, "fuzz.json");
    } catch (const ProfileError& e) {
        tovrix::fuzz::require(one_line(e));
    }
    std::string scenario;
    try {
        scenario = scenario_from_profile(text, "fuzz.json");
    } catch (const ProfileError& e) {
        tovrix::fuzz::require(one_line(e));
        return 0;
    }
    try {
        parse_scenario(scenario, "fuzz.json");
    } catch (const ScenarioError& e) {
        // Only the flight's length or clicks, never its form.
        tovrix::fuzz::require(one_line(e) && std::string(e.what()).rfind("fuzz.json: steps: ", 0) == 0);
    }
    return 0;
}
