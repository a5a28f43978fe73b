/*
 * Builds the JSON lists of inputs that can be set by hand. For the placed gauges, inputs_json
 * collects the tokens named in their elements and those callback_reads lists for them, then turns
 * this round into a map from token to the gauges reading it. Tokens described in token_inputs are
 * written first, in that table's order, and the others after them in rising number. The named
 * variables come from a fixed table of their own.
 */
#include "bench/inputs.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

namespace tovrix::app {

namespace {

// Feet in a metre; it turns the metre-based tokens into the pilot's feet.
constexpr double ft_per_m = 3.280839895;

// Tokens the gauge callbacks look up themselves (not through an element),
// by gauge, as the gauges' files describe them.
struct CallbackRead {
    std::string_view gauge;  // exact name, or a prefix ending in '*'
    std::vector<int32_t> tokens;
};
// Kept by hand: a token that a callback looks up itself cannot be found by walking the elements.
// If a gauge's callback starts to read another token, it must be added here, or the gauge is
// missing from that token's readers unless one of its elements names it too.
const std::vector<CallbackRead>& callback_reads()
{
    static const std::vector<CallbackRead> reads = {
        {"TOVRIXGPWS", {614, 74, 556, 41, 331, 327, 907, 334, 333, 61, 60, 324, 323}},
        {"TOVRIXASPD", {73, 116}},
        {"TOVRIXRADALT", {614}},
        {"TOVRIX_E1N*", {624, 625}},
        {"TOVRIX_E2N*", {643, 644}},
        {"TOVRIX_EPR1", {624, 128}},
        {"TOVRIX_EPR2", {643, 163}},
        {"TOVRIXOVHD*", {769}},
        {"TOVRIXCPNL*", {10, 769}},
        {"TOVRIXFOPNL*", {10, 769}},
        {"TOVRIX4*", {10, 769}},
    };
    return reads;
}

// A trailing star matches on the text before it, so "TOVRIX_E1N*" takes any name beginning with
// "TOVRIX_E1N". Without a star the names must be equal, which keeps "TOVRIXASPD" from taking
// longer names.
bool matches(std::string_view pattern, std::string_view name)
{
    if (!pattern.empty() && pattern.back() == '*') return name.starts_with(pattern.substr(0, pattern.size() - 1));
    return pattern == name;
}

// Adds the source tokens of one element to the set. The element_type decides which structure the
// header is cast to, so it must be true to the object. Types not handled here add nothing.
void element_tokens(const ELEMENT_HEADER* e, std::set<int32_t>& out)
{
    auto add = [&](const MODULE_VAR& v) {
        // An id of 0 means the element has no source token.
        if (v.id != 0) out.insert(v.id);
    };
    switch (e->element_type) {
        case ELEMENT_TYPE_NEEDLE: add(reinterpret_cast<const ELEMENT_NEEDLE*>(e)->source_var); break;
        case ELEMENT_TYPE_STRING:
            // A string element holds an array of sources, and each one in use is added.
            for (const MODULE_VAR& v : reinterpret_cast<const ELEMENT_STRING*>(e)->source_var) add(v);
            break;
        case ELEMENT_TYPE_ICON: add(reinterpret_cast<const ELEMENT_ICON*>(e)->source_var); break;
        case ELEMENT_TYPE_MOVING_IMAGE:
            add(reinterpret_cast<const ELEMENT_MOVING_IMAGE*>(e)->source_var_x);
            add(reinterpret_cast<const ELEMENT_MOVING_IMAGE*>(e)->source_var_y);
            break;
        default: break;
    }
}

}  // namespace

// The range and step are in the unit the gauges read; the factor only converts for the pilot. For
// token 65 it is 3.280839895 * 60 / 256, about 0.769, so the limit of 7803 shows as about 6000
// ft/min. Rows without a pilot unit leave it null with a factor of 1.
const std::vector<TokenInput>& token_inputs()
{
    // unit as read, min, max, step; pilot unit and factor
    static const std::vector<TokenInput> inputs = {
        {614, "Heights and speeds", "radio altitude", "m", 0, 760, 0.1, "ft", ft_per_m},
        {74, "Heights and speeds", "altitude", "ft", -1000, 41000, 10},
        {73, "Heights and speeds", "altitude (airspeed ring)", "m", -300, 12500, 1, "ft", ft_per_m},
        {556, "Heights and speeds", "vertical speed (warning computer)", "ft/s", -100, 100, 0.1, "ft/min", 60.0},
        {65,
         "Heights and speeds",
         "vertical speed (VSI)",
         "m/s x 256",
         -7803,
         7803,
         1,
         "ft/min",
         ft_per_m * 60.0 / 256.0},
        {61, "Heights and speeds", "indicated airspeed", "kt", 0, 450, 1},
        {116, "Heights and speeds", "selected airspeed", "kt", 0, 450, 1},
        {41, "Heights and speeds", "glide-path deviation", "", -127, 127, 1},
        {624, "Engines", "engine 1 N1", "%", 0, 110, 0.1},
        {643, "Engines", "engine 2 N1", "%", 0, 110, 0.1},
        {625, "Engines", "engine 1 N2", "%", 0, 110, 0.1},
        {644, "Engines", "engine 2 N2", "%", 0, 110, 0.1},
        {128, "Engines", "engine 1 EPR input", "0 to 16383", 0, 16383, 1},
        {163, "Engines", "engine 2 EPR input", "0 to 16383", 0, 16383, 1},
        {907, "Configuration", "flaps and slats", "0, 1, 5, 15, 25, 40", 0, 40, 1},
        {333, "Configuration", "gear (333)", "0 up, 16383 down", 0, 16383, 1},
        {334, "Configuration", "gear (334)", "0 up, 16383 down", 0, 16383, 1},
        {327, "Configuration", "spoilers", "0 to 16383", 0, 16383, 1},
        {323, "Configuration", "parking brake", "0 or 32767", 0, 32767, 1},
        {324, "Configuration", "on the ground (324)", "0 or 1", 0, 1, 1},
        {60, "Configuration", "on the ground (60)", "0 or 1", 0, 1, 1},
        {331, "Configuration", "warning computer configuration", "", 0, 1, 1},
        {10, "Lighting", "flood lighting (10)", "on when 1", 0, 1, 1},
        {769, "Lighting", "panel lighting (769)", "on when 1", 0, 1, 1},
    };
    return inputs;
}

nlohmann::json inputs_json(const tovrix::host::Panel& panel)
{
    using nlohmann::json;
    // Ordered containers: tokens come out in rising order, and a gauge placed twice is named once
    // for each token.
    std::map<int32_t, std::set<std::string>> readers;
    for (const auto& instance : panel.instances()) {
        std::string name = instance.gauge->gauge_name;
        std::set<int32_t> tokens;
        for (const ELEMENT_HEADER* e : instance.elements) element_tokens(e, tokens);
        // No break after a match, so a gauge that fits several patterns gets the tokens of them
        // all.
        for (const CallbackRead& r : callback_reads())
            if (matches(r.gauge, name)) tokens.insert(r.tokens.begin(), r.tokens.end());
        for (int32_t t : tokens) readers[t].insert(name);
    }
    json out = json::array();
    // The readers are looked up with operator[], which would insert an empty set for a token
    // nobody reads; both loops below pass only tokens already in the map.
    auto entry = [&](const TokenInput& t) {
        json j = {{"token", t.token},
                  {"group", t.group},
                  {"name", t.name},
                  {"unit", t.unit},
                  {"min", t.min},
                  {"max", t.max},
                  {"step", t.step},
                  {"read_by", readers[t.token]}};
        // The "pilot" key is present only where the pilot's unit differs, so a reader of the JSON
        // must allow for its absence.
        if (t.pilot_unit) j["pilot"] = {{"unit", t.pilot_unit}, {"factor", t.factor}};
        return j;
    };
    for (const TokenInput& t : token_inputs()) {
        // Tokens that no placed gauge reads are not offered.
        if (!readers.count(t.token)) continue;
        out.push_back(entry(t));
    }
    for (const auto& [token, by] : readers) {
        // A linear search of the table for each token read; those found were written by the loop
        // above and would otherwise appear twice.
        bool known = std::any_of(
            token_inputs().begin(), token_inputs().end(), [&](const TokenInput& t) { return t.token == token; });
        // With nothing known about the token, it gets a wide range of plus or minus a million in
        // steps of 1, and no pilot unit.
        if (!known) out.push_back(entry({token, "Other tokens", "token", "", -1e6, 1e6, 1}));
    }
    return out;
}

// Takes no panel: the whole table is returned whichever gauges are placed.
nlohmann::json named_inputs_json()
{
    struct Named {
        const char* name;
        const char* what;
        const char* unit;
    };
    // clang-format off
    static const Named named[] = {
        {"XMLSmoke", "no smoking sign: the chime", "1 chimes once, then 0"},
        {"XMLBelts", "seat belt sign: the chime", "1 chimes once, then 0"},
        {"XMLBus", "buses powered", "1 sounds once, then 0"},
        {"XMLClick1", "switch click 1", "1 sounds once, then 0"},
        {"XMLClick2", "switch click 2", "1 sounds once, then 0"},
        {"XMLClick3", "push-button click", "1 sounds once, then 0"},
        {"XMLRotar", "rotary switch click", "1 sounds once, then 0"},
        {"XMLRotor", "gyros spin up", "1 sounds once, then 0"},
        {"XMLFirewarn", "fire warning test", "1 rings while held"},
        {"XMLStalltst", "stall warning test", "1 shakes while held"},
        {"XMLOvspd", "overspeed warning test", "1 clacks while held"},
        {"XMLAltclk", "radio altimeter power", "1 on, 0 failed"},
        {"XMLOVHDLTS", "overhead lights switch", "1 on"},
    };
    // clang-format on
    nlohmann::json out = nlohmann::json::array();
    // Every entry gets the same group, so the group is written here and not in the table.
    for (const Named& n : named)
        out.push_back({{"name", n.name}, {"group", "Cockpit switches"}, {"what", n.what}, {"unit", n.unit}});
    return out;
}

}  // namespace tovrix::app
