#include "profile/flight_profile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "formats/json_number.h"
#include "formats/json_reader.h"
#include "formats/suggestion.h"
#include "modules/main_tokens.h"

namespace tovrix::host {

namespace {

// Ordered, so that clicks and named variables keep the order the profile
// gives them.
using json = nlohmann::ordered_json;

constexpr double metres_per_foot = 0.3048;
// The vertical speed token: metres per second times 256, from feet per minute.
constexpr double vs_token_per_fpm = 0.00508 * 256;
// The second vertical speed token: feet per second, negative while descending.
constexpr double vs2_token_per_fpm = 1.0 / 60;

// The bounds of what a profile asks for: the frame rates and nesting a
// scenario takes, phases no longer than the longest run, and numbers well
// inside what a double holds exactly enough, so that nothing computed from
// them overflows.
constexpr double min_rate_hz = 1;
constexpr double max_rate_hz = 1000;
constexpr double longest_phase_seconds = 7 * 24 * 3600.0;
constexpr double largest_number = 1e15;
constexpr size_t max_nesting = 64;

// A quantity of the profile, the tokens it drives (each value times its
// scale) and what it may be: one of its settings, or where `range` is set,
// any number between its settings (or from its one setting up).
struct Quantity {
    const char* name;
    std::vector<std::pair<int, double>> tokens;
    std::vector<double> settings;  // in increasing order; none: any number
    bool range = false;
};

const Quantity quantities[] = {
    {"ias_kt", {{TOKEN_AIRSPEED, 1}}, {0}, true},
    {"flaps", {{TOKEN_FLAPS, 1}}, {0, 1, 5, 15, 25, 40, 50}},
    {"gear", {{TOKEN_GEAR_1, 16383}, {TOKEN_GEAR_2, 16383}}, {0, 1}},  // 0 up and locked, 1 down and locked
    {"spoilers", {{TOKEN_SPOILERS, 16383}}, {0, 1}, true},             // 0 stowed, 1 fully extended
    {"parking_brake", {{TOKEN_PARKING_BRAKE, 32767}}, {0, 1}},         // 0 released, 1 set
    {"spoiler_conditions", {{TOKEN_SPOILER_CONDITION_2, 1}, {TOKEN_SPOILER_CONDITION_1, 1}}, {0, 1}},
    {"glide_path", {{TOKEN_GLIDE_PATH_DEVIATION, 1}}, {}},
    {"n1_pct", {{TOKEN_ENGINE_1_N1, 1}, {TOKEN_ENGINE_2_N1, 1}}, {0}, true},
    {"n2_pct", {{TOKEN_ENGINE_1_N2, 1}, {TOKEN_ENGINE_2_N2, 1}}, {0}, true},
    {"epr_input", {{TOKEN_EPR_INPUT_1, 1}, {TOKEN_EPR_INPUT_2, 1}}, {0, 16383}, true},
};

const char* const top_keys[] = {"about", "rate_hz", "field_elevation_ft", "initial", "tokens", "phases"};
const char* const phase_keys[] = {"name",
                                  "seconds",
                                  "set",
                                  "to",
                                  "named",
                                  "picture_after_seconds",
                                  "select_altitude_ft",
                                  "decision_height_ft",
                                  "clicks"};
const char* const click_keys[] = {"gauge", "x", "y", "button", "repeat"};

template <size_t N>
bool one_of(const std::string& key, const char* const (&names)[N])
{
    for (const char* name : names)
        if (key == name) return true;
    return false;
}

// "; did you mean \"NAME\"?" for the known name `wanted` most likely
// stands for: the closest by spelling (did_you_mean), else the one name
// that shares the longest start of at least three letters with it, as a
// shortened key does ("secs", "seconds"; "altitude", "altitude_ft").
std::string meant(const std::string& wanted, std::span<const std::string_view> known)
{
    if (std::string hint = did_you_mean(wanted, known); !hint.empty()) return hint;
    auto shared = [&](std::string_view name) {
        size_t n = 0;
        while (n < name.size() && n < wanted.size() && name[n] == wanted[n]) ++n;
        return n;
    };
    size_t best = 2;
    std::string_view found;
    bool unique = false;
    for (std::string_view name : known) {
        const size_t n = shared(name);
        if (n > best) {
            best = n;
            found = name;
            unique = true;
        } else if (n == best && n > 2) {
            unique = false;
        }
    }
    return unique ? "; did you mean " + echoed(found) + "?" : "";
}

template <size_t N>
std::string listed(const char* const (&names)[N])
{
    std::string out;
    for (const char* name : names) out += (out.empty() ? "" : ", ") + std::string(name);
    return out;
}

double rounded(double value) { return std::round(value * 1e4) / 1e4; }

// Whole numbers print without a fraction.
json number(double value)
{
    value = rounded(value);
    if (value == std::trunc(value) && std::fabs(value) < 1e15) return static_cast<int64_t>(value);
    return value;
}

std::string in_quotes(const std::string& key) { return echoed(key); }

// Where a problem lies, for the message.
struct Place {
    const std::string& source;
    std::string where;  // 'phase 3 "take-off roll"', "initial" ...

    [[noreturn]] void fail(const std::string& what) const
    {
        throw ProfileError(source + ": " + (where.empty() ? "" : where + ": ") + what);
    }
};

template <size_t N>
void only_keys(const Place& place, const json& object, const char* const (&allowed)[N])
{
    for (const auto& [key, value] : object.items())
        if (!one_of(key, allowed))
            place.fail("unknown key " + echoed(key) + " (known: " + listed(allowed) + ")" +
                       meant(key, std::vector<std::string_view>(std::begin(allowed), std::end(allowed))));
}

// A number of the profile; `what` names it in the message.
double number_value(const Place& place, const std::string& what, const json& value)
{
    if (!value.is_number()) place.fail(what + " must be a number");
    const double v = value.get<double>();
    if (!(std::fabs(v) <= largest_number)) place.fail(what + " must be a number from -1e15 to 1e15");
    return v;
}

double get_number(const Place& place, const json& object, const char* key)
{
    if (!object.contains(key)) place.fail("needs " + in_quotes(key));
    return number_value(place, in_quotes(key), object[key]);
}

const json& get_object(const Place& place, const json& object, const char* key, const char* of_what)
{
    const json& value = object[key];
    if (!value.is_object()) place.fail(in_quotes(key) + " must be an object of " + of_what);
    return value;
}

// A whole number of a click, within [min, max].
void whole_number(const Place& place, const json& click, const char* key, int64_t min, int64_t max)
{
    const json& value = click[key];
    if (!value.is_number_integer() || (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(max)) ||
        value.get<int64_t>() < min || value.get<int64_t>() > max)
        place.fail(in_quotes(key) + " must be a whole number from " + std::to_string(min) + " to " +
                   std::to_string(max));
}

// A click as the scenario format has it, checked here so that its problems
// are named in the profile's terms.
void check_click(const Place& place, const json& c)
{
    if (!c.is_object()) place.fail("a click must be an object with \"gauge\", \"x\" and \"y\"");
    only_keys(place, c, click_keys);
    for (const char* key : {"gauge", "x", "y"})
        if (!c.contains(key)) place.fail("a click needs " + in_quotes(key));
    if (!c["gauge"].is_string() || c["gauge"].get_ref<const std::string&>().empty())
        place.fail("\"gauge\" must be a gauge name");
    for (const char* key : {"x", "y"})
        whole_number(place, c, key, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    if (c.contains("button") && c["button"] != "left" && c["button"] != "right")
        place.fail("\"button\" must be \"left\" or \"right\"");
    if (c.contains("repeat")) whole_number(place, c, "repeat", 1, 1000000);
}

// A token key in its one canonical form, "65": decimal digits without sign
// or leading zeros, from 1 to the largest int32. 0 for anything else.
int token_number(const std::string& key)
{
    if (key.empty() || key.size() > 10 || key.front() < '1' || key.front() > '9') return 0;
    int64_t id = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return 0;
        id = id * 10 + (c - '0');
    }
    return id <= std::numeric_limits<int32_t>::max() ? static_cast<int>(id) : 0;
}

// The place of a problem the JSON reader finds: the phase by number as the
// other messages give it, or the top-level key it lies under.
std::string json_place(std::span<const JsonLevel> within)
{
    if (within.empty() || within[0].key.empty()) return "";
    if (within.size() >= 2 && within[0].key == "phases") return "phase " + std::to_string(within[1].count);
    return echoed(within[0].key, 40);
}

json read_profile(const std::string& text, const std::string& source)
{
    try {
        return read_json(text, max_nesting, json_place);
    } catch (const JsonError& e) {
        throw ProfileError(source + ": " + e.what());
    }
}

class Generator {
public:
    Generator(const json& profile, const std::string& source) : m_profile(profile), m_source(source) {}

    json scenario()
    {
        Place top{m_source, ""};
        if (!m_profile.is_object()) top.fail("a flight profile must be a JSON object");
        only_keys(top, m_profile, top_keys);
        if (m_profile.contains("about")) {
            const json& about = m_profile["about"];
            bool text = about.is_string() || about.is_array();
            if (about.is_array())
                for (const json& line : about) text = text && line.is_string();
            if (!text) top.fail("\"about\" must be a text or a list of texts");
        }
        m_rate = get_number(top, m_profile, "rate_hz");
        if (!(m_rate >= min_rate_hz && m_rate <= max_rate_hz))
            top.fail("\"rate_hz\" must be a positive number, from " + std::to_string(int(min_rate_hz)) + " to " +
                     std::to_string(int(max_rate_hz)));
        m_field = get_number(top, m_profile, "field_elevation_ft");

        json out;
        out["rate_hz"] = number(m_rate);
        json tokens = json::object();
        if (m_profile.contains("tokens")) {
            Place raw{m_source, "tokens"};
            for (const auto& [token, value] : get_object(top, m_profile, "tokens", "token numbers").items()) {
                const int id = token_number(token);
                if (id == 0)
                    raw.fail("token " + echoed(token) +
                             " is not a positive token number (decimal digits, no leading zero)");
                m_tokens[id] = number_value(raw, "token " + token, value);
            }
        }
        if (!m_profile.contains("initial")) top.fail("needs \"initial\"");
        const json& initial = get_object(top, m_profile, "initial", "quantities");
        Place start{m_source, "initial"};
        // Every name known before any is missed: a misspelt altitude is an
        // unknown quantity, not a missing one.
        for (const auto& [name, value] : initial.items())
            if (name != "altitude_ft") quantity(start, name);
        m_altitude = get_number(start, initial, "altitude_ft");
        for (const auto& [name, value] : initial.items())
            if (name != "altitude_ft") set_quantity(start, name, value);
        set_altitude(m_altitude, 0);
        for (const auto& [token, value] : m_tokens) tokens[std::to_string(token)] = number(value);
        out["tokens"] = tokens;

        json steps = json::array();
        if (!m_profile.contains("phases")) top.fail("needs \"phases\"");
        const json& phases = m_profile["phases"];
        if (!phases.is_array()) top.fail("\"phases\" must be a list");
        for (size_t i = 0; i < phases.size(); ++i) phase(i + 1, phases[i], steps);
        check_picture_moments();
        out["steps"] = steps;
        return out;
    }

private:
    const Quantity& quantity(const Place& place, const std::string& name)
    {
        for (const Quantity& q : quantities)
            if (name == q.name) return q;
        std::string known = "altitude_ft";
        std::vector<std::string_view> names{"altitude_ft"};
        for (const Quantity& q : quantities) {
            known += std::string(", ") + q.name;
            names.push_back(q.name);
        }
        place.fail("unknown quantity " + echoed(name) + " (known: " + known + ")" + meant(name, names));
    }

    // The value of a quantity, one of its settings.
    static double setting(const Place& place, const Quantity& q, const json& value)
    {
        const double v = number_value(place, in_quotes(q.name), value);
        const std::vector<double>& s = q.settings;
        if (s.empty()) return v;
        if (q.range ? v >= s.front() && (s.size() == 1 || v <= s.back()) : std::find(s.begin(), s.end(), v) != s.end())
            return v;
        std::string settings;
        if (q.range) {
            append_number(settings, s.front());
            if (s.size() > 1) {
                settings += " to ";
                append_number(settings, s.back());
            } else {
                settings += " and above";
            }
        } else {
            for (double each : s) {
                if (!settings.empty()) settings += ", ";
                append_number(settings, each);
            }
        }
        std::string shown;
        append_number(shown, v);
        place.fail(in_quotes(q.name) + " is " + shown +
                   (q.range ? ", outside its settings (" : ", not one of its settings (") + settings + ")" +
                   did_you_mean_setting(v, s));
    }

    void set_quantity(const Place& place, const std::string& name, const json& value)
    {
        const Quantity& q = quantity(place, name);
        const double v = setting(place, q, value);
        for (const auto& [token, scale] : q.tokens) m_tokens[token] = v * scale;
    }

    // Altitude and the tokens that follow it, reached while climbing or
    // descending at `fpm`.
    void set_altitude(double feet, double fpm)
    {
        m_altitude = feet;
        m_tokens[TOKEN_ALTITUDE] = feet;
        m_tokens[TOKEN_ALTITUDE_METRES] = feet * metres_per_foot;
        m_tokens[TOKEN_RADIO_ALTITUDE] = std::max(0.0, feet - m_field) * metres_per_foot;
        m_tokens[TOKEN_VERTICAL_SPEED] = fpm * vs_token_per_fpm;
        m_tokens[TOKEN_VERTICAL_SPEED_FPS] = fpm * vs2_token_per_fpm;
    }

    void click(json& steps, const char* gauge, int x, int y, const char* button, int64_t repeat)
    {
        if (repeat <= 0) return;
        json c = {{"gauge", gauge}, {"x", x}, {"y", y}};
        if (std::string(button) != "left") c["button"] = button;
        if (repeat > 1) c["repeat"] = repeat;
        steps.push_back({{"click", c}});
    }

    // The altitude alerter's display: right clicks step 1000 ft, left clicks 100 ft.
    void select_altitude(const Place& place, double target, json& steps)
    {
        if (target < 0 || target > 95200 || std::fmod(target, 100) != 0)
            place.fail("\"select_altitude_ft\" must be 0 to 95200 in steps of 100");
        auto change = static_cast<int64_t>(target) - m_selected;
        const bool up = change > 0;
        const int x = up ? 205 : 162, y = 86;
        int64_t steps_of = std::llabs(change);
        click(steps, "TOVRIXALTALRT", x, y, "right", steps_of / 1000);
        click(steps, "TOVRIXALTALRT", x, y, "left", steps_of % 1000 / 100);
        m_selected = static_cast<int64_t>(target);
    }

    // The radio altimeter's SET knob: one foot a click.
    void decision_height(const Place& place, double target, json& steps)
    {
        if (target < 0 || target > 2500 || target != std::trunc(target))
            place.fail("\"decision_height_ft\" must be a whole number 0 to 2500");
        auto change = static_cast<int64_t>(target) - m_decision_height;
        click(steps, "TOVRIXRADALT", change > 0 ? 240 : 204, 224, "left", std::llabs(change));
        m_decision_height = static_cast<int64_t>(target);
    }

    void phase(size_t number_of_phase, const json& p, json& steps)
    {
        Place place{m_source, "phase " + std::to_string(number_of_phase)};
        if (!p.is_object()) place.fail("a phase must be an object");
        if (!p.contains("name") || !p["name"].is_string()) place.fail("needs a \"name\" (a text)");
        place.where += " " + echoed(p["name"].get_ref<const std::string&>(), 40);
        only_keys(place, p, phase_keys);
        const double seconds = get_number(place, p, "seconds");
        if (!(seconds > 0 && seconds <= longest_phase_seconds))
            place.fail("\"seconds\" must be more than 0 and at most a week (604800)");
        auto frames = static_cast<int64_t>(std::llround(seconds * m_rate));
        if (frames < 1) place.fail("\"seconds\" must last at least one frame");
        json mark = {{"mark", p["name"]}};
        if (p.contains("picture_after_seconds")) {
            const double after = get_number(place, p, "picture_after_seconds");
            if (!(after >= 0 && after <= longest_phase_seconds))
                place.fail("\"picture_after_seconds\" must be from 0 to a week (604800)");
            mark["picture_after_seconds"] = number(after);
            m_pictures.push_back({place.where, m_frames, after});
        }
        steps.push_back(std::move(mark));
        m_frames += frames;

        // What changes at once, before the phase's first frame.
        std::map<int, double> before = m_tokens;
        json named = json::object();
        if (p.contains("set")) {
            for (const auto& [name, value] : get_object(place, p, "set", "quantities").items()) {
                if (name == "altitude_ft") place.fail("the altitude changes only over a phase (\"to\")");
                set_quantity(place, name, value);
            }
        }
        if (p.contains("named"))
            for (const auto& [name, value] : get_object(place, p, "named", "named variables").items()) {
                if (name.empty()) place.fail("a named variable needs a name");
                named[name] = number(number_value(place, "named variable " + echoed(name), value));
            }

        // What moves over the phase, reached on its last frame.
        double target_altitude = m_altitude;
        std::map<int, double> moving;
        if (p.contains("to"))
            for (const auto& [name, value] : get_object(place, p, "to", "quantities").items()) {
                if (name == "altitude_ft") {
                    target_altitude = number_value(place, "\"altitude_ft\"", value);
                    continue;
                }
                const Quantity& q = quantity(place, name);
                const double v = setting(place, q, value);
                for (const auto& [token, scale] : q.tokens) moving[token] = v * scale;
            }
        double fpm = (target_altitude - m_altitude) / seconds * 60;
        // The climb or descent rate holds over the whole phase.
        m_tokens[TOKEN_VERTICAL_SPEED] = fpm * vs_token_per_fpm;
        m_tokens[TOKEN_VERTICAL_SPEED_FPS] = fpm * vs2_token_per_fpm;

        json set_tokens = json::object();
        for (const auto& [token, value] : m_tokens)
            if (!before.count(token) || rounded(before[token]) != rounded(value))
                set_tokens[std::to_string(token)] = number(value);
        json set = json::object();
        if (!set_tokens.empty()) set["tokens"] = set_tokens;
        if (!named.empty()) set["named"] = named;
        if (!set.empty()) steps.push_back({{"set", set}});

        if (p.contains("select_altitude_ft")) select_altitude(place, get_number(place, p, "select_altitude_ft"), steps);
        if (p.contains("decision_height_ft")) decision_height(place, get_number(place, p, "decision_height_ft"), steps);
        if (p.contains("clicks")) {
            const json& clicks = p["clicks"];
            if (!clicks.is_array()) place.fail("\"clicks\" must be a list of clicks");
            for (size_t i = 0; i < clicks.size(); ++i) {
                check_click(Place{m_source, place.where + ": click " + std::to_string(i + 1)}, clicks[i]);
                steps.push_back({{"click", clicks[i]}});
            }
        }

        if (target_altitude != m_altitude) {
            double vs = m_tokens[TOKEN_VERTICAL_SPEED], vs2 = m_tokens[TOKEN_VERTICAL_SPEED_FPS];
            set_altitude(target_altitude, 0);
            m_tokens[TOKEN_VERTICAL_SPEED] = vs;
            m_tokens[TOKEN_VERTICAL_SPEED_FPS] = vs2;
            for (int token : {TOKEN_ALTITUDE, TOKEN_ALTITUDE_METRES, TOKEN_RADIO_ALTITUDE})
                moving[token] = m_tokens[token];
        }
        json ramp = json::object();
        for (const auto& [token, value] : moving) {
            ramp[std::to_string(token)] = number(value);
            m_tokens[token] = value;
        }
        if (ramp.empty())
            steps.push_back({{"frames", frames}});
        else
            steps.push_back({{"ramp", {{"tokens", ramp}}}, {"frames", frames}});
    }

    // A phase's stated picture moment is within the flight, named by its
    // phase as the profile's other problems are.
    void check_picture_moments() const
    {
        for (const StatedPicture& p : m_pictures)
            if (p.mark_frame + std::llround(p.seconds * m_rate) > m_frames) {
                std::string asked, left;
                append_number(asked, p.seconds);
                append_number(left, static_cast<double>(m_frames - p.mark_frame) / m_rate);
                Place{m_source, p.where}.fail("\"picture_after_seconds\" " + asked +
                                              " is past the end of the flight, " + left + " s after the phase begins");
            }
    }

    struct StatedPicture {
        std::string where;   // the phase
        int64_t mark_frame;  // frames flown before it
        double seconds;
    };
    std::vector<StatedPicture> m_pictures;
    int64_t m_frames = 0;  // flown so far

    const json& m_profile;
    const std::string& m_source;
    double m_rate = 18;
    double m_field = 0;
    double m_altitude = 0;
    int64_t m_selected = 0;         // the altitude alerter starts at 0 ft
    int64_t m_decision_height = 0;  // the radio altimeter starts at 0 ft
    std::map<int, double> m_tokens;
};

// One step a line, so that the scenario reads as the flight it is.
std::string format(const json& scenario)
{
    std::ostringstream out;
    out << "{\n";
    out << "  \"rate_hz\": " << scenario["rate_hz"].dump() << ",\n";
    out << "  \"tokens\": " << scenario["tokens"].dump() << ",\n";
    out << "  \"steps\": [\n";
    const json& steps = scenario["steps"];
    for (size_t i = 0; i < steps.size(); ++i) out << "    " << steps[i].dump() << (i + 1 < steps.size() ? ",\n" : "\n");
    out << "  ]\n}\n";
    return out.str();
}

}  // namespace

FlightFileKind flight_file_kind(const std::string& text, const std::string& source)
{
    // Only the top-level keys are kept: everything below them is skipped as
    // it is read.
    std::vector<std::string> keys;
    json top;
    try {
        top = json::parse(text, [&](int depth, json::parse_event_t event, json& parsed) {
            if (event == json::parse_event_t::key && depth == 1) keys.push_back(parsed.get<std::string>());
            return depth == 0;
        });
    } catch (const json::exception&) {
        return FlightFileKind::scenario;  // its reader says what is wrong
    }
    if (!top.is_object())
        throw ProfileError(source +
                           ": neither a scenario nor a flight profile: a JSON object is needed, with \"steps\" (a "
                           "scenario) or \"phases\" (a flight profile)");
    std::string profile_key, scenario_key;
    for (const std::string& key : keys) {
        if (profile_key.empty() && (key == "phases" || key == "initial" || key == "field_elevation_ft"))
            profile_key = key;
        if (scenario_key.empty() && (key == "steps" || key == "gauges" || key == "sound_library" || key == "named"))
            scenario_key = key;
    }
    if (profile_key.empty()) return FlightFileKind::scenario;
    if (!scenario_key.empty())
        throw ProfileError(source + ": neither a scenario nor a flight profile: it has a scenario's " +
                           in_quotes(scenario_key) + " and a flight profile's " + in_quotes(profile_key));
    return FlightFileKind::profile;
}

std::string scenario_from_profile(const std::string& text, const std::string& source)
{
    const json profile = read_profile(text, source);
    return format(Generator(profile, source).scenario());
}

}  // namespace tovrix::host
