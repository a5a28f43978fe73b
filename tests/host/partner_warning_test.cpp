// Gauges placed without the gauge they read through: one warning line each.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/input_file.h"
#include "sim/gauge_needs.h"
#include "sim/runner.h"

namespace {

// The gauge reference the build writes.
const std::filesystem::path reference = std::filesystem::path(TOVRIX_TEST_SHARE_DIR) / "gauges.json";

TEST(PartnerWarnings, NameTheGaugeMissingAndWhatShows)
{
    // The expected lines are written out in full. Their reasons come from the reference that the
    // build writes, so rewording a gauge's note there means changing the text here too.
    const std::string radalt_without_gpws =
        "TOVRIXRADALT is placed without TOVRIXGPWS, the warning computer it reads the radio altitude through: it "
        "shows no radio altitude";
    const std::string radalt_without_comlnk =
        "TOVRIXRADALT is placed without TOVRIXComLnk, the sound link that keeps its power (XMLAltclk): it shows its "
        "failure flag";
    const std::string alerter_without_gpws =
        "TOVRIXALTALRT is placed without TOVRIXGPWS, the warning computer it reads the altitude through: its ALT lamp "
        "stays dark";
    // The radio altimeter alone lacks two partners and gets two lines, the warning computer's
    // before the sound link's. With TOVRIXGPWS placed, just the second remains.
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
    // The needs as the build carries them from the gauges' notes.
    const auto needs = tovrix::host::read_gauge_needs(reference);
    // Whole lists are compared, so an extra line or another order fails as well. An empty list
    // stands for no warning.
    for (const Case& c : cases) EXPECT_EQ(tovrix::host::partner_warnings(c.placed, needs), c.lines) << c.name;
}

// A reference that names no needs (an older one, or a module of someone
// else's) warns of nothing; a gauge it does not list needs nothing.
TEST(PartnerWarnings, NoneWithoutNeeds)
{
    // Here the reference is given as text, so cases can be tried that the built one does not
    // contain.
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> placed;
    } cases[] = {
        {"no needs key", R"([{"module": "TOVRIX", "gauges": [{"name": "TOVRIXRADALT"}]}])", {"TOVRIXRADALT"}},
        {"needs empty",
         R"([{"module": "TOVRIX", "gauges": [{"name": "TOVRIXRADALT", "needs": []}]}])",
         {"TOVRIXRADALT"}},
        {"a gauge it does not list",
         R"([{"module": "TOVRIX", "gauges": [{"name": "TOVRIXRADALT", "needs": [{"gauge": "TOVRIXGPWS", "why": "w"}]}]}])",
         {"FOREIGN_GAUGE"}},
    };
    // In the last case TOVRIXRADALT has a need that is not met, but it is not placed. Needs are
    // looked up for the gauges placed, and FOREIGN_GAUGE has no entry.
    for (const Case& c : cases)
        EXPECT_EQ(tovrix::host::partner_warnings(c.placed, tovrix::host::gauge_needs(c.text, "gauges.json")),
                  std::vector<std::string>{})
            << c.name;
}

// A reference that is not one, or a malformed need, is refused naming the
// file and the place.
TEST(PartnerWarnings, MalformedReferenceRefused)
{
    // The text stops right after the "needs" key. Each case that uses it adds the value and then
    // }]}] to close the gauge, the list of gauges, the module and the outer array.
    const std::string gauge = R"([{"module": "TOVRIX", "gauges": [{"name": "TOVRIXRADALT", "needs": )";
    struct Case {
        const char* name;
        std::string text;
        // The beginning of the message, not all of it. Modules are counted from 1 and needs from
        // 0, so the bare name that follows a good need is reported as needs[1].
        std::string error;
    } cases[] = {
        {"not JSON", "[{", "gauges.json: not valid JSON"},
        {"not an array",
         R"({"module": "TOVRIX"})",
         "gauges.json: not a gauge reference: an array of modules is needed"},
        {"module without gauges",
         R"([{"module": "TOVRIX"}])",
         "gauges.json: module 1: a module is an object with an array of \"gauges\""},
        {"gauge without a name",
         R"([{"gauges": [{"needs": []}]}])",
         "gauges.json: module 1: a gauge is an object with its \"name\""},
        {"needs not an array",
         gauge + R"("TOVRIXGPWS"}]}])",
         "gauges.json: gauge \"TOVRIXRADALT\": needs: an array of the gauges it needs is needed"},
        {"need without why",
         gauge + R"([{"gauge": "TOVRIXGPWS"}]}]}])",
         "gauges.json: gauge \"TOVRIXRADALT\": needs[0]: a need is an object of the \"gauge\" needed and \"why\", both "
         "text"},
        {"need a bare name",
         gauge + R"([{"gauge": "TOVRIXGPWS", "why": "w"}, "TOVRIXComLnk"]}]}])",
         "gauges.json: gauge \"TOVRIXRADALT\": needs[1]: a need is"},
    };
    for (const Case& c : cases) {
        try {
            tovrix::host::gauge_needs(c.text, "gauges.json");
            // Reached only if the malformed text was accepted. An exception of another type is not
            // caught here and fails the test by itself.
            ADD_FAILURE() << c.name << ": taken";
        } catch (const tovrix::host::InputError& e) {
            // rfind with position 0 can match only at the very start, so this tests for a prefix:
            // the message has to open with the file's name.
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << c.name << ": " << e.what();
        }
    }
}

}  // namespace
