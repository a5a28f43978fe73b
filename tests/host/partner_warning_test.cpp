// Gauges placed without the gauge they read through: one warning line each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/runner.h"

namespace {

TEST(PartnerWarnings, NameTheGaugeMissingAndWhatShows)
{
    const std::string radalt_without_gpws =
        "TOVRIXRADALT is placed without TOVRIXGPWS, the warning computer it reads the radio altitude through: it "
        "shows no radio altitude";
    const std::string radalt_without_comlnk =
        "TOVRIXRADALT is placed without TOVRIXComLnk, the sound link that keeps its power (XMLAltclk): it shows its "
        "failure flag";
    const std::string alerter_without_gpws =
        "TOVRIXALTALRT is placed without TOVRIXGPWS, the warning computer it reads the altitude through: its ALT lamp "
        "stays dark";
    struct Case {
        const char* name;
        std::vector<std::string> placed;
        std::vector<std::string> lines;
    } cases[] = {
        {"all three", {"TOVRIXComLnk", "TOVRIXGPWS", "TOVRIXRADALT", "TOVRIXALTALRT"}, {}},
        {"the radio altimeter alone", {"TOVRIXRADALT"}, {radalt_without_gpws, radalt_without_comlnk}},
        {"without the sound link", {"TOVRIXGPWS", "TOVRIXRADALT"}, {radalt_without_comlnk}},
        {"the alerter alone", {"TOVRIXALTALRT", "TOVRIXComLnk"}, {alerter_without_gpws}},
        {"gauges that need none", {"TOVRIXVSI", "TOVRIXALTALRTKNB"}, {}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(tovrix::host::partner_warnings(c.placed), c.lines) << c.name;
}

}  // namespace
