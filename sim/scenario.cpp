/*
 * Turns the JSON text of a scenario into a Scenario, or throws a ScenarioError that says where the
 * input is wrong. load_scenario fetches the text and hands it to parse_scenario, which checks the
 * top-level keys, builds the starting inputs and the steps, and then holds the finished run
 * against its limits in time and clicks. The helpers take a Place along, so a problem found deep
 * inside a step is still reported under that step's number. Checking stops at the first problem.
 * Gauge names are taken as they stand, since nothing here knows the modules.
 */
#include "sim/scenario.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <vector>

#include <nlohmann/json.hpp>

#include "formats/input_file.h"
#include "formats/json_reader.h"
#include "formats/suggestion.h"

namespace tovrix::host {

namespace {

// Ordered, so named variables come to be in the order the file gives them.
using json = nlohmann::ordered_json;

// Where a problem lies, for the message.
struct Place {
    // Held by reference, so the string given must outlive the Place.
    const std::string& source;
    std::string where;  // "step 3", "tokens" ...

    // Gives 'flight.json: step 3: a click needs "x"', or leaves the middle part out when `where`
    // is empty. Being [[noreturn]], it lets the helpers that return a value end in a call to it,
    // and lets the code after a check rely on that check.
    [[noreturn]] void fail(const std::string& what) const
    {
        throw ScenarioError(source + ": " + (where.empty() ? "" : where + ": ") + what);
    }
};

// Fails at the first key that is not allowed, so a misspelt optional key is reported instead of
// being silently ignored.
void only_keys(const Place& place, const json& object, std::initializer_list<std::string_view> allowed)
{
    for (const auto& [key, value] : object.items())
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            place.fail("unknown key " + echoed(key) + did_you_mean(key, allowed));
}

// The kinds of step, by the key that names each.
constexpr std::string_view step_kinds[] = {"frames", "set", "ramp", "click", "remove", "place", "mark"};

// JSON has no literals for the non-finite values, so they come as strings, in exactly these three
// spellings: "NaN" or "+inf" is refused.
double input_value(const Place& place, const std::string& name, const json& value)
{
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        if (s == "nan") return std::numeric_limits<double>::quiet_NaN();
        if (s == "inf") return std::numeric_limits<double>::infinity();
        if (s == "-inf") return -std::numeric_limits<double>::infinity();
    }
    place.fail("value of " + name + " is not a number (nor \"nan\", \"inf\", \"-inf\")");
}

// The key must be present, because at() would otherwise throw the JSON library's own exception in
// place of a ScenarioError. `max` must not be negative, since it is cast to unsigned below. A
// number written 3.0 is held as floating point and is refused.
int64_t whole_number(const Place& place, const json& object, const char* key, int64_t min, int64_t max)
{
    const json& value = object.at(key);
    if (!value.is_number_integer()) place.fail(std::string("\"") + key + "\" must be a whole number");
    // Unsigned values above int64 range are out of range too.
    if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(max))
        place.fail(std::string("\"") + key + "\" must be at most " + std::to_string(max));
    // Cannot wrap: an unsigned value above `max` has already been refused, so whatever is left
    // fits int64.
    int64_t n = value.get<int64_t>();
    if (n < min) place.fail(std::string("\"") + key + "\" must be at least " + std::to_string(min));
    if (n > max) place.fail(std::string("\"") + key + "\" must be at most " + std::to_string(max));
    return n;
}

// Like whole_number, needs the key to be present. An empty string passes.
std::string text(const Place& place, const json& object, const char* key)
{
    const json& value = object.at(key);
    if (!value.is_string()) place.fail(std::string("\"") + key + "\" must be a string");
    return value.get<std::string>();
}

// A token key in its one canonical form, "65": decimal digits without sign,
// blanks or leading zeros, from 1 to the largest int32. 0 for anything else.
int32_t token_number(const std::string& key)
{
    // from_chars would take a minus sign and leading zeros, so the first character is tested
    // before it runs.
    if (key.empty() || key.front() < '1' || key.front() > '9') return 0;
    int32_t id = 0;
    // Parsing stops at the first character that is not a digit, hence the test of `end`: "65x"
    // yields 65 but leaves the x and is refused. "2147483648" is one past int32 and sets `ec`.
    const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), id);
    if (ec != std::errc{} || end != key.data() + key.size()) return 0;
    return id;
}

// Both parts are optional, so an empty object gives empty Inputs. Serves the starting inputs as
// well as the set and ramp steps.
Inputs inputs(const Place& place, const json& object)
{
    if (!object.is_object()) place.fail("inputs must be an object with \"tokens\" and \"named\"");
    only_keys(place, object, {"tokens", "named"});
    Inputs in;
    if (object.contains("tokens")) {
        const json& tokens = object["tokens"];
        if (!tokens.is_object()) place.fail("\"tokens\" must be an object");
        for (const auto& [key, value] : tokens.items()) {
            const int32_t id = token_number(key);
            if (id == 0)
                place.fail("token " + echoed(key) +
                           " is not a positive token number (decimal digits, no leading zero)");
            // Since token_number accepts one spelling per number, two different keys cannot land
            // on the same entry and overwrite each other.
            in.tokens[id] = input_value(place, "token " + key, value);
        }
    }
    if (object.contains("named")) {
        const json& named = object["named"];
        if (!named.is_object()) place.fail("\"named\" must be an object");
        for (const auto& [key, value] : named.items()) {
            if (key.empty()) place.fail("a named variable needs a name");
            in.named.emplace_back(key, input_value(place, "named variable " + one_line(key, 60), value));
        }
    }
    return in;
}

// The first kind of key found, in the order tested here, decides the step, and only_keys then
// refuses the rest: {"set": ..., "click": ...} is taken as a set step with the unknown key
// "click".
Step step(const Place& place, const json& s)
{
    if (!s.is_object()) place.fail("a step must be an object");
    // The size test keeps {"ramp": ..., "frames": 36} from being taken as a frames step, since a
    // ramp has a "frames" key of its own.
    if (s.contains("frames") && s.size() == 1)
        return FramesStep{whole_number(place, s, "frames", 1, std::numeric_limits<int32_t>::max())};
    if (s.contains("set")) {
        only_keys(place, s, {"set"});
        return SetStep{inputs(place, s["set"])};
    }
    if (s.contains("ramp")) {
        only_keys(place, s, {"ramp", "frames"});
        if (!s.contains("frames")) place.fail("a ramp needs \"frames\"");
        return RampStep{inputs(place, s["ramp"]),
                        whole_number(place, s, "frames", 1, std::numeric_limits<int32_t>::max())};
    }
    if (s.contains("click")) {
        only_keys(place, s, {"click"});
        const json& c = s["click"];
        if (!c.is_object()) place.fail("\"click\" must be an object");
        only_keys(place, c, {"gauge", "x", "y", "button", "repeat"});
        // Presence is checked up front because text and whole_number rely on it.
        for (const char* key : {"gauge", "x", "y"})
            if (!c.contains(key)) place.fail(std::string("a click needs \"") + key + "\"");
        // The casts lose nothing, as whole_number has already held x and y to the int32 range.
        // Negative positions are accepted.
        ClickStep click{text(place, c, "gauge"),
                        static_cast<int32_t>(whole_number(
                            place, c, "x", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())),
                        static_cast<int32_t>(whole_number(
                            place, c, "y", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())),
                        false,
                        1};
        if (c.contains("button")) {
            std::string button = text(place, c, "button");
            if (button != "left" && button != "right") place.fail("\"button\" must be \"left\" or \"right\"");
            click.right = button == "right";
        }
        // This bounds one step; check_length bounds the sum. Ten steps of 1000000 reach
        // most_clicks exactly and still pass.
        if (c.contains("repeat")) click.repeat = whole_number(place, c, "repeat", 1, 1000000);
        return click;
    }
    if (s.contains("remove")) {
        only_keys(place, s, {"remove"});
        return RemoveStep{text(place, s, "remove")};
    }
    if (s.contains("place")) {
        only_keys(place, s, {"place"});
        return PlaceStep{text(place, s, "place")};
    }
    if (s.contains("mark")) {
        only_keys(place, s, {"mark", "picture_after_seconds"});
        MarkStep mark{text(place, s, "mark")};
        if (s.contains("picture_after_seconds")) {
            const json& after = s["picture_after_seconds"];
            // is_number comes first so that get<double> is not tried on a string, and the negated
            // range test refuses NaN as well, for which both comparisons are false.
            if (!after.is_number() || !(after.get<double>() >= 0 && after.get<double>() <= longest_run_seconds))
                place.fail("\"picture_after_seconds\" must be a number of seconds from 0 to a week (604800)");
            mark.picture_after_seconds = after.get<double>();
        }
        return mark;
    }
    // Reached when "frames" stands beside keys that name no kind of step. A lone "frames" has
    // returned above, so the loop finds another key and fails on it, which puts the blame on the
    // stray key and not on "frames".
    if (s.contains("frames"))
        for (const auto& [key, value] : s.items())
            if (key != "frames")
                place.fail("unknown key " + echoed(key) + " beside \"frames\"" + did_you_mean(key, step_kinds));
    // What it saw: its keys, the first few.
    std::string seen;
    size_t shown = 0;
    for (const auto& [key, value] : s.items()) {
        // With four keys a, b, c and d, the fourth pass adds the dots and stops, giving "a", "b",
        // "c", ...
        if (++shown > 3) {
            seen += ", ...";
            break;
        }
        seen += (seen.empty() ? "" : ", ") + echoed(key);
    }
    if (seen.empty()) place.fail("an empty step; a step is one of frames, set, ramp, click, remove, place, mark");
    // A suggestion is tried just for a lone key; among several there is no telling which was meant
    // to name the kind. Without a suggestion the message lists the kinds.
    std::string hint = s.size() == 1 ? did_you_mean(s.begin().key(), step_kinds) : "";
    if (hint.empty()) hint = " (a step is one of frames, set, ramp, click, remove, place, mark)";
    place.fail("unknown kind of step " + seen + hint);
}

// The place of a problem the JSON reader finds: 'step 3: "set"."tokens"',
// the steps by number as the other messages give them, then the keys on the
// way down, elements of other lists as [N] (from 1), cut after about 100
// bytes.
std::string json_place(std::span<const JsonLevel> within)
{
    std::string where;
    bool after_step = false;
    for (size_t i = 0; i < within.size(); ++i) {
        // Tested before a piece is added, so the text can pass 100 bytes by that last piece.
        if (where.size() > 100) {
            where += "...";
            break;
        }
        const JsonLevel& level = within[i];
        // The first level has already written "steps" with its quotes; the assignment replaces
        // that with the step number. For the levels steps, element 3, set, tokens, the text goes
        // from "steps" to step 3, and the two keys are then appended.
        if (i == 1 && level.array && within[0].key == "steps") {
            where = "step " + std::to_string(level.count);
            after_step = true;
            continue;
        }
        // after_step picks the separator: ": " right after the step number, "." between keys
        // further down. It is cleared below once one piece has followed.
        if (level.array) {
            where += (after_step ? ": [" : "[") + std::to_string(level.count) + "]";
        } else {
            where += where.empty() ? "" : after_step ? ": " : ".";
            where += echoed(level.key, 40);
        }
        after_step = false;
    }
    return where;
}

// Rethrows the reader's errors as ScenarioError with the source in front, so callers see one kind
// of error for bad JSON and bad content.
json read_document(const std::string& text, const std::string& source)
{
    try {
        return read_json(text, max_nesting, json_place);
    } catch (const JsonError& e) {
        throw ScenarioError(source + ": " + e.what());
    }
}

// A run is bounded in simulated time and in clicks, so that a short file
// cannot ask for months of work or a track no format holds.
void check_length(const Scenario& scenario)
{
    // Frames are whole, so the limit is rounded down: 604800 s at 18 Hz allows 10886400 frames,
    // and a run of exactly that many passes.
    const double longest_frames = std::floor(longest_run_seconds * scenario.rate_hz);
    const int64_t frames = frame_count(scenario);
    if (static_cast<double>(frames) > longest_frames)
        throw ScenarioError(scenario.source + ": steps: " + std::to_string(frames) + " frames at " +
                            std::to_string(int(scenario.rate_hz)) + " Hz run longer than a simulated week (" +
                            std::to_string(int64_t(longest_frames)) +
                            " frames); run a longer flight in parts, one scenario each");
    // Repeats are counted, so a single step with a repeat of 500 adds 500.
    int64_t clicks = 0;
    for (const Step& step : scenario.steps)
        if (const auto* c = std::get_if<ClickStep>(&step)) clicks += c->repeat;
    if (clicks > most_clicks)
        throw ScenarioError(scenario.source + ": steps: " + std::to_string(clicks) + " clicks, more than the " +
                            std::to_string(most_clicks) + " of one run; run them in parts");
}

// A mark's picture is taken within the run: its stated moment is no later
// than the run's last frame.
void check_picture_moments(const Scenario& scenario)
{
    // At 18 Hz, take a mark after 90 frames of a 180-frame run. Asking for 5 s gives 90 + 90 =
    // 180, the last frame, and passes; 5.1 s rounds to 92 frames, makes 182, and fails with "5 s
    // after the mark".
    const int64_t frames = frame_count(scenario);
    int64_t flown = 0;
    for (size_t i = 0; i < scenario.steps.size(); ++i) {
        const Step& step = scenario.steps[i];
        // Counts the flight before the mark: frames and ramp steps take time, and the other kinds
        // add nothing.
        if (const auto* s = std::get_if<FramesStep>(&step)) flown += s->frames;
        if (const auto* s = std::get_if<RampStep>(&step)) flown += s->frames;
        const auto* mark = std::get_if<MarkStep>(&step);
        if (!mark || !mark->picture_after_seconds) continue;
        if (flown + picture_frames(*mark->picture_after_seconds, scenario.rate_hz) > frames) {
            char left[32];
            std::snprintf(left, sizeof left, "%g", static_cast<double>(frames - flown) / scenario.rate_hz);
            char asked[32];
            std::snprintf(asked, sizeof asked, "%g", *mark->picture_after_seconds);
            throw ScenarioError(scenario.source + ": step " + std::to_string(i + 1) + ": \"picture_after_seconds\" " +
                                asked + " is past the end of the run, " + left + " s after the mark");
        }
    }
}

}  // namespace

Scenario parse_scenario(const std::string& source_text, const std::string& source)
{
    json doc = read_document(source_text, source);
    // An empty `where` makes these messages name the source alone.
    Place top{source, ""};
    if (!doc.is_object()) top.fail("a scenario must be a JSON object");
    only_keys(top, doc, {"rate_hz", "gauges", "sound_library", "tokens", "named", "steps"});

    // Keys the file leaves out keep the defaults of Scenario, such as 18 Hz and the sound library
    // on.
    Scenario scenario;
    scenario.source = source;
    if (doc.contains("rate_hz")) {
        const json& rate = doc["rate_hz"];
        if (!rate.is_number() || !(rate.get<double>() >= min_rate_hz && rate.get<double>() <= max_rate_hz))
            top.fail("\"rate_hz\" must be a positive number, from " + std::to_string(int(min_rate_hz)) + " to " +
                     std::to_string(int(max_rate_hz)));
        scenario.rate_hz = rate.get<double>();
    }
    if (doc.contains("gauges")) {
        const json& gauges = doc["gauges"];
        if (!gauges.is_array()) top.fail("\"gauges\" must be a list of gauge names");
        // An empty list is stored as an empty list, which differs from a missing key: that leaves
        // `gauges` unset, meaning every gauge.
        std::vector<std::string> names;
        for (const json& g : gauges) {
            if (!g.is_string()) top.fail("\"gauges\" must be a list of gauge names");
            names.push_back(g.get<std::string>());
        }
        scenario.gauges = std::move(names);
    }
    if (doc.contains("sound_library")) {
        if (!doc["sound_library"].is_boolean()) top.fail("\"sound_library\" must be true or false");
        scenario.sound_library = doc["sound_library"].get<bool>();
    }
    // Gathers the two top-level keys into an object shaped like that of a set step, so that
    // inputs() checks both by the same rules. With neither key it stays an empty object, which
    // inputs() accepts; a null would fail there.
    json initial = json::object();
    if (doc.contains("tokens")) initial["tokens"] = doc["tokens"];
    if (doc.contains("named")) initial["named"] = doc["named"];
    scenario.initial = inputs(top, initial);

    if (doc.contains("steps")) {
        const json& steps = doc["steps"];
        if (!steps.is_array()) top.fail("\"steps\" must be a list");
        for (size_t i = 0; i < steps.size(); ++i)
            scenario.steps.push_back(step(Place{source, "step " + std::to_string(i + 1)}, steps[i]));
    }
    // Both checks need the rate and the complete list of steps, so they come last.
    check_length(scenario);
    check_picture_moments(scenario);
    return scenario;
}

// Checks the step by itself. The limits on run length, total clicks and picture moments depend on
// the whole scenario and are not applied here.
Step parse_step(const json& s, const std::string& source, const std::string& where)
{
    return step(Place{source, where}, s);
}

Scenario load_scenario(const std::filesystem::path& file)
{
    std::string text;
    try {
        // The read error becomes a ScenarioError with its message unchanged. Parsing stays outside
        // the try block, since its errors already have that type.
        text = read_input_file(file, scenario_file_limit);
    } catch (const InputError& e) {
        throw ScenarioError(e.what());
    }
    return parse_scenario(text, file.string());
}

// llround takes halves away from zero: 0.25 s at 18 Hz is 4.5 and gives 5 frames, while 0.01 s
// gives 0, the mark itself.
int64_t picture_frames(double seconds, double rate_hz) { return std::llround(seconds * rate_hz); }

// A new kind of step that takes flight time must be added here and in check_picture_moments, or
// the two counts drift apart.
int64_t frame_count(const Scenario& scenario)
{
    int64_t frames = 0;
    for (const Step& step : scenario.steps) {
        if (const auto* s = std::get_if<FramesStep>(&step)) frames += s->frames;
        if (const auto* s = std::get_if<RampStep>(&step)) frames += s->frames;
    }
    return frames;
}

}  // namespace tovrix::host
