// Flight profiles: what a phase turns into, in the gauges' units; which
// files are profiles; and the one line a bad profile is refused with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "profile/flight_file.h"
#include "profile/flight_profile.h"
#include "sim/runner.h"
#include "sim/scenario.h"

namespace {

using tovrix::host::flight_file_kind;
using tovrix::host::FlightFileKind;
using tovrix::host::ProfileError;
using tovrix::host::scenario_from_profile;
using json = nlohmann::json;

// A profile at a field 100 ft up, with `phases` (the list's inside).
std::string profile(const std::string& phases, const std::string& initial = "\"altitude_ft\": 100")
{
    // Both arguments are pasted in as raw JSON, without their outer braces or brackets, so a test
    // can pass malformed or repeated keys on purpose. At 10 frames a second, one second of a phase
    // is 10 frames. Callers that replace the initial state must give altitude_ft again, as a
    // profile is refused without it.
    return R"({"rate_hz": 10, "field_elevation_ft": 100, "initial": {)" + initial + R"(}, "phases": [)" + phases + "]}";
}

// Parses the converter's output again, so the tests compare values and not spacing or key order.
// The name "p.json" is what error messages begin with.
json converted(const std::string& text) { return json::parse(scenario_from_profile(text, "p.json")); }

TEST(FlightProfile, ClimbDrivesAltitudeVerticalSpeedAndRadioAltitudeInTheGaugesUnits)
{
    // 1000 ft in 30 s: 2000 ft/min, held over the phase; the gear and the
    // airspeed ramp beside it; the radio altitude counts from the field.
    const json s =
        converted(profile(R"({"name": "climb", "seconds": 30, "to": {"altitude_ft": 1100, "ias_kt": 180, "gear": 0}})",
                          R"("altitude_ft": 100, "ias_kt": 150, "gear": 1)"));
    // The start values come from the initial state: altitude 100 ft, radio altitude 100 - 100 = 0
    // above the field, and gear 1 written as 16383.
    EXPECT_EQ(s["tokens"]["74"], 100);
    EXPECT_EQ(s["tokens"]["614"], 0);
    EXPECT_EQ(s["tokens"]["333"], 16383);
    const json& steps = s["steps"];
    // The rate is set in a step before the ramp, so it already holds while the altitude moves. The
    // assertion stops the test here if a step is missing, because the lines below index into the
    // list.
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0], json({{"mark", "climb"}}));
    // 1000 ft in 30 s is 33.3333 ft/s, and times 0.3048 that is 10.16 m/s. The expected 33.3333
    // has just four decimals, so the converter must round before it writes.
    EXPECT_DOUBLE_EQ(steps[1]["set"]["tokens"]["65"].get<double>(), 2600.96);   // 10.16 m/s times 256
    EXPECT_DOUBLE_EQ(steps[1]["set"]["tokens"]["556"].get<double>(), 33.3333);  // ft/s
    const json& ramp = steps[2]["ramp"]["tokens"];
    // 30 seconds at 10 frames a second.
    EXPECT_EQ(steps[2]["frames"], 300);
    EXPECT_EQ(ramp["74"], 1100);
    // The same altitude in metres: 1100 times 0.3048 is 335.28. The radio altitude below it is
    // (1100 - 100) times 0.3048, or 304.8, so token 614 is in metres as well, but counted from the
    // field.
    EXPECT_DOUBLE_EQ(ramp["73"].get<double>(), 335.28);
    EXPECT_DOUBLE_EQ(ramp["614"].get<double>(), 304.8);
    EXPECT_EQ(ramp["61"], 180);
    // The one gear quantity drives both tokens, so they must end together.
    EXPECT_EQ(ramp["333"], 0);
    EXPECT_EQ(ramp["334"], 0);
}

TEST(FlightProfile, KnobSettingsBecomeTheirClicks)
{
    // 3000 ft on the alerter: three right clicks of 1000 ft; then 2800 ft:
    // two left clicks of 100 ft down. The decision height: a foot a click.
    const json s = converted(profile(R"({"name": "a", "seconds": 1, "select_altitude_ft": 3000},
                                        {"name": "b", "seconds": 1, "select_altitude_ft": 2800},
                                        {"name": "c", "seconds": 1, "decision_height_ft": 200})"));
    const json& steps = s["steps"];
    // Three steps for each of the three phases, with the click second, hence the indexes 1, 4 and
    // 7 below.
    ASSERT_EQ(steps.size(), 9u);
    EXPECT_EQ(steps[1]["click"],
              json({{"gauge", "TOVRIXALTALRT"}, {"x", 205}, {"y", 86}, {"button", "right"}, {"repeat", 3}}));
    // The clicks are worked out from the setting the phase before left, 3000 down to 2800, not
    // from zero. The hundreds are turned at a different x than the thousands, and a left click is
    // written without a "button" key.
    EXPECT_EQ(steps[4]["click"], json({{"gauge", "TOVRIXALTALRT"}, {"x", 162}, {"y", 86}, {"repeat", 2}}));
    EXPECT_EQ(steps[7]["click"], json({{"gauge", "TOVRIXRADALT"}, {"x", 240}, {"y", 224}, {"repeat", 200}}));
}

TEST(FlightProfile, KindIsToldByTheKeysOnlyOneFormatHas)
{
    struct Case {
        const char* text;
        FlightFileKind kind;
    };
    // Keys both formats share, such as rate_hz and tokens, decide nothing. With no telling key the
    // answer is scenario, and so it is for text that is not valid JSON: it gets a kind here
    // instead of an error.
    const Case cases[] = {
        {R"({"rate_hz": 18, "steps": []})", FlightFileKind::scenario},
        {R"({})", FlightFileKind::scenario},
        {R"({"tokens": {"phases": 1}})", FlightFileKind::scenario},  // only the top level counts
        {R"({"steps": [)", FlightFileKind::scenario},                // likewise
        {R"({"phases": []})", FlightFileKind::profile},
        {R"({"rate_hz": 18, "initial": {}})", FlightFileKind::profile},
        {R"({"field_elevation_ft": 0, "tokens": {}})", FlightFileKind::profile},
    };
    for (const Case& c : cases) EXPECT_EQ(flight_file_kind(c.text, "f.json"), c.kind) << c.text;

    // Each text has a key from both formats, or is no object at all. The message quotes the
    // clashing pair it found.
    const std::pair<const char*, const char*> neither[] = {
        {R"({"steps": [], "phases": []})", "it has a scenario's \"steps\" and a flight profile's \"phases\""},
        {R"({"initial": {}, "gauges": []})", "it has a scenario's \"gauges\" and a flight profile's \"initial\""},
        {R"([1, 2])", "a JSON object is needed, with \"steps\" (a scenario) or \"phases\" (a flight profile)"},
    };
    for (const auto& [text, why] : neither) {
        try {
            flight_file_kind(text, "f.json");
            // ADD_FAILURE records the failure without throwing, so the catch below does not see it
            // and the loop moves on to the next text.
            ADD_FAILURE() << "taken: " << text;
        } catch (const ProfileError& e) {
            EXPECT_EQ(e.what(), std::string("f.json: neither a scenario nor a flight profile: ") + why);
        }
    }
}

TEST(FlightProfile, BadProfilesAreRefusedWithOneLineNamingThePlace)
{
    // A phase with nothing wrong in it, for the cases whose fault lies elsewhere.
    const std::string ok = R"({"name": "hold", "seconds": 1})";
    struct Case {
        std::string text;
        const char* message;  // after "p.json: "
    };
    // Some texts have several faults, and the expected message fixes which is told first. A
    // repeated rate_hz is named although field_elevation_ft and initial are missing too, and 100
    // nested lists are refused for their depth, not for being no object. Phases and clicks are
    // counted from 1. A phase of 0.01 s at 10 frames a second is a tenth of a frame, so it is
    // refused as too short.
    const Case cases[] = {
        {"{\"phases\": [", "not valid JSON: parse error at line 1"},
        {"{\"phases\": [],\n \"rate_hz\": 1e400}",
         "not valid JSON: number overflow parsing '1e400' at line 2, column 17"},
        {"[]", "a flight profile must be a JSON object"},
        {R"({"rate_hz": 10, "phases": [], "rate_hz": 10})", "key \"rate_hz\" is given twice"},
        {profile(R"({"name": "x", "seconds": 1, "to": {"flaps": 1, "flaps": 5}})"),
         "phase 1: key \"flaps\" is given twice"},
        {std::string(100, '[') + std::string(100, ']'), "values are nested deeper than 64 levels"},
        {R"({"rate_hz": 10, "field_elevation_ft": 0, "initial": {"altitude_ft": 0}, "phases": [], "steps": []})",
         "unknown key \"steps\" (known: about, rate_hz, field_elevation_ft, initial, tokens, phases)"},
        {R"({"field_elevation_ft": 0, "initial": {"altitude_ft": 0}, "phases": []})", "needs \"rate_hz\""},
        {R"({"rate_hz": 0.5, "field_elevation_ft": 0, "initial": {"altitude_ft": 0}, "phases": []})",
         "\"rate_hz\" must be a positive number, from 1 to 1000"},
        {R"({"rate_hz": 10, "field_elevation_ft": "high", "initial": {"altitude_ft": 0}, "phases": []})",
         "\"field_elevation_ft\" must be a number"},
        {R"({"rate_hz": 10, "field_elevation_ft": 0, "phases": []})", "needs \"initial\""},
        {R"({"rate_hz": 10, "field_elevation_ft": 0, "initial": {"altitude_ft": 0}})", "needs \"phases\""},
        {R"({"rate_hz": 10, "field_elevation_ft": 0, "initial": {"altitude_ft": 0}, "phases": {}})",
         "\"phases\" must be a list"},
        {R"({"rate_hz": 10, "field_elevation_ft": 0, "tokens": {"065": 1}, "initial": {"altitude_ft": 0}, "phases": []})",
         "tokens: token \"065\" is not a positive token number (decimal digits, no leading zero)"},
        {R"({"rate_hz": 10, "field_elevation_ft": 0, "about": 3, "initial": {"altitude_ft": 0}, "phases": []})",
         "\"about\" must be a text or a list of texts"},
        {profile(ok, R"("ias_kt": 0)"), "initial: needs \"altitude_ft\""},
        {profile(ok, R"("altitude_ft": 0, "speed": 0)"),
         "initial: unknown quantity \"speed\" (known: altitude_ft, ias_kt"},
        {profile(ok, R"("altitude_ft": 1e300)"), "initial: \"altitude_ft\" must be a number from -1e15 to 1e15"},
        {profile("3"), "phase 1: a phase must be an object"},
        {profile(R"({"seconds": 1})"), "phase 1: needs a \"name\" (a text)"},
        {profile(ok + R"(, {"name": "climb", "seconds": 1, "too": {}})"),
         "phase 2 \"climb\": unknown key \"too\" (known: name, seconds, set, to, named"},
        {profile(R"({"name": "x"})"), "phase 1 \"x\": needs \"seconds\""},
        {profile(R"({"name": "x", "seconds": "long"})"), "phase 1 \"x\": \"seconds\" must be a number"},
        {profile(R"({"name": "x", "seconds": -1})"),
         "phase 1 \"x\": \"seconds\" must be more than 0 and at most a week"},
        {profile(R"({"name": "x", "seconds": 0.01})"), "phase 1 \"x\": \"seconds\" must last at least one frame"},
        {profile(R"({"name": "x", "seconds": 1, "set": {"altitude_ft": 3000}})"),
         "phase 1 \"x\": the altitude changes only over a phase (\"to\")"},
        {profile(R"({"name": "x", "seconds": 1, "set": 1})"), "phase 1 \"x\": \"set\" must be an object of quantities"},
        {profile(R"({"name": "x", "seconds": 1, "to": {"n1": 90}})"), "phase 1 \"x\": unknown quantity \"n1\""},
        {profile(R"({"name": "x", "seconds": 1, "to": {"flaps": "down"}})"),
         "phase 1 \"x\": \"flaps\" must be a number"},
        {profile(R"({"name": "x", "seconds": 1, "named": {"XMLBus": true}})"),
         "phase 1 \"x\": named variable \"XMLBus\" must be a number"},
        {profile(R"({"name": "x", "seconds": 1, "select_altitude_ft": 3050})"),
         "phase 1 \"x\": \"select_altitude_ft\" must be 0 to 95200 in steps of 100"},
        {profile(R"({"name": "x", "seconds": 1, "decision_height_ft": 2.5})"),
         "phase 1 \"x\": \"decision_height_ft\" must be a whole number 0 to 2500"},
        {profile(R"({"name": "x", "seconds": 1, "clicks": {}})"), "phase 1 \"x\": \"clicks\" must be a list of clicks"},
        {profile(
             R"({"name": "x", "seconds": 1, "clicks": [{"gauge": "TOVRIXSGN", "x": 1, "y": 2}, {"gauge": "TOVRIXSGN", "x": 1}]})"),
         "phase 1 \"x\": click 2: a click needs \"y\""},
        {profile(R"({"name": "x", "seconds": 1, "clicks": [{"gauge": "TOVRIXSGN", "x": 1.5, "y": 2}]})"),
         "phase 1 \"x\": click 1: \"x\" must be a whole number from -2147483648 to 2147483647"},
        {profile(
             R"({"name": "x", "seconds": 1, "clicks": [{"gauge": "TOVRIXSGN", "x": 1, "y": 2, "button": "middle"}]})"),
         "phase 1 \"x\": click 1: \"button\" must be \"left\" or \"right\""},
        {profile(R"({"name": "x", "seconds": 1, "clicks": [{"gauge": "TOVRIXSGN", "x": 1, "y": 2, "repeat": 0}]})"),
         "phase 1 \"x\": click 1: \"repeat\" must be a whole number from 1 to 1000000"},
        {profile(R"({"name": "x", "seconds": 1, "clicks": [{"gauge": "TOVRIXSGN", "x": 1, "y": 2, "at": 3}]})"),
         "phase 1 \"x\": click 1: unknown key \"at\""},
    };
    for (const Case& c : cases) {
        try {
            scenario_from_profile(c.text, "p.json");
            ADD_FAILURE() << "taken: " << c.text;
        } catch (const ProfileError& e) {
            const std::string message = e.what();
            // Only the start of the message is compared, so the long lists of known keys may be
            // cut short in the cases above.
            EXPECT_TRUE(message.starts_with(std::string("p.json: ") + c.message)) << message;
            // The JSON library's own error text is part of some messages, and the second case has
            // a line break in its input, so the single line is checked for each case.
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

TEST(FlightProfile, MisspeltKeysAndQuantitiesGetWhatTheyMeant)
{
    const std::string ok = R"({"name": "hold", "seconds": 1})";
    struct Case {
        const char* name;
        std::string text;
        // Compared with the end of the message, where the suggestion stands. For "nothing near"
        // the text must end with the list's closing bracket, which proves that no suggestion
        // follows. The cases with "altitude" and "secs" also lack a required key, so they show
        // that an unknown key is reported before a missing one.
        const char* ending;  // of the message
    } cases[] = {
        {"a letter left out",
         R"({"rate_hz": 10, "field_elevation_ft": 0, "initial": {"altitude_ft": 0}, "phses": []})",
         "; did you mean \"phases\"?"},
        {"a letter too many", profile(ok, R"("altitude_ft": 0, "ias_kts": 0)"), "; did you mean \"ias_kt\"?"},
        {"a shortened key", profile(R"({"name": "x", "secs": 1})"), "; did you mean \"seconds\"?"},
        {"a shortened altitude, not a missing one",
         profile(ok, R"("altitude": 100)"),
         "initial: unknown quantity \"altitude\" (known: altitude_ft, ias_kt, flaps, gear, spoilers, parking_brake, "
         "spoiler_conditions, glide_path, n1_pct, n2_pct, epr_input); did you mean \"altitude_ft\"?"},
        {"a quantity of a phase",
         profile(R"({"name": "x", "seconds": 1, "to": {"n1_pc": 90}})"),
         "; did you mean \"n1_pct\"?"},
        {"nothing near", profile(R"({"name": "x", "seconds": 1, "zzz": 1})"), "decision_height_ft, clicks)"},
    };
    for (const Case& c : cases) {
        try {
            scenario_from_profile(c.text, "p.json");
            ADD_FAILURE() << c.name << ": taken";
        } catch (const ProfileError& e) {
            EXPECT_TRUE(std::string(e.what()).ends_with(c.ending)) << c.name << ": " << e.what();
        }
    }
}

TEST(FlightProfile, AGaugeTheModulesLackIsNamedByItsPhase)
{
    // The conversion accepts the misspelt gauge, since nothing in a profile tells which gauges the
    // modules hold. The name is checked when the flight is run, so the error is a ScenarioError
    // and still has to know the phase the click came from. The "hold" phase in front makes the
    // number 2, not 1.
    const auto flight = tovrix::app::parse_flight(
        profile(
            R"({"name": "hold", "seconds": 1}, {"name": "signs", "seconds": 1, "clicks": [{"gauge": "TOVRIXSGNN", "x": 1, "y": 2}]})"),
        "p.json");
    try {
        tovrix::host::run_scenario(flight, {TOVRIX_TEST_MODULE_DIR});
        ADD_FAILURE() << "flown";
    } catch (const tovrix::host::ScenarioError& e) {
        EXPECT_STREQ(e.what(), "p.json: phase 2 \"signs\": unknown gauge \"TOVRIXSGNN\"; did you mean \"TOVRIXSGN\"?");
    }
}

TEST(FlightProfile, QuantitiesOutsideTheirSettingsAreRefusedWithTheNearest)
{
    struct Case {
        const char* where;  // initial, set or to
        const char* quantity;
        const char* value;
        const char* message;  // after the place
    };
    // The nearest setting is suggested, and both when two are equally near: flaps 3 is 2 away from
    // 1 and 2 away from 5, so the message offers "1 or 5". Flaps 51 has only 50 beside it.
    // Quantities with a range get the end they overshot, and those marked "0 and above" have no
    // upper end to name. Gear is given as 0 or 1 here, although its token runs to 16383.
    const Case cases[] = {
        {"initial", "gear", "16383", "\"gear\" is 16383, not one of its settings (0, 1); did you mean 1?"},
        {"set", "gear", "0.5", "\"gear\" is 0.5, not one of its settings (0, 1); did you mean 0 or 1?"},
        {"to", "flaps", "3", "\"flaps\" is 3, not one of its settings (0, 1, 5, 15, 25, 40, 50); did you mean 1 or 5?"},
        {"to", "flaps", "51", "\"flaps\" is 51, not one of its settings (0, 1, 5, 15, 25, 40, 50); did you mean 50?"},
        {"set",
         "parking_brake",
         "32767",
         "\"parking_brake\" is 32767, not one of its settings (0, 1); did you mean 1?"},
        {"set",
         "spoiler_conditions",
         "-1",
         "\"spoiler_conditions\" is -1, not one of its settings (0, 1); did you mean 0?"},
        {"to", "spoilers", "-5", "\"spoilers\" is -5, outside its settings (0 to 1); did you mean 0?"},
        {"initial", "spoilers", "1.25", "\"spoilers\" is 1.25, outside its settings (0 to 1); did you mean 1?"},
        {"to", "epr_input", "16384", "\"epr_input\" is 16384, outside its settings (0 to 16383); did you mean 16383?"},
        {"to", "ias_kt", "-10", "\"ias_kt\" is -10, outside its settings (0 and above); did you mean 0?"},
        {"set", "n1_pct", "-0.5", "\"n1_pct\" is -0.5, outside its settings (0 and above); did you mean 0?"},
        {"initial", "n2_pct", "-1", "\"n2_pct\" is -1, outside its settings (0 and above); did you mean 0?"},
    };
    for (const Case& c : cases) {
        const std::string value = std::string("\"") + c.quantity + "\": " + c.value;
        const bool initial = std::string(c.where) == "initial";
        // The value goes either into the initial state, with the altitude_ft that it cannot do
        // without, or into the "set" or "to" of a single phase. The expected place in the message
        // follows the same choice.
        const std::string text =
            initial ? profile(R"({"name": "x", "seconds": 1})", "\"altitude_ft\": 0, " + value)
                    : profile(std::string(R"({"name": "x", "seconds": 1, ")") + c.where + "\": {" + value + "}}");
        const std::string place = initial ? "initial: " : "phase 1 \"x\": ";
        try {
            scenario_from_profile(text, "p.json");
            ADD_FAILURE() << "taken: " << value;
        } catch (const ProfileError& e) {
            // The whole message is compared, so nothing may follow the suggestion.
            EXPECT_EQ(e.what(), "p.json: " + place + c.message) << c.where << " " << value;
        }
    }
    // The settings' ends and what lies between those of a range.
    EXPECT_NO_THROW(scenario_from_profile(
        profile(R"({"name": "x", "seconds": 1, "to": {"spoilers": 0.5, "epr_input": 16383, "flaps": 50, "gear": 0}})",
                R"("altitude_ft": 0, "ias_kt": 0, "glide_path": -100, "n1_pct": 104.5)"),
        "p.json"));
}

TEST(FlightProfile, WhatItWritesIsAScenarioTheReaderTakes)
{
    const std::string text = scenario_from_profile(
        profile(R"({"name": "power", "seconds": 2, "named": {"XMLBus": 1}, "set": {"parking_brake": 0},
                    "clicks": [{"gauge": "TOVRIXSGN", "x": 10, "y": 20, "button": "right"}]},
                   {"name": "descend", "seconds": 60, "to": {"altitude_ft": 0}})",
                R"("altitude_ft": 1100, "parking_brake": 1)"),
        "p.json");
    // The converter's text goes through the real scenario reader, so a key or value that the
    // reader refuses fails the test by its exception.
    const tovrix::host::Scenario s = tovrix::host::parse_scenario(text, "p.json");
    EXPECT_EQ(s.rate_hz, 10);
    // 2 s and 60 s at 10 frames a second: 20 + 600.
    EXPECT_EQ(tovrix::host::frame_count(s), 620);
    ASSERT_EQ(s.steps.size(), 7u);  // mark, set, click, frames; mark, set (the rate), ramp
    // Below the field the radio altitude stays at 0.
    const auto& ramp = std::get<tovrix::host::RampStep>(s.steps[6]);
    // The field lies at 100 ft, so an altitude of 0 would put the radio altitude at -100 ft. It is
    // held at 0, while token 74 goes down to the altitude itself. std::get throws if the last step
    // is not a ramp.
    EXPECT_EQ(ramp.targets.tokens.at(614), 0);
    EXPECT_EQ(ramp.targets.tokens.at(74), 0);
}

std::string file_text(const std::filesystem::path& file)
{
    // Read as binary, so line ends stay as stored; the page search below needs plain newlines. A
    // file that cannot be opened gives an empty text, not an error: the JSON parse then throws, or
    // the count of phases at the end comes out wrong.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of a scenario or an example, each without its indent and comma.
std::vector<std::string> step_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Only lines indented by exactly four spaces before the brace count as steps, so each step
        // must stand on one line, both in the scenario file and on the page.
        if (!line.starts_with("    {")) continue;
        line.erase(0, 4);
        // A list's last step has no comma and the others do. Without this, the same step would
        // differ depending on where it stands.
        if (line.ends_with(",")) line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The format's page shows phases of the default flight and the steps each
// gives: each phase must be one of its profile's, its lines in a row of its
// scenario; the page's whole example must convert.
TEST(FlightProfile, ThePagesExamplesAreWhatTheDefaultFlightGives)
{
    const std::filesystem::path root = std::filesystem::path(TOVRIX_TEST_SOURCE_DIR) / "..";
    // This local hides the helper function of the same name for the rest of the test.
    const json profile = json::parse(file_text(root / "scenarios/profiles/default_flight.json"));
    const std::vector<std::string> scenario = step_lines(file_text(root / "scenarios/default_flight.json"));
    const std::string page = file_text(root / "docs/flight-profile.md");

    size_t phases = 0, at = 0;
    while ((at = page.find("```json\n", at)) != std::string::npos) {
        // Eight is the length of the opening fence with its newline, so the block starts on the
        // line after it.
        const size_t begin = at + 8, end = page.find("```", begin);
        // Without a closing fence, adding 3 to npos would wrap round to 2 and the search would
        // start over from the top of the page.
        ASSERT_NE(end, std::string::npos);
        const std::string block = page.substr(begin, end - begin);
        // Moves past the closing fence before either way through the loop, so the skipped examples
        // advance the search too.
        at = end + 3;
        const json example = json::parse(block);
        // A block with "phases" is a whole profile. It only has to convert and be read, and is not
        // counted.
        if (example.contains("phases")) {
            EXPECT_NO_THROW(tovrix::host::parse_scenario(scenario_from_profile(block, "page"), "page"));
            continue;
        }
        ++phases;
        bool found = false;
        // Parsed values are compared, so the page may lay out a phase or order its keys
        // differently from the profile.
        for (const json& phase : profile["phases"]) found = found || phase == example;
        EXPECT_TRUE(found) << "not a phase of the default flight: " << block;
        // The lines after the block, up to the next heading.
        const std::vector<std::string> lines = step_lines(page.substr(at, page.find("\n#", at) - at));
        // An empty list would match at the first position tried, so a phase shown without its
        // steps must stop the test here.
        ASSERT_FALSE(lines.empty()) << block;
        bool in_a_row = false;
        // Slides the page's lines along the scenario until they match in one unbroken run. Written
        // as a sum, the bound cannot wrap below zero when the page has more lines than the
        // scenario, and std::equal never reads past the end.
        for (size_t i = 0; i + lines.size() <= scenario.size() && !in_a_row; ++i)
            in_a_row = std::equal(lines.begin(), lines.end(), scenario.begin() + static_cast<std::ptrdiff_t>(i));
        EXPECT_TRUE(in_a_row) << "not what the default flight gives for " << block;
    }
    // Guards against a page in which the search finds too little, which would otherwise pass with
    // nothing checked. Adding or removing a phase example on the page changes this number.
    EXPECT_EQ(phases, 9u);  // every kind of phase
}

}  // namespace
