// flightgen: writes the scenario a flight profile flies (profile/, the
// format in docs/flight-profile.md). The default flight is generated with
// it; `tovrix convert` does the same from the host.
//
//   flightgen PROFILE.json [-o SCENARIO.json]
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "formats/input_file.h"
#include "formats/output_file.h"
#include "profile/flight_profile.h"

namespace host = tovrix::host;

namespace {

constexpr int exit_bad_input = 2;

void write(const std::string& text, const std::string& output)
{
    if (output.empty() || output == "-") {
        std::cout << text << std::flush;
        if (!std::cout) throw std::runtime_error("writing the scenario failed");
        return;
    }
    host::write_output(output, text);
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app{"flightgen: writes the scenario a flight profile flies (docs/flight-profile.md)"};
    std::string input, output;
    app.add_option("profile", input, "Flight profile (JSON)")->required();
    app.add_option("-o,--out", output, "Scenario file to write, or - for standard output (the default)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help
        std::cerr << "flightgen: " << host::one_line(e.what(), 2000) << " (flightgen --help says more)\n";
        return exit_bad_input;
    }
    try {
        const std::string text = host::read_input_file(input, host::scenario_file_limit);
        write(host::scenario_from_profile(text, input), output);
    } catch (const host::InputError& e) {
        std::cerr << "flightgen: " << host::one_line(e.what(), 2000) << '\n';
        return exit_bad_input;
    } catch (const std::exception& e) {
        std::cerr << "flightgen: " << host::one_line(e.what(), 2000) << '\n';
        return 1;
    }
    return 0;
}
