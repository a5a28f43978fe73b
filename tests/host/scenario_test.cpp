// The scenario runner: its format, its frame numbering and its refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "sim/runner.h"
#include "tests/support/scenario_harness.h"
#include "tests/support/scratch_dir.h"

namespace {

using tovrix::host::ScenarioError;
using tovrix::test::Json;
using tovrix::test::run;

// Each entry goes through the harness's full run, not the parser alone, because some refusals
// depend on which gauges are placed when a step is reached. "removed twice", for example, is
// refused at step 3, after a valid removal and a frame. The test passes when a ScenarioError comes
// out whose one-line text names the scenario and holds the expected fragment.
TEST(Scenario, RefusesBadInputNamingThePlace)
{
    // The message is a fragment searched for anywhere in the text, so an entry can pin just the
    // part that matters to it. The case of a picture past the run relies on the 18 Hz used when no
    // rate is given: the 9 frames after the mark last 9 / 18 = 0.5 s, so a picture at 1 s has no
    // frame to fall on.
    struct Case {
        const char* reason;
        const char* scenario;
        const char* message;  // part of the message
    } const cases[] = {
        {"not JSON", "{", "not valid JSON"},
        {"not an object", "[]", "must be a JSON object"},
        {"unknown key", R"({"stepz": []})", "unknown key \"stepz\"; did you mean \"steps\"?"},
        {"unknown key, nothing close", R"({"velocity": 1})", "unknown key \"velocity\""},
        {"unknown step, what it saw",
         R"({"steps": [{"jump": 1}]})",
         "step 1: unknown kind of step \"jump\" (a step is one of frames, set, ramp, click, remove, place, mark)"},
        {"misspelt step beside frames",
         R"({"steps": [{"rmap": {}, "frames": 2}]})",
         "step 1: unknown key \"rmap\" beside \"frames\"; did you mean \"ramp\"?"},
        {"misspelt step alone",
         R"({"steps": [{"frmaes": 1}]})",
         "unknown kind of step \"frmaes\"; did you mean \"frames\"?"},
        {"step of several unknown keys",
         R"({"steps": [{"a": 1, "b": 2}]})",
         "unknown kind of step \"a\", \"b\" (a step is"},
        {"empty step", R"({"steps": [{}]})", "step 1: an empty step; a step is one of frames"},
        {"misspelt click key",
         R"({"steps": [{"click": {"gauge": "TOVRIXSGN", "x": 1, "y": 1, "buton": "left"}}]})",
         "unknown key \"buton\"; did you mean \"button\"?"},
        {"frames below 1", R"({"steps": [{"frames": 1}, {"frames": 0}]})", "step 2: \"frames\" must be at least 1"},
        {"fractional frames", R"({"steps": [{"frames": 1.5}]})", "step 1: \"frames\" must be a whole number"},
        {"extra key with frames", R"({"steps": [{"frames": 1, "x": 2}]})", "step 1: unknown key"},
        {"ramp without frames", R"({"steps": [{"ramp": {"tokens": {"65": 1}}}]})", "step 1: a ramp needs \"frames\""},
        {"non-numeric token", R"({"tokens": {"65": "fast"}})", "value of token 65 is not a number"},
        {"non-numeric named",
         R"({"steps": [{"set": {"named": {"XMLBus": true}}}]})",
         "step 1: value of named variable XMLBus"},
        {"bad token number", R"({"tokens": {"sixty": 1}})", "token \"sixty\" is not a positive token number"},
        {"unknown inputs key", R"({"steps": [{"set": {"tokenz": {}}}]})", "step 1: unknown key \"tokenz\""},
        {"click without y", R"({"steps": [{"click": {"gauge": "TOVRIXSGN", "x": 1}}]})", "step 1: a click needs \"y\""},
        {"bad button",
         R"({"steps": [{"click": {"gauge": "TOVRIXSGN", "x": 1, "y": 1, "button": "middle"}}]})",
         "\"button\" must be \"left\" or \"right\""},
        {"repeat 0",
         R"({"steps": [{"click": {"gauge": "TOVRIXSGN", "x": 1, "y": 1, "repeat": 0}}]})",
         "\"repeat\" must be at least 1"},
        {"rate 0", R"({"rate_hz": 0})", "\"rate_hz\" must be a positive number"},
        {"sound_library not bool", R"({"sound_library": 1})", "\"sound_library\" must be true or false"},
        {"gauges not names", R"({"gauges": [4]})", "\"gauges\" must be a list of gauge names"},
        {"unknown placed gauge", R"({"gauges": ["TOVRIXVSI", "TOVRIXHUD"]})", "gauges: unknown gauge \"TOVRIXHUD\""},
        {"unknown clicked gauge",
         R"({"steps": [{"click": {"gauge": "NOPE", "x": 1, "y": 1}}]})",
         "step 1: unknown gauge \"NOPE\""},
        {"unplaced clicked gauge",
         R"({"gauges": ["TOVRIXVSI"], "steps": [{"click": {"gauge": "TOVRIXSGN", "x": 1, "y": 1}}]})",
         "step 1: gauge \"TOVRIXSGN\" is not placed"},
        {"removed twice",
         R"({"gauges": ["TOVRIXVSI"], "steps": [{"remove": "TOVRIXVSI"}, {"frames": 1}, {"remove": "TOVRIXVSI"}]})",
         "step 3: gauge \"TOVRIXVSI\" is not placed"},
        {"place in other case",
         R"({"steps": [{"place": "TOVRIXvsi"}]})",
         "step 1: unknown gauge \"TOVRIXvsi\"; did you mean \"TOVRIXVSI\"?"},
        {"click misspelt",
         R"({"steps": [{"click": {"gauge": "TOVRIXSG", "x": 1, "y": 1}}]})",
         "did you mean \"TOVRIXSGN\"?"},
        {"gauge far from any", R"({"gauges": ["HUD"]})", "gauges: unknown gauge \"HUD\""},
        {"picture moment not a number",
         R"({"steps": [{"mark": "m", "picture_after_seconds": "soon"}]})",
         "step 1: \"picture_after_seconds\" must be a number of seconds from 0"},
        {"picture moment before its mark",
         R"({"steps": [{"mark": "m", "picture_after_seconds": -1}]})",
         "step 1: \"picture_after_seconds\" must be a number of seconds from 0"},
        {"picture moment past the run",
         R"({"steps": [{"frames": 2}, {"mark": "m", "picture_after_seconds": 1}, {"frames": 9}]})",
         "step 2: \"picture_after_seconds\" 1 is past the end of the run, 0.5 s after the mark"},
        {"picture moment misspelt",
         R"({"steps": [{"mark": "m", "picture_after_second": 1}]})",
         "step 1: unknown key \"picture_after_second\"; did you mean \"picture_after_seconds\"?"},
        {"gauge with its module",
         R"({"gauges": ["TOVRIX!TOVRIXVSI"]})",
         "unknown gauge \"TOVRIX!TOVRIXVSI\"; a gauge goes by its name alone: did you mean \"TOVRIXVSI\"?"},
        {"gauge with a misspelt module",
         R"({"gauges": ["TOVRX!TOVRIXVSI"]})",
         "did you mean \"TOVRIXVSI\"? (no module is named \"TOVRX\"; \"TOVRIX\" is)"},
    };
    // The table is walked with non-fatal checks, so one broken refusal does not hide the results
    // of the entries after it.
    for (const Case& c : cases) {
        try {
            run(c.scenario);
            // Reached only if nothing was thrown. Without it an accepted bad scenario would pass
            // unnoticed, since the other checks sit in the catch block.
            ADD_FAILURE() << c.reason << ": accepted";
        } catch (const ScenarioError& e) {
            std::string message = e.what();
            // Searching backwards from position 0 can match only at the very start, so this is a
            // starts-with test: 0 means the prefix is there, npos that it is not.
            EXPECT_EQ(message.rfind("test scenario: ", 0), 0u) << c.reason << ": " << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << c.reason << ": " << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << c.reason;
        }
    }
}

// Input made to break the reader or to ask for endless work: refused while
// parsing, before any module is loaded, with the file and the place.
// The tokens and named variables a scenario sets that no placed gauge read:
// a token counts once a gauge has looked it up, a named variable once a
// gauge has registered or checked it; the host's own ramps count for nothing.
TEST(Scenario, ReportsTheInputsNoGaugeRead)
{
    // Both lists are compared in order, not as sets. In the second case the set step names 9 and
    // 65 and the ramp then names 7 and 9; 65 is read by the gauge and 9 is already listed, which
    // leaves {9, 7}. B stays before A because the order is that of the scenario, not of the
    // alphabet.
    struct Case {
        const char* reason;
        const char* scenario;
        std::vector<int32_t> tokens;
        std::vector<std::string> named;
    } const cases[] = {
        {"read and unread",
         R"({"gauges": ["TOVRIXVSI"], "tokens": {"65": 1, "6140": 1}, "named": {"XMLBuss": 1}, "steps": [{"frames": 2}]})",
         {6140},
         {"XMLBuss"}},
        {"set in steps, first seen first, each once",
         R"({"gauges": ["TOVRIXVSI"], "steps": [{"set": {"tokens": {"9": 1, "65": 2}}}, {"frames": 1},
            {"ramp": {"tokens": {"7": 1, "9": 2}, "named": {"B": 1, "A": 1}}, "frames": 2}]})",
         {9, 7},
         {"B", "A"}},
        {"a ramp of a named variable is no gauge's check",
         R"({"gauges": ["TOVRIXVSI"], "steps": [{"ramp": {"named": {"XMLBus": 1}}, "frames": 2}]})",
         {},
         {"XMLBus"}},
        {"checked by the sound link", R"({"named": {"XMLBus": 1}, "steps": [{"frames": 1}]})", {}, {}},
        {"read by a gauge placed later",
         R"({"gauges": ["TOVRIXVSI"], "tokens": {"614": 1},
            "steps": [{"frames": 1}, {"place": "TOVRIXRADALT"}, {"frames": 1}]})",
         {},
         {}},
    };
    for (const Case& c : cases) {
        std::ostringstream log;
        // The runner is called directly because the check needs the RunReport it returns, not the
        // logged events.
        tovrix::host::RunReport report = tovrix::host::run_scenario(
            tovrix::host::parse_scenario(c.scenario, "test scenario"), {TOVRIX_TEST_MODULE_DIR, &log, false});
        EXPECT_EQ(report.unread_tokens, c.tokens) << c.reason;
        EXPECT_EQ(report.unread_named, c.named) << c.reason;
    }
}

TEST(Scenario, WarnsOfUnreadInputsInOneLine)
{
    using tovrix::host::unread_inputs_warning;
    // The report is filled by position: tokens nobody read, named variables nobody checked, then
    // the names a suggestion may be drawn from. Thus "XMLBuss" gets "XMLBus" suggested from the
    // third list, while "A" and "Quux" have nothing near them there. With twelve unread tokens the
    // first ten are spelt out and the rest become "and 2 more".
    struct Case {
        const char* reason;
        tovrix::host::RunReport report;
        const char* warning;
    } const cases[] = {
        {"nothing unread", {{}, {}, {"XMLBus"}}, ""},
        {"one of each, the name meant suggested",
         {{6140}, {"XMLBuss"}, {"XMLBus", "XMLRotor"}},
         "token 6140 is set but no gauge looked it up; named variable \"XMLBuss\" (did you mean \"XMLBus\"?) is set "
         "but no gauge checked it"},
        {"several, nothing close",
         {{}, {"A", "Quux"}, {"XMLBus"}},
         "named variables \"A\", \"Quux\" are set but no gauge checked them"},
        {"many, cut",
         {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}, {}},
         "tokens 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 2 more are set but no gauge looked them up"},
    };
    // The whole text is compared, so the wording, the singular and plural forms and the separators
    // are all part of what is held fixed. The reports are built by hand, and no module has to run.
    for (const Case& c : cases) EXPECT_EQ(unread_inputs_warning(c.report), c.warning) << c.reason;
}

TEST(Scenario, RefusesHostileInputBeforeItIsRun)
{
    // The brackets are balanced, so this is well-formed JSON and has to be refused for its depth
    // or shape rather than for a syntax error. At 200000 levels, code that called itself once per
    // level could run out of stack before it reported anything.
    const std::string deep_arrays = R"({"steps": )" + std::string(200000, '[') + std::string(200000, ']') + "}";
    // The same nesting placed under "tokens", a part of the scenario that is read by a different
    // path from the steps.
    const std::string deep_tokens = R"({"tokens": )" + std::string(200000, '[') + std::string(200000, ']') + "}";
    // Builds {"a":{"a": ... 1 ... }} with 100000 objects, closed properly, so nesting through keys
    // is tried as well as nesting through lists.
    const std::string deep_objects = [] {
        std::string text;
        for (int i = 0; i < 100000; ++i) text += R"({"a":)";
        return text + "1" + std::string(100000, '}');
    }();
    // A key of 1 << 20 = 1048576 digits. The refusal may quote only its beginning followed by
    // "...", or the message would grow with the input.
    const std::string long_key = R"({"tokens": {")" + std::string(1 << 20, '9') + R"(": 1}})";
    // A week is 7 * 24 * 3600 = 604800 seconds, so at 1 Hz this is the smallest frame count over
    // the limit. The limit is on simulated time and grows with the rate: at 18 Hz it is 604800 *
    // 18 = 10886400 frames. The case with two steps of 2147483647 frames expects their sum,
    // 4294967294, which needs more than 32 signed bits.
    const std::string week_and_a_frame = R"({"rate_hz": 1, "steps": [{"frames": 604801}]})";
    // The scenario is a std::string here because several inputs are assembled at run time. The
    // message is the start of what follows the file name, so the place named first in it is
    // checked too.
    struct Case {
        const char* reason;
        std::string scenario;
        const char* message;  // after "hostile.json: "
    } const cases[] = {
        {"arrays nested deeply", deep_arrays, "step 1: [1][1][1]"},
        {"arrays nested deeply where inputs are copied", deep_tokens, "\"tokens\"[1][1][1]"},
        {"objects nested deeply", deep_objects, "\"a\".\"a\".\"a\""},
        {"a number beyond the double range",
         R"({"tokens": {"65": 1e400}})",
         "not valid JSON: number overflow parsing '1e400' at line 1, column 23"},
        {"a negative one, its line and column counted as the parser's",
         "{\"steps\": [\n  {\"set\": {\"named\": {\"XMLBus\": -1e400}}}]}",
         "not valid JSON: number overflow parsing '-1e400' at line 2, column 37"},
        {"a huge rate", R"({"rate_hz": 1e400})", "not valid JSON: number overflow"},
        {"a syntax error quoting control bytes", "{\"steps\": [\x01]}", "not valid JSON: "},
        {"a key given twice", R"({"rate_hz": 18, "rate_hz": 18})", "key \"rate_hz\" is given twice"},
        {"a token given twice",
         R"({"steps": [{"frames": 1}, {"set": {"tokens": {"65": 1, "65": 2}}}]})",
         "step 2: \"set\".\"tokens\": key \"65\" is given twice"},
        {"a step key given twice",
         R"({"steps": [{"frames": 1, "frames": 2}]})",
         "step 1: key \"frames\" is given twice"},
        {"a token with a leading zero", R"({"tokens": {"065": 1}})", "token \"065\" is not a positive token number"},
        {"a token with a blank", R"({"tokens": {" 65": 1}})", "token \" 65\" is not a positive token number"},
        {"a token with a trailing blank", R"({"tokens": {"65 ": 1}})", "token \"65 \" is not a positive token number"},
        {"a token with a sign", R"({"tokens": {"+65": 1}})", "token \"+65\" is not a positive token number"},
        {"token 0", R"({"tokens": {"0": 1}})", "token \"0\" is not a positive token number"},
        {"a token beyond int32",
         R"({"tokens": {"2147483648": 1}})",
         "token \"2147483648\" is not a positive token number"},
        {"a long key, cut",
         long_key,
         "token \"999999999999999999999999999999999999999999999999999999999999\"... is not"},
        {"a key with control bytes, escaped", R"({"st\u001b[2Jeps": []})", "unknown key \"st\\x1b[2Jeps\""},
        {"a rate below 1 Hz", R"({"rate_hz": 0.5})", "\"rate_hz\" must be a positive number, from 1 to 1000"},
        {"a rate above 1000 Hz", R"({"rate_hz": 1000.5})", "\"rate_hz\" must be a positive number, from 1 to 1000"},
        {"more than a simulated week",
         week_and_a_frame,
         "steps: 604801 frames at 1 Hz run longer than a simulated week (604800 frames); run a longer flight in parts"},
        {"a week in many steps",
         R"({"steps": [{"frames": 2147483647}, {"ramp": {"tokens": {"65": 1}}, "frames": 2147483647}]})",
         "steps: 4294967294 frames at 18 Hz run longer than a simulated week (10886400 frames)"},
        {"too many clicks",
         R"({"steps": [)" +
             [] {
                 // Eleven steps of 1000000 clicks each make 11000000, over the limit of 10000000
                 // for one run although no single step is. The total therefore has to be added up
                 // across steps.
                 std::string steps;
                 for (int i = 0; i < 11; ++i)
                     steps +=
                         std::string(i ? "," : "") + R"({"click": {"gauge": "G", "x": 0, "y": 0, "repeat": 1000000}})";
                 return steps;
             }() +
             "]}",
         "steps: 11000000 clicks, more than the 10000000 of one run"},
    };
    for (const Case& c : cases) {
        try {
            // Only the parser is called, so a refusal that came as late as the run would count
            // here as accepted.
            tovrix::host::parse_scenario(c.scenario, "hostile.json");
            ADD_FAILURE() << c.reason << ": accepted";
        } catch (const ScenarioError& e) {
            std::string message = e.what();
            // Position 0 makes this a starts-with test over the file name and the expected text
            // together. The failure output is cut to 300 characters so that a message which
            // wrongly quoted a huge input does not flood the test log.
            EXPECT_EQ(message.rfind(std::string("hostile.json: ") + c.message, 0), 0u)
                << c.reason << ": " << message.substr(0, 300);
            // The bound covers the whole message, file name included, and holds for the inputs of
            // a megabyte or 100000 levels as well.
            EXPECT_LE(message.size(), 400u) << c.reason;
            for (char ch : message) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << c.reason << ": byte " << int(ch);
        }
    }
}

// The counterpart of the refusals: values exactly on a limit must pass, so that a limit moved by
// one shows up in one test or the other.
TEST(Scenario, AcceptsTheEdgesOfItsBounds)
{
    // At 1000 Hz a week is 604800000 frames, which 604799999 + 1 meets exactly. 2147483647 is the
    // largest int32 token number. -1e-400 is too small for a double and is accepted, unlike 1e400,
    // which overflows. The picture at 0.5 s falls on the ninth frame at 18 Hz, and one at 0 s is
    // allowed even with no frames after its mark.
    const char* cases[] = {
        R"({"rate_hz": 1, "steps": [{"frames": 604800}]})",
        R"({"rate_hz": 1000, "steps": [{"frames": 604799999}, {"frames": 1}]})",
        R"({"tokens": {"2147483647": 1, "1": 1e308}, "named": {"XMLBus": -1e-400}})",
        R"({"steps": [{"set": {"tokens": {"65": 1}}}, {"set": {"tokens": {"65": 2}}}]})",  // the same key in two objects
        R"({"steps": [{"mark": "m", "picture_after_seconds": 0.5}, {"frames": 9}]})",  // a picture on the last frame
        R"({"steps": [{"mark": "m", "picture_after_seconds": 0}]})",
    };
    for (const char* c : cases) EXPECT_NO_THROW(tovrix::host::parse_scenario(c, "edge.json")) << c;
    // An array can never be a scenario, so this input is refused either way; what counts is the
    // reason given. Being told that an object is needed shows that 64 levels got past the depth
    // check.
    const std::string nested_to_the_limit = std::string(64, '[') + std::string(64, ']');
    try {
        tovrix::host::parse_scenario(nested_to_the_limit, "edge.json");
        ADD_FAILURE() << "an array is no scenario";
    } catch (const ScenarioError& e) {
        EXPECT_NE(std::string(e.what()).find("must be a JSON object"), std::string::npos) << e.what();
    }
}

TEST(Scenario, NumbersFramesFromOneAndStampsBetweenFrameEventsWithTheLastFrame)
{
    // The second argument asks for the per-frame events, which the counts of gauge and named
    // events below depend on.
    auto events = run(R"({"gauges": ["TOVRIXVSI"], "steps": [
        {"mark": "before"}, {"frames": 2}, {"mark": "after two"}, {"ramp": {"tokens": {"65": 1}}, "frames": 3},
        {"mark": "end"}]})",
                      true);
    auto marks = tovrix::test::only(events, {"mark"});
    // Fatal on a wrong count, because the lines below index into the list.
    ASSERT_EQ(marks.size(), 3u);
    // A mark before any frame carries 0. The next ones carry 2, after two frames, and 2 + 3 = 5,
    // since the frames of a ramp are counted like those of a frames step.
    EXPECT_EQ(marks[0], (Json{{"frame", 0}, {"event", "mark"}, {"label", "before"}}));
    EXPECT_EQ(marks[1]["frame"], 2);
    EXPECT_EQ(marks[2]["frame"], 5);
    // One placed gauge over five frames gives five gauge events; marks add none.
    EXPECT_EQ(tovrix::test::only(events, {"gauge"}).size(), 5u);
    // One named event comes with each frame, although this scenario sets no named variable itself.
    EXPECT_EQ(tovrix::test::only(events, {"named"}).size(), 5u);
}

TEST(Scenario, RampsEachInputFromItsValueToTheTarget)
{
    // A ramp moves by an equal share in each frame, the first included. Token 65 goes from 100 to
    // 500 in 4 frames, 100 a frame, so frame 1 already shows 200. XMLBus falls from 4 to 0 by 1 a
    // frame. XMLNew has no value before the ramp, and only its last one is checked.
    auto events = run(R"({"gauges": ["TOVRIXVSI"], "tokens": {"65": 100}, "named": {"XMLBus": 4}, "steps": [
        {"ramp": {"tokens": {"65": 500}, "named": {"XMLBus": 0, "XMLNew": 0.3}}, "frames": 4}]})",
                      true);
    const double vsi[] = {200, 300, 400, 500};
    const double bus[] = {3, 2, 1, 0};
    for (int k = 1; k <= 4; ++k) {
        // The token is observed through the gauge, whose element 1 shows it times 0.76894: in
        // frame 1 that is 200 * 0.76894 = 153.788. This also shows that the gauge sees the ramped
        // value within the same frame.
        auto needle = tovrix::test::element(tovrix::test::gauge_at(events, k, "TOVRIXVSI"), 1);
        EXPECT_DOUBLE_EQ(needle["value"].get<double>(), vsi[k - 1] * 0.76894) << k;
        auto named = tovrix::test::named_at(events, k);
        // Exact comparison is fine here because 3, 2, 1 and 0 are represented exactly in a double;
        // the scaled needle value above gets a tolerance of a few units in the last place.
        EXPECT_EQ(named["XMLBus"], bus[k - 1]) << k;
    }
    // The last frame lands on the target exactly.
    EXPECT_EQ(tovrix::test::named_at(events, 4)["XMLNew"], 0.3);
}

TEST(Scenario, TracesNamedVariablesInTheOrderTheyCameToBe)
{
    // The raw text is kept and searched instead of parsed events, because the order of the keys
    // within one line is what is being tested.
    std::ostringstream out;
    tovrix::host::run_scenario(
        tovrix::host::parse_scenario(R"({"gauges": ["TOVRIXVSI"], "named": {"XMLb": 1, "XMLa": "inf"},
        "steps": [{"set": {"named": {"XMLc": "-inf", "XMLa": "nan"}}}, {"frames": 1}]})",
                                     "order"),
        {TOVRIX_TEST_MODULE_DIR, &out, true});
    // XMLa is set again in a later step and keeps its second place with the new value, while XMLc,
    // first set in that step, goes last. Infinities and NaN are strings both in the scenario and
    // in the log, since JSON has no numbers for them.
    EXPECT_NE(out.str().find(R"({"frame":1,"event":"named","values":{"XMLb":1,"XMLa":"nan","XMLc":"-inf"}})"),
              std::string::npos)
        << out.str();
}

TEST(Scenario, PlacesEveryGaugeOfBothModulesByDefault)
{
    // With no "gauges" key everything available is placed, and a single frame then gives one event
    // for each gauge.
    auto events = run(R"({"steps": [{"frames": 1}]})", true);
    auto gauges = tovrix::test::only(events, {"gauge"});
    // The count has to change when a gauge is added or dropped. Together with the two ends and the
    // neighbours at 15 and 16, it pins the order of placement as well as the number.
    ASSERT_EQ(gauges.size(), 26u);
    EXPECT_EQ(gauges.front()["gauge"], "TOVRIXComLnk");
    EXPECT_EQ(gauges[15]["gauge"], "TOVRIXALTALRTKNB");
    EXPECT_EQ(gauges[16]["gauge"], "TOVRIXCPNL");
    EXPECT_EQ(gauges.back()["gauge"], "TOVRIXOVHD2");
}

TEST(Scenario, RemovedGaugeStopsUpdatingAndPlacedGaugeStartsAtTheEnd)
{
    auto events = run(R"({"gauges": ["TOVRIXVSI", "TOVRIXSGN"], "steps": [
        {"frames": 1}, {"remove": "TOVRIXVSI"}, {"frames": 1}, {"place": "TOVRIXVSI"}, {"frames": 1}]})",
                      true);
    // Collects the names of the gauges that updated in one frame, in the order they were logged,
    // so the comparisons below check both presence and order.
    auto order = [&](int64_t frame) {
        std::vector<std::string> names;
        for (const Json& e : tovrix::test::only(events, {"gauge"}))
            if (e["frame"] == frame) names.push_back(e["gauge"]);
        return names;
    };
    EXPECT_EQ(order(1), (std::vector<std::string>{"TOVRIXVSI", "TOVRIXSGN"}));
    // The removal takes effect from the next frame, and the gauge that stays goes on updating.
    EXPECT_EQ(order(2), (std::vector<std::string>{"TOVRIXSGN"}));
    // TOVRIXVSI was first in the list, but once placed again it comes after TOVRIXSGN: its earlier
    // position is not kept for it.
    EXPECT_EQ(order(3), (std::vector<std::string>{"TOVRIXSGN", "TOVRIXVSI"}));
}

TEST(Scenario, ClickOutsideEveryRectangleDoesNothing)
{
    // The gauge is placed and the click well formed, so the scenario is not refused; the point
    // merely lies outside on both axes. The frame after the click gives any effect of it a chance
    // to be logged.
    auto events = run(
        R"({"gauges": ["TOVRIXVSI"], "steps": [{"click": {"gauge": "TOVRIXVSI", "x": -5, "y": 99999}}, {"frames": 1}]})");
    EXPECT_TRUE(tovrix::test::audible(events).empty());
}

TEST(Scenario, EveryRunStartsFromFreshModules)
{
    // Module-wide state is not carried from one run to the next: two identical
    // runs in one process give identical logs.
    const char* scenario = R"({"steps": [{"frames": 3}]})";
    // All events of both runs are compared, per-frame ones included, with every gauge placed, so a
    // value left over in any of them would show as a difference.
    EXPECT_EQ(run(scenario, true), run(scenario, true));
}

// The event log of a run written where it is asked for, and a failed run
// leaving what stood at the file as it was.
TEST(Scenario, WritesTheEventLogIntoAFileOnlyOnceTheRunSucceeded)
{
    namespace host = tovrix::host;
    namespace fs = std::filesystem;
    // The file has the scratch directory to itself, which the count of directory entries at the
    // end relies on.
    const fs::path file = tovrix::test::scratch_dir() / "events.jsonl";
    const host::Scenario good = host::parse_scenario(R"({"gauges": ["TOVRIXVSI"], "steps": [{"frames": 2}]})", "good");
    std::ostringstream expected;
    // A plain run into a string gives the reference text that both destinations below must
    // reproduce byte for byte.
    host::run_scenario(good, {TOVRIX_TEST_MODULE_DIR, &expected, false});
    // Opens the file anew on each call, so it sees what is on disk at that moment. Binary mode
    // keeps line endings untranslated for the comparison. A file that cannot be opened reads as an
    // empty string, which would not match the log.
    auto read = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    std::ostringstream out;
    // "-" as the destination means the stream that is passed in, not a file of that name.
    host::run_into_event_log(good, {TOVRIX_TEST_MODULE_DIR}, "-", out);
    EXPECT_EQ(out.str(), expected.str());
    host::run_into_event_log(good, {TOVRIX_TEST_MODULE_DIR}, file.string(), out);
    EXPECT_EQ(read(), expected.str());
    EXPECT_EQ(out.str(), expected.str()) << "nothing more onto the stream";

    // Parsing accepts a gauge name that no module has; the name is refused only when the run
    // places its gauges. That gives a scenario that fails in the run itself, as this check needs.
    const host::Scenario bad = host::parse_scenario(R"({"gauges": ["NOSUCH"], "steps": [{"frames": 1}]})", "bad");
    EXPECT_THROW(host::run_into_event_log(bad, {TOVRIX_TEST_MODULE_DIR}, file.string(), out), ScenarioError);
    // The log of the earlier good run is still there in full, so the failed run neither emptied
    // the file nor wrote part of its own log into it.
    EXPECT_EQ(read(), expected.str());
    // Exactly one entry means events.jsonl alone; a leftover working file beside it would make
    // two.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
        << "no temporary left";
}

}  // namespace
