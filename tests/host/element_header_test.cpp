// Element headers name their gauge: the host's check at placement, and both
// modules' every element passing it.
#include <gtest/gtest.h>

#include <string>

#include "sim/module.h"
#include "sim/panel.h"

namespace {

using tovrix::host::element_chain;
using tovrix::host::element_header_problem;
using tovrix::host::GaugeInstance;
using tovrix::host::Module;

TEST(ElementHeader, ProblemLineNamesGaugeAndElement)
{
    GAUGEHDR own{.gauge_name = "OWN"};
    GAUGEHDR placed{.gauge_name = "PLACED"};
    GAUGEHDR elsewhere{.gauge_name = "ELSEWHERE"};
    // Only PLACED is in the list. That decides the wording for a foreign header: a gauge found
    // here is named, while ELSEWHERE is reported just as another gauge.
    const GaugeInstance instances[] = {{&placed, {}, {}, {}}};
    struct Case {
        const char* name;
        GAUGEHDR* header;
        int32_t type;
        // The complete expected line; empty means the header is accepted.
        std::string line;
    } cases[] = {
        {"its own", &own, ELEMENT_TYPE_NEEDLE, ""},
        {"none", nullptr, ELEMENT_TYPE_STRING, "gauge OWN: element 3 (string) names no gauge in its header"},
        {"a placed one", &placed, ELEMENT_TYPE_ICON, "gauge OWN: element 3 (icon)'s header names gauge PLACED"},
        {"an unplaced one",
         &elsewhere,
         ELEMENT_TYPE_MOVING_IMAGE,
         "gauge OWN: element 3 (moving image)'s header names another gauge"},
        {"an unknown kind", nullptr, 6, "gauge OWN: element 3 (element) names no gauge in its header"},
    };
    // The owner and the index 3 stay fixed while element type and header vary. Type 6 has no kind
    // name, so its line says plain "element".
    for (const Case& c : cases) {
        ELEMENT_HEADER element{.element_type = c.type, .gauge_header = c.header};
        EXPECT_EQ(element_header_problem(own, element, 3, instances), c.line) << c.name;
    }
    // A foreign module's name stays on the line.
    GAUGEHDR odd{.gauge_name = "TWO\nLINES"};
    // The header is left null to reach a line that quotes the owner's name, whose newline must
    // come out as the four characters \x0a.
    ELEMENT_HEADER element{.element_type = ELEMENT_TYPE_NEEDLE};
    EXPECT_EQ(element_header_problem(odd, element, 0),
              "gauge TWO\\x0aLINES: element 0 (needle) names no gauge in its header");
}

TEST(ElementHeader, EveryElementOfBothModulesNamesItsGauge)
{
    PANELS table{};
    size_t elements = 0;
    for (const char* name : {"TOVRIX", "TOVRIX_PNLFLD"}) {
        // The module lives for one pass of the loop, so the gauges and chains taken from it are
        // used only inside that pass.
        Module module(std::filesystem::path(TOVRIX_TEST_MODULE_DIR) / (std::string(name) + ".so"), &table);
        for (GAUGEHDR* gauge : module.gauges()) {
            // The chain is gathered from the gauge's first list entry, and an element's position
            // in it is the index a problem line would show.
            const auto chain = element_chain(gauge->elements_list[0]);
            for (size_t e = 0; e < chain.size(); ++e) EXPECT_EQ(element_header_problem(*gauge, *chain[e], e), "");
            elements += chain.size();
        }
    }
    // The total over both modules guards the loops above: a chain that came back empty or short
    // would otherwise pass with nothing checked.
    EXPECT_EQ(elements, 89u);
}

}  // namespace
