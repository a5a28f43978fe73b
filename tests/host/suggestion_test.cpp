// The name an error line suggests for one it does not know.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "formats/suggestion.h"

namespace {

using tovrix::host::closest_name;
using tovrix::host::did_you_mean;

TEST(Suggestion, NamesTheKnownNameMeant)
{
    // The last case starts from gauges.begin() + 4, which leaves TOVRIXOVHD alone, so keep that
    // name last when adding to this list.
    const std::vector<std::string_view> gauges = {"TOVRIXVSI", "TOVRIXSGN", "TOVRIX_E1N1", "TOVRIX_E2N1", "TOVRIXOVHD"};
    const std::vector<std::string_view> kinds = {"frames", "set", "ramp", "click", "remove", "place", "mark"};
    struct Case {
        const char* reason;
        std::string_view wanted;
        // Held by reference: the rows that give a braced list bind it to a temporary, which
        // aggregate initialization keeps alive as long as cases itself.
        const std::vector<std::string_view>& known;
        std::string_view meant;  // empty: none
    } const cases[] = {
        {"another case", "tovrixvsi", gauges, "TOVRIXVSI"},
        {"a letter left out", "TOVRIXVS", gauges, "TOVRIXVSI"},
        {"two neighbours swapped", "TOVRIXVIS", gauges, "TOVRIXVSI"},
        {"a case-only match beats a nearer edit", "tovrix_e2n1", gauges, "TOVRIX_E2N1"},
        {"a tie goes to the first", "TOVRIX_E3N1", gauges, "TOVRIX_E1N1"},
        {"three edits from a long name are another gauge", "TOVRIXVSI", {gauges.begin() + 4, gauges.end()}, ""},
        {"a short word, one edit", "rmap", kinds, "ramp"},
        {"a short word, nothing close", "fly", kinds, ""},
        {"nothing known", "frames", {}, ""},
    };
    // The tie row fixes the order rule: TOVRIX_E3N1 is one letter from both TOVRIX_E1N1 and
    // TOVRIX_E2N1, and the earlier in the list wins.
    for (const Case& c : cases) EXPECT_EQ(closest_name(c.wanted, c.known), c.meant) << c.reason;
    // The answer is a ready suffix for an error line, separator included, and empty when nothing
    // is near.
    EXPECT_EQ(did_you_mean("stepz", std::vector<std::string_view>{"steps"}), "; did you mean \"steps\"?");
    EXPECT_EQ(did_you_mean("velocity", std::vector<std::string_view>{"steps"}), "");
}

}  // namespace
