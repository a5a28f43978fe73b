// What each gauge needs on its panel: the gauges it reads through, and what
// it shows placed without one. The knowledge is the gauges', written beside
// their other notes (docs/gauges.notes.md, `needs:` lines) and carried in the
// gauge reference tools/gaugedoc writes (share/tovrix/gauges.json); the host
// only reads it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tovrix::host {

// `gauge` placed without `needs` shows what `why` says ("the warning computer
// it reads the radio altitude through: it shows no radio altitude").
struct GaugeNeed {
    std::string gauge;
    std::string needs;
    std::string why;
};

// The needs of every gauge of a gauge reference's text (an array of modules,
// each with its "gauges", each with its "name" and, if it needs any, its
// "needs": [{"gauge": NAME, "why": TEXT}...]), in the reference's order. A
// gauge without "needs" needs nothing. InputError "FILE: PLACE: what is
// wrong" for text that is no gauge reference and for a malformed needs entry.
std::vector<GaugeNeed> gauge_needs(const std::string& text, const std::string& file);

// The same, read from the file; InputError also when it cannot be read.
std::vector<GaugeNeed> read_gauge_needs(const std::filesystem::path& file);

// Where the build puts the gauge reference of our modules:
// ../share/tovrix/gauges.json beside the running program.
std::filesystem::path default_gauge_reference();

}  // namespace tovrix::host
