// Cockpit sound link TOVRIXComLnk.
//
// The bridge between the aircraft's other panel gauges and the sound library.
// Those gauges signal cockpit sounds through twelve named panel variables; on
// every pre-update this gauge reads them all (truncated to whole numbers),
// plays a click or chime once for each trigger variable that reads 1 and
// clears it, turns three level variables into the flags the warning computer
// loops the stall, overspeed and fire-test sounds from, keeps "XMLAltclk" for
// the radio altimeter, and writes every value back.
// Shows nothing useful: a see-through background under nine stacked texts
// that print the kept values.
#include "aural/comlnk.h"
#include "aural/text_field.h"

#include "frame/convert.h"
#include "frame/host_api.h"
#include "frame/standard_routines.h"
#include "frame/text_format.h"
#include "modules/main_gauges.h"
#include "resources/main/bitmap_ids.h"
#include "sound/sound_binding.h"

int32_t overspeedSoundOn = 0;
int32_t stallSoundOn = 0;
int32_t fireSoundOn = 0;
int32_t altclkValue = 0;

namespace {

// Kept values: the named variables truncated toward zero, 0 until the first pass.
int32_t smokeValue = 0;
int32_t beltsValue = 0;
int32_t busValue = 0;
int32_t click1Value = 0;
int32_t click2Value = 0;
int32_t click3Value = 0;
int32_t rotarValue = 0;
int32_t rotorValue = 0;
int32_t ovspdValue = 0;
int32_t stalltstValue = 0;
int32_t firewarnValue = 0;

// One-shot identifiers: empty texts, one per call site.
char smokeOnce[1];
char beltsOnce[1];
char busOnce[1];
char click1Once[1];
char click2Once[1];
char click3Once[1];
char rotarOnce[1];
char rotorOnce[1];

// A row of the link. A trigger (sound set) plays once and is cleared when its
// kept value is exactly 1; a level variable (flag set) drives its flag; the
// altitude clock does neither.
struct LinkedVariable {
    const char* name;
    int32_t* kept;
    const char* sound;  // trigger: played once, then the kept value is cleared
    char* once;         // the trigger's one-shot identifier
    int32_t* flag;      // level: 1 while the kept value is exactly 1, else 0
};

// In processing order. A constant table, so that the passes below are laid
// out for each row as it stands.
constexpr size_t linked_count = 12;
constexpr LinkedVariable linked[linked_count] = {
    {"XMLSmoke", &smokeValue, "sound\\TOVRIX\\ZV4Signs.wav", smokeOnce, nullptr},
    {"XMLBelts", &beltsValue, "sound\\TOVRIX\\ZV4Signs.wav", beltsOnce, nullptr},
    {"XMLAltclk", &altclkValue, nullptr, nullptr, nullptr},
    {"XMLBus", &busValue, "sound\\TOVRIX\\ZV4Bus.wav", busOnce, nullptr},
    {"XMLClick1", &click1Value, "sound\\TOVRIX\\ZV4Click1.wav", click1Once, nullptr},
    {"XMLClick2", &click2Value, "sound\\TOVRIX\\ZV4Click2.wav", click2Once, nullptr},
    {"XMLClick3", &click3Value, "sound\\TOVRIX\\ZV4Click3.wav", click3Once, nullptr},
    {"XMLRotar", &rotarValue, "sound\\TOVRIX\\ZV4ClickR.wav", rotarOnce, nullptr},
    {"XMLRotor", &rotorValue, "sound\\TOVRIX\\ZV4Rtr.wav", rotorOnce, nullptr},
    {"XMLOvspd", &ovspdValue, nullptr, nullptr, &overspeedSoundOn},
    {"XMLStalltst", &stalltstValue, nullptr, nullptr, &stallSoundOn},
    {"XMLFirewarn", &firewarnValue, nullptr, nullptr, &fireSoundOn},
};

// What the host returned for each row's name in the pass under way.
int32_t linkedIds[linked_count] = {};

void register_variables()
{
    for (const LinkedVariable& v : linked) register_named_variable(v.name);
}

// All twelve are read before anything is tested, and all written back after.
// Out of line, so that the callback's other services pass straight through.
[[gnu::noinline]] void link_pass()
{
#pragma GCC unroll 12
    for (size_t i = 0; i < linked_count; ++i) {
        linkedIds[i] = check_named_variable(linked[i].name);
        *linked[i].kept = truncate_to_int32(get_named_variable_value(linkedIds[i]));
    }
#pragma GCC unroll 12
    for (const LinkedVariable& v : linked) {
        if (v.sound && *v.kept == 1) {
            play_sound(v.sound, v.once, 0);
            *v.kept = 0;
        }
        if (v.flag) *v.flag = *v.kept == 1 ? 1 : 0;
    }
#pragma GCC unroll 12
    for (size_t i = 0; i < linked_count; ++i)
        set_named_variable_value(linkedIds[i], static_cast<double>(*linked[i].kept));
}

// What each text field wrote last.
template <const int32_t& kept, const char* format>
KeptText shown;

// The text fields print a kept value through a 32-bit float.
template <const int32_t& kept, const char* format>
double GAUGE_CALL show_kept_value(ELEMENT_STRING* text)
{
    if (text->string && text->max_string_length > 0)
        format_fixed(shown<kept, format>, text->string, text->max_string_length, format, static_cast<float>(kept));
    return 0;
}

constexpr char smokeFormat[] = "XMLSmoke = %.0f";
constexpr char beltsFormat[] = "XMLBelts = %.0f";
constexpr char altclkFormat[] = "XMLAltclk = %.0f";
constexpr char busFormat[] = "XMLBus = %.0f";
constexpr char click1Format[] = "XMLClick1 = %.0f";
constexpr char click2Format[] = "XMLClick2 = %.0f";
constexpr char click3Format[] = "XMLClick3 = %.0f";
constexpr char rotarFormat[] = "XMLRotar = %.0f";
constexpr char rotorFormat[] = "XMLRotor = %.0f";

// Element chain, declared from its end: 1 background, then texts 2 to 10
// showing Rotor, Rotar, Click3, Click2, Click1, Bus, Altclk, Belts, Smoke.
ELEMENT_STRING smokeText = text_field(nullptr, show_kept_value<smokeValue, smokeFormat>);
ELEMENT_HEADER* smokeTextList[] = {&smokeText.header, nullptr};
ELEMENT_STRING beltsText = text_field(smokeTextList, show_kept_value<beltsValue, beltsFormat>);
ELEMENT_HEADER* beltsTextList[] = {&beltsText.header, nullptr};
ELEMENT_STRING altclkText = text_field(beltsTextList, show_kept_value<altclkValue, altclkFormat>);
ELEMENT_HEADER* altclkTextList[] = {&altclkText.header, nullptr};
ELEMENT_STRING busText = text_field(altclkTextList, show_kept_value<busValue, busFormat>);
ELEMENT_HEADER* busTextList[] = {&busText.header, nullptr};
ELEMENT_STRING click1Text = text_field(busTextList, show_kept_value<click1Value, click1Format>);
ELEMENT_HEADER* click1TextList[] = {&click1Text.header, nullptr};
ELEMENT_STRING click2Text = text_field(click1TextList, show_kept_value<click2Value, click2Format>);
ELEMENT_HEADER* click2TextList[] = {&click2Text.header, nullptr};
ELEMENT_STRING click3Text = text_field(click2TextList, show_kept_value<click3Value, click3Format>);
ELEMENT_HEADER* click3TextList[] = {&click3Text.header, nullptr};
ELEMENT_STRING rotarText = text_field(click3TextList, show_kept_value<rotarValue, rotarFormat>);
ELEMENT_HEADER* rotarTextList[] = {&rotarText.header, nullptr};
ELEMENT_STRING rotorText = text_field(rotarTextList, show_kept_value<rotorValue, rotorFormat>);
ELEMENT_HEADER* rotorTextList[] = {&rotorText.header, nullptr};

// 28 x 28 black, see-through.
ELEMENT_STATIC_IMAGE comlnkBackground = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = IDB_SOUND_CANVAS,
               .position = {0, 0},
               .next_element = rotorTextList,
               .image_flags = 0x83},
};
ELEMENT_HEADER* comlnkElements[] = {&comlnkBackground.header, nullptr};

void GAUGE_CALL comlnk_callback(GAUGEHDR*, int32_t service_id, uint32_t)
{
    switch (service_id) {
        case PANEL_SERVICE_PRE_INITIALIZE:
            sound_bind_on_initialize();
            register_variables();
            break;
        case PANEL_SERVICE_PRE_UPDATE:
            sound_bind_on_link_update();
            link_pass();
            break;
        case PANEL_SERVICE_PRE_KILL: sound_release_on_kill(); break;
        default: break;
    }
}

}  // namespace

GAUGEHDR comlnk_gauge = GAUGE_HEADER("TOVRIXComLnk", comlnkElements, nullptr, comlnk_callback);
