// flightgen: turns a flight profile (phases in flight terms: altitude, speed,
// flaps, gear, switches) into a scenario the panel host flies, with every
// token in the unit the gauges read it in. The vertical speed and the radio
// altitude follow from the altitude profile, so they always agree with it.
//
//   flightgen PROFILE.json [-o SCENARIO.json]
//
// The profile format is described in docs/default-flight.md.
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "modules/main_tokens.h"

namespace {

using json = nlohmann::ordered_json;

// Reports a fault in the profile itself. main catches it like other exceptions, puts the input
// path in front and exits with 2.
class ProfileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr double metres_per_foot = 0.3048;
// The vertical speed token: metres per second times 256, from feet per minute.
constexpr double vs_token_per_fpm = 0.00508 * 256;
// The second vertical speed token: feet per second, negative while descending.
constexpr double vs2_token_per_fpm = 1.0 / 60;

// A quantity of the profile and the tokens it drives, each value times its scale.
struct Quantity {
    const char* name;
    // One name may drive several tokens, each with its own factor: "gear" at 0.5 puts 8191.5 into
    // both gear tokens.
    std::vector<std::pair<int, double>> tokens;
};

// The names accepted in "initial", "set" and "to". "altitude_ft" is not among them because it
// feeds several dependent tokens and is handled separately; any other name fails in quantity().
const Quantity quantities[] = {
    {"ias_kt", {{TOKEN_AIRSPEED, 1}}},
    {"flaps", {{TOKEN_FLAPS, 1}}},
    {"gear", {{TOKEN_GEAR_1, 16383}, {TOKEN_GEAR_2, 16383}}},  // 0 up and locked, 1 down and locked
    {"spoilers", {{TOKEN_SPOILERS, 16383}}},                   // 0 stowed, 1 fully extended
    {"parking_brake", {{TOKEN_PARKING_BRAKE, 32767}}},         // 0 released, 1 set
    {"spoiler_conditions", {{TOKEN_SPOILER_CONDITION_2, 1}, {TOKEN_SPOILER_CONDITION_1, 1}}},
    {"glide_path", {{TOKEN_GLIDE_PATH_DEVIATION, 1}}},
    {"n1_pct", {{TOKEN_ENGINE_1_N1, 1}, {TOKEN_ENGINE_2_N1, 1}}},
    {"n2_pct", {{TOKEN_ENGINE_1_N2, 1}, {TOKEN_ENGINE_2_N2, 1}}},
    {"epr_input", {{TOKEN_EPR_INPUT_1, 1}, {TOKEN_EPR_INPUT_2, 1}}},
};

// Four decimals, both for printing and for deciding in phase() whether a token changed, so a
// difference too small to print does not cause a set step.
double rounded(double value) { return std::round(value * 1e4) / 1e4; }

// Whole numbers print without a fraction.
json number(double value)
{
    value = rounded(value);
    // The size limit keeps the cast within int64_t, where whole doubles of this size convert
    // exactly: 16383.0 prints as 16383.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) return static_cast<int64_t>(value);
    return value;
}

// Names the part of the profile being read, so that a message can say "phase 2: unknown quantity
// ..."; with an empty name the message stands alone.
struct Place {
    std::string where;
    [[noreturn]] void fail(const std::string& what) const
    {
        throw ProfileError(where.empty() ? what : where + ": " + what);
    }
};

double get_number(const Place& place, const json& object, const char* key)
{
    // This test must come first: operator[] on a const json object is undefined for a missing key.
    if (!object.contains(key)) place.fail(std::string("needs \"") + key + "\"");
    const json& value = object[key];
    if (!value.is_number()) place.fail(std::string("\"") + key + "\" must be a number");
    return value.get<double>();
}

// Plays the profile through in order and collects the scenario's steps. m_tokens holds the token
// values as they stand after the steps written so far, which lets a phase write only what changes.
// m_selected and m_decision_height do the same for two instruments that are set by relative
// clicks. None of this is reset, so use one instance for one scenario() call.
class Generator {
public:
    explicit Generator(const json& profile) : m_profile(profile) {}

    json scenario()
    {
        Place top{""};
        if (!m_profile.is_object()) top.fail("must be a JSON object");
        for (const auto& [key, value] : m_profile.items())
            if (key != "about" && key != "rate_hz" && key != "field_elevation_ft" && key != "initial" &&
                key != "tokens" && key != "phases")
                top.fail("unknown key \"" + key + "\"");
        m_rate = get_number(top, m_profile, "rate_hz");
        if (!(m_rate > 0)) top.fail("\"rate_hz\" must be positive");
        // Needed before the first set_altitude, which subtracts it: 1500 ft over a field at 500 ft
        // gives a radio altitude of 1000 ft, stored as 304.8 m.
        m_field = get_number(top, m_profile, "field_elevation_ft");

        json out;
        out["rate_hz"] = number(m_rate);
        json tokens = json::object();
        // Raw token numbers go in first, so a quantity in "initial" that drives the same token
        // replaces the value given here.
        if (m_profile.contains("tokens"))
            for (const auto& [token, value] : m_profile["tokens"].items()) {
                if (!value.is_number()) top.fail("token " + token + " must be a number");
                m_tokens[std::stoi(token)] = value.get<double>();
            }
        if (!m_profile.contains("initial") || !m_profile["initial"].is_object()) top.fail("needs \"initial\"");
        const json& initial = m_profile["initial"];
        Place start{"initial"};
        m_altitude = get_number(start, initial, "altitude_ft");
        for (const auto& [name, value] : initial.items())
            if (name != "altitude_ft") set_quantity(start, name, value);
        // Comes after the raw tokens and quantities so that the derived altitude and vertical
        // speed values win over them. The flight starts level, with a rate of 0.
        set_altitude(m_altitude, 0);
        for (const auto& [token, value] : m_tokens) tokens[std::to_string(token)] = number(value);
        out["tokens"] = tokens;

        json steps = json::array();
        if (!m_profile.contains("phases") || !m_profile["phases"].is_array()) top.fail("needs \"phases\"");
        const json& phases = m_profile["phases"];
        // Order matters: each phase starts from the tokens, altitude and instrument settings the
        // one before it left behind.
        for (size_t i = 0; i < phases.size(); ++i) phase(Place{"phase " + std::to_string(i + 1)}, phases[i], steps);
        out["steps"] = steps;
        return out;
    }

private:
    const Quantity& quantity(const Place& place, const std::string& name)
    {
        for (const Quantity& q : quantities)
            if (name == q.name) return q;
        // fail() never returns, so no return statement is needed after it.
        place.fail("unknown quantity \"" + name + "\"");
    }

    // Changes m_tokens only and writes no step: scenario() copies the whole map out for the start,
    // and phase() later writes the differences.
    void set_quantity(const Place& place, const std::string& name, const json& value)
    {
        if (!value.is_number()) place.fail("\"" + name + "\" must be a number");
        for (const auto& [token, scale] : quantity(place, name).tokens) m_tokens[token] = value.get<double>() * scale;
    }

    // Altitude and the tokens that follow it, reached while climbing or
    // descending at `fpm`.
    void set_altitude(double feet, double fpm)
    {
        m_altitude = feet;
        m_tokens[TOKEN_ALTITUDE] = feet;
        m_tokens[TOKEN_ALTITUDE_METRES] = feet * metres_per_foot;
        // Held at 0 when the altitude is below the field.
        m_tokens[TOKEN_RADIO_ALTITUDE] = std::max(0.0, feet - m_field) * metres_per_foot;
        // At -600 ft/min this token gets -600 * 1.30048 = -780.288 and the next one -10.
        m_tokens[TOKEN_VERTICAL_SPEED] = fpm * vs_token_per_fpm;
        m_tokens[TOKEN_VERTICAL_SPEED_FPS] = fpm * vs2_token_per_fpm;
    }

    // Adds one click step, writing "button" only when it is not left and "repeat" only above 1. A
    // count of 0 adds nothing, so callers need not check for it.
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
        // From 5000 to 12300 the change is 7300: seven right clicks and three left clicks at x =
        // 205. Going down uses the same counts at x = 162. The check above guarantees whole
        // hundreds, so nothing is left over.
        auto change = static_cast<int64_t>(target) - m_selected;
        const bool up = change > 0;
        const int x = up ? 205 : 162, y = 86;
        int64_t steps_of = std::llabs(change);
        click(steps, "TOVRIXALTALRT", x, y, "right", steps_of / 1000);
        click(steps, "TOVRIXALTALRT", x, y, "left", steps_of % 1000 / 100);
        // The next selection counts its clicks from here, so this must follow every change made
        // above.
        m_selected = static_cast<int64_t>(target);
    }

    // The radio altimeter's SET knob: one foot a click.
    void decision_height(const Place& place, double target, json& steps)
    {
        if (target < 0 || target > 2500 || target != std::trunc(target))
            place.fail("\"decision_height_ft\" must be a whole number 0 to 2500");
        // From 200 to 150 this gives 50 clicks at x = 204; an unchanged height gives none.
        auto change = static_cast<int64_t>(target) - m_decision_height;
        click(steps, "TOVRIXRADALT", change > 0 ? 240 : 204, 224, "left", std::llabs(change));
        m_decision_height = static_cast<int64_t>(target);
    }

    // Writes one phase as a mark, a set step for what changes at once, the clicks, and last the
    // frames, with a ramp if something moves. A failure partway leaves no partial scenario,
    // because main prints only after all phases are done.
    void phase(const Place& place, const json& p, json& steps)
    {
        if (!p.is_object()) place.fail("must be an object");
        for (const auto& [key, value] : p.items())
            if (key != "name" && key != "seconds" && key != "set" && key != "to" && key != "named" &&
                key != "select_altitude_ft" && key != "decision_height_ft" && key != "clicks")
                place.fail("unknown key \"" + key + "\"");
        if (!p.contains("name") || !p["name"].is_string()) place.fail("needs a \"name\"");
        double seconds = get_number(place, p, "seconds");
        // At 18 Hz, 2.5 seconds make 45 frames, while 0.02 seconds round to 0 and are refused. As
        // the rate is positive, that check also keeps seconds above zero for the division further
        // down.
        auto frames = static_cast<int64_t>(std::llround(seconds * m_rate));
        if (frames < 1) place.fail("\"seconds\" must last at least one frame");
        steps.push_back({{"mark", p["name"]}});

        // What changes at once, before the phase's first frame.
        std::map<int, double> before = m_tokens;
        json named = json::object();
        if (p.contains("set")) {
            for (const auto& [name, value] : p["set"].items()) {
                if (name == "altitude_ft") place.fail("the altitude changes only over a phase (\"to\")");
                set_quantity(place, name, value);
            }
        }
        if (p.contains("named"))
            for (const auto& [name, value] : p["named"].items()) {
                if (!value.is_number()) place.fail("named variable " + name + " must be a number");
                named[name] = number(value.get<double>());
            }

        // What moves over the phase, reached on its last frame.
        double target_altitude = m_altitude;
        // Kept apart from m_tokens until the set step is written; merged earlier, the end values
        // would show up there as a sudden jump.
        std::map<int, double> moving;
        if (p.contains("to"))
            for (const auto& [name, value] : p["to"].items()) {
                if (name == "altitude_ft") {
                    if (!value.is_number()) place.fail("\"altitude_ft\" must be a number");
                    target_altitude = value.get<double>();
                    // The altitude's own tokens join the ramp further down, once the rate has been
                    // worked out from the old altitude.
                    continue;
                }
                if (!value.is_number()) place.fail("\"" + name + "\" must be a number");
                for (const auto& [token, scale] : quantity(place, name).tokens)
                    moving[token] = value.get<double>() * scale;
            }
        // From 3000 to 1500 ft in 120 seconds is -1500 / 120 * 60 = -750 ft/min. Without a new
        // altitude it is 0, which ends the climb or descent of the phase before.
        double fpm = (target_altitude - m_altitude) / seconds * 60;
        // The climb or descent rate holds over the whole phase.
        m_tokens[TOKEN_VERTICAL_SPEED] = fpm * vs_token_per_fpm;
        m_tokens[TOKEN_VERTICAL_SPEED_FPS] = fpm * vs2_token_per_fpm;

        json set_tokens = json::object();
        // By now m_tokens differs from the snapshot only by "set" and the new vertical speed. A
        // token that keeps its value is left out, so repeating the same flap setting writes
        // nothing.
        for (const auto& [token, value] : m_tokens)
            if (!before.count(token) || rounded(before[token]) != rounded(value))
                set_tokens[std::to_string(token)] = number(value);
        json set = json::object();
        if (!set_tokens.empty()) set["tokens"] = set_tokens;
        if (!named.empty()) set["named"] = named;
        if (!set.empty()) steps.push_back({{"set", set}});

        if (p.contains("select_altitude_ft")) select_altitude(place, get_number(place, p, "select_altitude_ft"), steps);
        if (p.contains("decision_height_ft")) decision_height(place, get_number(place, p, "decision_height_ft"), steps);
        if (p.contains("clicks"))
            for (const json& c : p["clicks"]) steps.push_back({{"click", c}});

        if (target_altitude != m_altitude) {
            // set_altitude is called for the altitude tokens, but its rate of 0 would wipe out the
            // one just set for this phase, so both rate tokens are saved and put back.
            double vs = m_tokens[TOKEN_VERTICAL_SPEED], vs2 = m_tokens[TOKEN_VERTICAL_SPEED_FPS];
            set_altitude(target_altitude, 0);
            m_tokens[TOKEN_VERTICAL_SPEED] = vs;
            m_tokens[TOKEN_VERTICAL_SPEED_FPS] = vs2;
            // Only these three ramp; the vertical speed went out in the set step and holds
            // throughout.
            for (int token : {TOKEN_ALTITUDE, TOKEN_ALTITUDE_METRES, TOKEN_RADIO_ALTITUDE})
                moving[token] = m_tokens[token];
        }
        json ramp = json::object();
        for (const auto& [token, value] : moving) {
            ramp[std::to_string(token)] = number(value);
            // Records the end of the ramp as the current state, so the next phase compares against
            // the values reached here.
            m_tokens[token] = value;
        }
        // A ramp shares one step with its frame count; a phase in which nothing moves needs the
        // frames alone.
        if (ramp.empty())
            steps.push_back({{"frames", frames}});
        else
            steps.push_back({{"ramp", {{"tokens", ramp}}}, {"frames", frames}});
    }

    // Refers to the caller's object, which must outlive the Generator.
    const json& m_profile;
    double m_rate = 18;
    double m_field = 0;
    double m_altitude = 0;
    int64_t m_selected = 0;         // the altitude alerter starts at 0 ft
    int64_t m_decision_height = 0;  // the radio altimeter starts at 0 ft
    // Keyed by token number and sorted, so the output order does not depend on the order in the
    // profile.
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
    // The last step takes no comma, as JSON allows none before the closing bracket.
    for (size_t i = 0; i < steps.size(); ++i) out << "    " << steps[i].dump() << (i + 1 < steps.size() ? ",\n" : "\n");
    out << "  ]\n}\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv)
{
    std::string input, output;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (input.empty())
            input = arg;
        else {
            std::cerr << "usage: flightgen PROFILE.json [-o SCENARIO.json]\n";
            return 2;
        }
    }
    if (input.empty()) {
        std::cerr << "usage: flightgen PROFILE.json [-o SCENARIO.json]\n";
        return 2;
    }
    try {
        std::ifstream in(input);
        if (!in) throw ProfileError("cannot be read");
        json profile;
        try {
            profile = json::parse(in);
        } catch (const json::parse_error& e) {
            throw ProfileError(std::string("not valid JSON: ") + e.what());
        }
        // The whole text is built before the output is opened, so a bad profile leaves an existing
        // scenario file as it was.
        std::string text = format(Generator(profile).scenario());
        if (output.empty()) {
            std::cout << text;
        } else {
            // Binary mode keeps the line ends as plain newlines on Windows too.
            std::ofstream out(output, std::ios::binary | std::ios::trunc);
            out << text;
            // Also catches a failed open, since the stream then stays in its failed state. Left to
            // the destructor, a write error would go unreported.
            if (!out.flush()) throw std::runtime_error(output + ": cannot be written");
        }
    } catch (const std::exception& e) {
        std::cerr << "flightgen: " << input << ": " << e.what() << '\n';
        return 2;
    }
    return 0;
}
