// tovrix convert: the scenario a flight profile flies.
#include <iostream>
#include <memory>
#include <stdexcept>

#include "apps/tovrix/command.h"
#include "profile/flight_file.h"
#include "formats/output_file.h"

namespace tovrix::cli {

namespace {

struct ConvertArguments {
    std::string profile;
    std::string out = "-";
};

// The scenario a flight profile flies, on standard output or under a
// temporary name put in place once written whole.
int convert(const ConvertArguments& a)
{
    const std::string text = tovrix::app::convert_profile(a.profile);
    if (a.out == "-") {
        std::cout << text << std::flush;
        if (!std::cout) throw std::runtime_error("writing the scenario failed");
        return 0;
    }
    host::write_output(a.out, text);
    return 0;
}

}  // namespace

Command convert_command(CLI::App& app)
{
    auto a = std::make_shared<ConvertArguments>();
    auto* cmd = app.add_subcommand("convert", "Write the scenario a flight profile flies (docs/flight-profile.md)");
    cmd->add_option("profile", a->profile, "Flight profile file (JSON)")->required();
    cmd->add_option("--out", a->out, "Scenario file to write, or - for standard output")->capture_default_str();
    return {cmd, [a] { return convert(*a); }};
}

}  // namespace tovrix::cli
