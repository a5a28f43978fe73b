// The case-table format: what the harness refuses, how a table is flown, and
// what a failing case reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/support/case_table.h"

namespace {

using tovrix::test::CaseFileError;
using tovrix::test::check_case;
using tovrix::test::fly;
using tovrix::test::Json;
using tovrix::test::parse_case_table;

// Each row is a document the parser must refuse, with the exact message it must give. Several rows
// break more than one rule, so the table also fixes which fault is reported first: "no why" has an
// empty "cases" list as well, yet the message is about the "why", and "unknown key" has no "cases"
// at all but is refused for "case".
TEST(CaseTable, RefusesAFileThatDoesNotExplainItself)
{
    struct Case {
        const char* reason;
        const char* text;
        const char* message;  // the whole message after "t.json: "
    } const cases[] = {
        {"no name", R"({"why": "w", "cases": []})", "needs a \"name\": what the file's cases check, in a few words"},
        {"no why",
         R"({"name": "n", "cases": []})",
         "needs a \"why\": one line saying what it checks and why that matters in the cockpit"},
        {"blank why",
         R"({"name": "n", "why": " ", "cases": []})",
         "\"why\" must be a line of text: one line saying what it checks and why that matters in the cockpit"},
        {"why of two lines", "{\"name\": \"n\", \"why\": \"a\\nb\", \"cases\": []}", "\"why\" must be one line"},
        {"the scenario of old",
         R"({"name": "n", "why": "w", "scenario": {}, "events": []})",
         "\"scenario\": the set-up goes in \"setup\" and the steps in named cases (see docs/developing.md)"},
        {"unknown key", R"({"name": "n", "why": "w", "case": []})", "unknown key \"case\""},
        {"steps in the setup",
         R"({"name": "n", "why": "w", "setup": {"steps": []}, "cases": []})",
         "\"setup\" holds no steps: they belong to the cases"},
        {"no cases", R"({"name": "n", "why": "w", "cases": []})", "needs \"cases\", a list of at least one named case"},
        {"case without a name",
         R"({"name": "n", "why": "w", "cases": [{"why": "w", "steps": [], "events": []}]})",
         "case 1: needs a \"name\": what the case checks, in a few words"},
        {"case without a why",
         R"({"name": "n", "why": "w", "cases": [{"name": "a", "why": "w", "steps": [], "events": []}, {"name": "b", "steps": [], "events": []}]})",
         "case 2 \"b\": needs a \"why\": one line saying what it checks and why that matters in the cockpit"},
        {"case that checks nothing",
         R"({"name": "n", "why": "w", "cases": [{"name": "a", "why": "w", "steps": []}]})",
         "case 1 \"a\": checks nothing: give it \"events\", \"trace\" or both"},
        {"misspelt expectation",
         R"({"name": "n", "why": "w", "cases": [{"name": "a", "why": "w", "steps": [], "event": []}]})",
         "case 1 \"a\": unknown key \"event\""},
        {"two cases of one name",
         R"({"name": "n", "why": "w", "cases": [{"name": "a", "why": "w", "steps": [], "events": []}, {"name": "a", "why": "v", "steps": [], "events": []}]})",
         "two cases are named \"a\""},
        {"step why not text",
         R"({"name": "n", "why": "w", "cases": [{"name": "a", "why": "w", "steps": [{"frames": 1, "why": 3}], "events": []}]})",
         "case 1 \"a\", step 1: \"why\" must be a line of text"},
        {"trace check in another case's frames",
         R"({"name": "n", "why": "w", "cases": [{"name": "a", "why": "w", "steps": [{"frames": 2}], "events": []},
             {"name": "b", "why": "w", "steps": [{"ramp": {"tokens": {"65": 1}}, "frames": 3}], "trace": [{"frame": 2, "named": {}}]}]})",
         "case 2 \"b\": trace check at frame 2 lies outside the case's frames 3 to 5"},
    };
    // In the last row the first case flies 2 frames and the second a ramp of 3, so the second owns
    // frames 3 to 5 and its check at frame 2 falls in the first case's stretch. This shows that a
    // ramp step's "frames" count like those of a plain step.
    for (const Case& c : cases) {
        try {
            // Returning at all is the failure here. ADD_FAILURE does not stop the test, so the
            // remaining rows are still tried; an exception of another type is not caught and ends
            // the test.
            parse_case_table(c.text, "t.json");
            ADD_FAILURE() << c.reason << ": accepted";
        } catch (const CaseFileError& e) {
            // The whole text is compared, not a part of it, so rewording a message in the parser
            // means changing its row here too.
            EXPECT_EQ(std::string(e.what()), std::string("t.json: ") + c.message) << c.reason;
        }
    }
}

// The signs panel alone: loading at install, a chime for each switch turned
// on, silence for one turned off, unloading at the end.
constexpr const char* signs = R"({
  "name": "signs", "why": "w", "setup": {"gauges": ["TOVRIXSGN"]},
  "cases": [
    {"name": "on", "why": "w", "steps": [{"click": {"gauge": "TOVRIXSGN", "x": 10, "y": 10}, "why": "left switch"}, {"frames": 1}],
     "events": [{"frame": 0, "event": "library", "state": "loaded"},
                {"frame": 0, "event": "play", "file": "sound\\TOVRIX\\ZV4Signs.wav", "id": "", "loop": 0}]},
    {"name": "off", "why": "w", "steps": [{"mark": "left again"}, {"click": {"gauge": "TOVRIXSGN", "x": 10, "y": 10}}, {"frames": 2}],
     "events": [{"frame": 1, "event": "mark", "label": "left again"}],
     "trace": [{"frame": 3, "gauge": "TOVRIXSGN", "index": 1, "value": 0}]},
    {"name": "right on", "why": "w", "steps": [{"click": {"gauge": "TOVRIXSGN", "x": 70, "y": 10}}],
     "events": [{"frame": 3, "event": "play", "file": "sound\\TOVRIX\\ZV4Signs.wav", "id": "", "loop": 0},
                {"frame": 3, "event": "terminate"}, {"frame": 3, "event": "library", "state": "unloaded"}]}
  ]})";

// Checks the joined list of steps first and then flies it, so a fault in the joining shows up
// apart from one in the checking.
TEST(CaseTable, FliesTheCasesAsOneScenarioEachOpenedByItsName)
{
    auto table = parse_case_table(signs, "signs.json");
    Json steps = tovrix::test::flight(table)["steps"];
    // Each case's steps follow a mark with its name, and the "why" of the first click ("left
    // switch") is gone. The mark "left again" is the second case's own step and stays after the
    // opening mark "off".
    EXPECT_EQ(steps, Json::parse(R"([{"mark": "on"}, {"click": {"gauge": "TOVRIXSGN", "x": 10, "y": 10}}, {"frames": 1},
                                     {"mark": "off"}, {"mark": "left again"}, {"click": {"gauge": "TOVRIXSGN", "x": 10, "y": 10}}, {"frames": 2},
                                     {"mark": "right on"}, {"click": {"gauge": "TOVRIXSGN", "x": 70, "y": 10}}])"));
    // Each case sees only its stretch: the first with the loading, the last
    // with the unloading, a mark of its own but not the one that opens it.
    auto log = fly(table);
    // The frames run on across the cases: "on" flies frame 1, "off" frames 2 and 3, and "right on"
    // none, so the click of the last case and the unloading are all logged at frame 3. Events of
    // two cases can thus share a frame number, and it is the opening marks that tell them apart.
    for (size_t i = 0; i < table.cases.size(); ++i)
        EXPECT_EQ(check_case(table, i, log), std::vector<std::string>{}) << i;
}

// The signs table with one change to its expectations.
tovrix::test::CaseTable signs_with(const std::function<void(Json&)>& change)
{
    // Parsed afresh on each call, so one test's change cannot reach another's table.
    Json doc = Json::parse(signs);
    // The change edits the plain JSON, before any Case exists. It may touch expectations freely,
    // but the result must still follow the format, or the parse below throws CaseFileError.
    change(doc);
    return parse_case_table(doc.dump(), "signs.json");
}

// Only the expectation is changed, not the steps, so the flight still plays the chime and the log
// holds one event more than the case lists.
TEST(CaseTable, AFailureNamesTheCaseTheMarkAndTheFrameWithAShortDiff)
{
    // The right switch expected to stay silent.
    auto table = signs_with([](Json& doc) { doc["cases"][2]["events"].erase(0); });
    auto log = fly(table);
    // The missing expectation appears as a "+" line, while the two events that agree are kept as
    // context, indented without a sign. The frame named is that of the first difference. Keys
    // stand in alphabetical order because the JSON library sorts them when it writes an object,
    // whatever their order in the table, and each backslash of the path is doubled by JSON and
    // again by C++.
    EXPECT_EQ(
        check_case(table, 2, log),
        std::vector<std::string>{
            "signs.json: case \"right on\": after mark \"right on\", frame 3: events differ (- expected, + actual):\n"
            "  + {\"event\":\"play\",\"file\":\"sound\\\\TOVRIX\\\\ZV4Signs.wav\",\"frame\":3,\"id\":\"\",\"loop\":0}\n"
            "    {\"event\":\"terminate\",\"frame\":3}\n"
            "    {\"event\":\"library\",\"frame\":3,\"state\":\"unloaded\"}\n"});
    EXPECT_EQ(check_case(table, 1, log), std::vector<std::string>{}) << "the other cases still pass";
}

// The click in "off" turns the left switch back off, so the traced value is 0 and expecting 1 must
// fail. Both "off" and "left again" are passed at frame 1, before the checked frame 3, and the
// later of the two is the one named.
TEST(CaseTable, ATraceFailureNamesTheLastMarkBeforeItsFrame)
{
    auto table = signs_with([](Json& doc) { doc["cases"][1]["trace"][0]["value"] = 1; });
    // The events of this case still agree, so the trace problem is the only one in the list.
    EXPECT_EQ(check_case(table, 1, fly(table)),
              std::vector<std::string>{"signs.json: case \"off\": after mark \"left again\", frame 3: TOVRIXSGN "
                                       "element 1 value: expected 1, got 0"});
}

// Checks that a case with a great many unexpected events still gives one readable problem instead
// of a line for every event.
TEST(CaseTable, ALongDifferenceIsCutShort)
{
    // Twenty frames of the warning computer's stops where none are expected.
    auto table = parse_case_table(
        R"({"name": "n", "why": "w", "setup": {"gauges": ["TOVRIXGPWS"], "tokens": {"333": 5000, "907": 2}},
        "cases": [{"name": "quiet", "why": "w", "steps": [{"frames": 20}], "ignore": ["library", "terminate"], "events": []}]})",
        "gpws.json");
    // With "library" and "terminate" ignored, loading and unloading add nothing to the difference,
    // so the count below depends on the frames flown alone.
    auto problems = check_case(table, 0, fly(table));
    // An assertion that ends the test, since the lines below read problems[0], which an empty list
    // does not have.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("after mark \"quiet\", frame 1: events differ"), std::string::npos) << problems[0];
    // The count covers only the events left out: six are shown, so the flight logged 6 + 154 = 160
    // of them.
    EXPECT_NE(problems[0].find("  + ... 154 more\n"), std::string::npos) << problems[0];
    // Eight line ends: the heading, six events and the line that counts the rest.
    EXPECT_EQ(std::count(problems[0].begin(), problems[0].end(), '\n'), 8) << problems[0];
}

}  // namespace
