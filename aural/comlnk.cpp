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
#include "modules/each_row.h"
#include "modules/main_gauges.h"
#include "modules/main_named.h"
#include "resources/main/bitmap_ids.h"
#include "sound/sound_binding.h"

int32_t overspeedSoundOn = 0;
int32_t stallSoundOn = 0;
int32_t fireSoundOn = 0;

namespace {

// A row of the link. A trigger (sound set) plays once and is cleared when its
// kept value is exactly 1; a level variable (flag set) drives its flag; the
// altitude clock does neither. Each row keeps what the passes below leave.
struct LinkedVariable {
    const char* name;
    const char* shown;  // what its text field prints, or null for none
    const char* sound;  // trigger: played once, then the kept value is cleared
    int32_t* flag;      // level: 1 while the kept value is exactly 1, else 0
    int32_t id = 0;     // what the host returned for the name in the latest pass
    int32_t kept = 0;   // the value truncated toward zero, 0 until the first pass
    char once[1] = {};  // a trigger's one-shot identifier: an empty text of its own
};

// In processing order; the text fields below print rows 0 to 8.
// clang-format off
LinkedVariable linked[] = {
    // name             shown                sound                            flag
    {NAMED_SMOKE,       "XMLSmoke = %.0f",   "sound\\TOVRIX\\ZV4Signs.wav",   nullptr},
    {NAMED_BELTS,       "XMLBelts = %.0f",   "sound\\TOVRIX\\ZV4Signs.wav",   nullptr},
    {NAMED_ALTCLK,      "XMLAltclk = %.0f",  nullptr,                         nullptr},
    {NAMED_BUS,         "XMLBus = %.0f",     "sound\\TOVRIX\\ZV4Bus.wav",     nullptr},
    {NAMED_CLICK_1,     "XMLClick1 = %.0f",  "sound\\TOVRIX\\ZV4Click1.wav",  nullptr},
    {NAMED_CLICK_2,     "XMLClick2 = %.0f",  "sound\\TOVRIX\\ZV4Click2.wav",  nullptr},
    {NAMED_CLICK_3,     "XMLClick3 = %.0f",  "sound\\TOVRIX\\ZV4Click3.wav",  nullptr},
    {NAMED_ROTARY,      "XMLRotar = %.0f",   "sound\\TOVRIX\\ZV4ClickR.wav",  nullptr},
    {NAMED_ROTOR,       "XMLRotor = %.0f",   "sound\\TOVRIX\\ZV4Rtr.wav",     nullptr},
    {NAMED_OVERSPEED,   nullptr,             nullptr,                         &overspeedSoundOn},
    {NAMED_STALL_TEST,  nullptr,             nullptr,                         &stallSoundOn},
    {NAMED_FIRE_WARN,   nullptr,             nullptr,                         &fireSoundOn},
};
// clang-format on

void register_variables()
{
    for (const LinkedVariable& v : linked) register_named_variable(v.name);
}

// All twelve are read before anything is tested, and all written back after.
// Out of line, so that the callback's other services pass straight through.
[[gnu::noinline]] void link_pass()
{
    each_row(linked, [](LinkedVariable& v) {
        v.id = check_named_variable(v.name);
        v.kept = truncate_to_int32(get_named_variable_value(v.id));
    });
    each_row(linked, [](LinkedVariable& v) {
        if (v.kept == 1 && v.sound) {
            play_sound(v.sound, v.once, 0);
            v.kept = 0;
        }
        if (v.flag) *v.flag = v.kept == 1 ? 1 : 0;
    });
    each_row(linked, [](const LinkedVariable& v) { set_named_variable_value(v.id, static_cast<double>(v.kept)); });
}

// What each text field wrote last, by row. (By the row's number, not the
// row itself: not every compiler takes an array element as a template
// argument.)
template <size_t row>
FormattedTextCache fieldText;

// The text fields print a row's kept value through a 32-bit float.
template <size_t row>
double GAUGE_CALL show_kept_value(ELEMENT_STRING* text)
{
    const LinkedVariable& v = linked[row];
    if (text->string && text->max_string_length > 0)
        format_fixed(fieldText<row>, text->string, text->max_string_length, v.shown, static_cast<float>(v.kept));
    return 0;
}

}  // namespace

const int32_t& altclkValue = linked[2].kept;  // row 2, XMLAltclk

namespace {

// Element chain, declared from its end: 1 background, then texts 2 to 10
// showing Rotor, Rotar, Click3, Click2, Click1, Bus, Altclk, Belts, Smoke.
ELEMENT_STRING smokeText = text_field(comlnk_gauge, nullptr, show_kept_value<0>);
ELEMENT_HEADER* smokeTextList[] = {&smokeText.header, nullptr};
ELEMENT_STRING beltsText = text_field(comlnk_gauge, smokeTextList, show_kept_value<1>);
ELEMENT_HEADER* beltsTextList[] = {&beltsText.header, nullptr};
ELEMENT_STRING altclkText = text_field(comlnk_gauge, beltsTextList, show_kept_value<2>);
ELEMENT_HEADER* altclkTextList[] = {&altclkText.header, nullptr};
ELEMENT_STRING busText = text_field(comlnk_gauge, altclkTextList, show_kept_value<3>);
ELEMENT_HEADER* busTextList[] = {&busText.header, nullptr};
ELEMENT_STRING click1Text = text_field(comlnk_gauge, busTextList, show_kept_value<4>);
ELEMENT_HEADER* click1TextList[] = {&click1Text.header, nullptr};
ELEMENT_STRING click2Text = text_field(comlnk_gauge, click1TextList, show_kept_value<5>);
ELEMENT_HEADER* click2TextList[] = {&click2Text.header, nullptr};
ELEMENT_STRING click3Text = text_field(comlnk_gauge, click2TextList, show_kept_value<6>);
ELEMENT_HEADER* click3TextList[] = {&click3Text.header, nullptr};
ELEMENT_STRING rotarText = text_field(comlnk_gauge, click3TextList, show_kept_value<7>);
ELEMENT_HEADER* rotarTextList[] = {&rotarText.header, nullptr};
ELEMENT_STRING rotorText = text_field(comlnk_gauge, rotarTextList, show_kept_value<8>);
ELEMENT_HEADER* rotorTextList[] = {&rotorText.header, nullptr};

// 28 x 28 black, see-through.
ELEMENT_STATIC_IMAGE comlnkBackground = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = IDB_SOUND_CANVAS,
               .position = {0, 0},
               .gauge_header = &comlnk_gauge,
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
