/*
 * Describes a cockpit sound by looking its file name up in a fixed table. The path is first cut
 * down to the bare name, then compared with the entries from the top, and a name that matches none
 * comes back with empty texts. Nothing is allocated: the results are views, either of the table's
 * literals or of the caller's own path.
 */
#include "report/aural_catalog.h"

namespace tovrix::app {

namespace {

// Radio heights in feet, rounded from the warning computer's limits in metres.
constexpr AuralSound sounds[] = {
    {"ZV4MIN", "\"minimums\"", "radio height within 10 ft of the decision height"},
    {"ZV4beep", "altitude alert tone", "300 to 900 ft from the selected altitude"},
    {"ZV4500", "\"five hundred\"", "descending through 495 to 508 ft radio"},
    {"ZV4100", "\"one hundred\"", "descending through 66 to 108 ft radio"},
    {"ZV450", "\"fifty\"", "descending through 39 to 58 ft radio"},
    {"ZV430", "\"thirty\"", "descending through 20 to 38 ft radio"},
    {"ZV410", "\"ten\"", "descending below 18 ft radio"},
    {"ZV4GLIDE", "\"glide slope\"", "below the glide path (deviation under -55), 66 to 1000 ft radio"},
    {"ZV4SINKRT", "\"sink rate\"", "sinking faster than 50 ft/s, 1000 to 3000 ft radio"},
    {"ZV4WPULLUP", "\"whoop whoop, pull up\"", "sinking faster than 41 ft/s below 1000 ft radio"},
    {"ZV4Terrain", "\"terrain\"", "faster than 250 kt, 299 to 499 ft radio"},
    {"ZV4TPULLUP", "\"terrain, pull up\"", "faster than 250 kt below 299 ft radio"},
    {"ZV4FlapsUp", "\"flaps up\"", "flaps and slats up (position 0)"},
    {"ZV4SlatsE", "\"slats extended\"", "slats out (position 1)"},
    {"ZV4Flaps5", "\"flaps five\"", "flaps at 5"},
    {"ZV4Flaps15", "\"flaps fifteen\"", "flaps at 15"},
    {"ZV4Flaps28", "\"flaps twenty eight\"", "flaps at the 25 setting"},
    {"ZV4Flaps35", "\"flaps thirty five\"", "flaps at the 40 setting"},
    {"ZV4Flaps50", "\"flaps fifty\"", "flaps at 50"},
    {"ZV4GearUpLck", "gear up-lock clunk", "both gears up and locked"},
    {"ZV4GeardnLck", "gear down-lock thumps", "both gears down and locked"},
    {"ZV4SpoilExt", "spoiler whoosh", "spoilers fully extended"},
    {"Zv4SplExt", "ground spoiler surge", "spoilers out with both spoiler conditions on"},
    {"ZV4Park", "parking brake ratchet", "parking brake moved, towards set"},
    {"ZV4Parkrel", "parking brake release", "parking brake moved, towards released"},
    {"ZV4STLL", "stick shaker", "stall warning (\"XMLStalltst\" at 1)"},
    {"ZV4OVSPD", "overspeed clacker", "overspeed warning (\"XMLOvspd\" at 1)"},
    {"ZV4FIRETST", "fire bell", "fire warning (\"XMLFirewarn\" at 1)"},
    {"ZV4Signs", "signs chime", "a cabin sign switched on"},
    {"ZV4Bus", "bus transfer", "\"XMLBus\" set to 1"},
    {"ZV4Click1", "switch click", "\"XMLClick1\" set to 1"},
    {"ZV4Click2", "switch click", "\"XMLClick2\" set to 1"},
    {"ZV4Click3", "push-button click", "\"XMLClick3\" set to 1"},
    {"ZV4ClickR", "rotary click", "\"XMLRotar\" set to 1"},
    {"ZV4Rtr", "gyro rotor", "\"XMLRotor\" set to 1"},
};

}  // namespace

// A returned name that is not in the table points into `path`, so the caller's string must outlive
// it. Entries found in the table have no such limit.
AuralSound aural_sound(std::string_view path)
{
    std::string_view name = path;
    // Both separators count, and the last of either kind ends the folder; a path without one is
    // already a bare name.
    if (size_t slash = name.find_last_of("\\/"); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    // The length test keeps a file called just ".wav" from becoming an empty name. The ending is
    // matched in lower case only: "ZV450.wav" becomes "ZV450", while "ZV450.WAV" stays whole and
    // so finds no entry.
    if (name.size() > 4 && name.substr(name.size() - 4) == ".wav") name.remove_suffix(4);
    // The comparison is exact, including case, which is why "Zv4SplExt" stands in the table with
    // its small v. Names must match in full: "ZV4500" does not stop at "ZV450".
    for (const AuralSound& sound : sounds)
        if (sound.name == name) return sound;
    return {name, "", ""};
}

}  // namespace tovrix::app
