// Warning computer: flap and slat callouts and the radio-altitude readout.
// Runs whenever the host updates the readout element, outside the pre-draw
// pass: announces flaps up, slats extended and the flap settings of the bands
// at 5, 15, 25, 40 and 50 as each is reached (latches 0 armed, 1 fired, each
// re-armed only when a neighbouring setting is announced), then prints the
// radio altitude in metres.
// P: token 907 as it stood after the last pre-update, 0 up, 1 slats, then flaps.
#include <limits>

#include "aural/gpws.h"
#include "frame/text_format.h"
#include "modules/each_row.h"
#include "sound/sound_binding.h"

namespace {

// What one callout keeps: its latch and its one-shot identifier (an empty
// text of its own).
struct CalloutState {
    int32_t latch = 0;
    char once[1] = {};
};

CalloutState flapsUp;
CalloutState slats;
CalloutState flaps5;
CalloutState flaps15;
CalloutState flaps25;
CalloutState flaps40;
CalloutState flaps50;

constexpr double unbounded = std::numeric_limits<double>::infinity();

// A callout plays once when P lies strictly inside its band (or, for flaps
// up, equals 0) and its latch is armed; it then fires its latch and re-arms
// its neighbours'.
struct FlapCallout {
    bool exactlyZero;
    double above;
    double below;
    const char* sound;
    CalloutState* state;
    CalloutState* rearms[4];  // unused entries null
};

// In order. The band at 25 plays the "28" file and the band at 40 the "35"
// file; the bands themselves lie at 25 and 40.
// clang-format off
constexpr FlapCallout flapCallouts[] = {
    // exactly 0  above  below      sound                             state     re-armed
    {true,        0,     0,         "sound\\TOVRIX\\ZV4FlapsUp.wav", &flapsUp, {&flaps5, &flaps15, &flaps25, &slats}},
    {false,       0.95,  1.1,       "sound\\TOVRIX\\ZV4SlatsE.wav",  &slats,   {&flapsUp}},
    {false,       4.5,   5.5,       "sound\\TOVRIX\\ZV4Flaps5.wav",  &flaps5,  {&slats}},
    {false,       14.5,  15.5,      "sound\\TOVRIX\\ZV4Flaps15.wav", &flaps15, {&flaps5}},
    {false,       24.5,  25.5,      "sound\\TOVRIX\\ZV4Flaps28.wav", &flaps25, {&flaps15}},
    {false,       39.5,  40.5,      "sound\\TOVRIX\\ZV4Flaps35.wav", &flaps40, {&flaps25, &flaps50}},
    {false,       49.5,  unbounded, "sound\\TOVRIX\\ZV4Flaps50.wav", &flaps50, {&flaps40}},
};
// clang-format on

bool in_band(const FlapCallout& c, double p) { return c.exactlyZero ? p == 0 : c.above < p && p < c.below; }

}  // namespace

namespace {

FormattedTextCache radioAltitudeText;  // what the readout wrote last

}  // namespace

void format_radio_altitude(char* text, size_t size, double metres)
{
    format_fixed(radioAltitudeText, text, size, "%0.2f", static_cast<float>(metres));
}

double GAUGE_CALL flap_callouts_value(ELEMENT_STRING* readout)
{
    const double p = flapVar.var_value.n;
    each_row(flapCallouts, [p](const FlapCallout& c) {
        if (in_band(c, p) && c.state->latch == 0) {
            play_sound(c.sound, c.state->once, 0);
            c.state->latch = 1;
            for (CalloutState* rearm : c.rearms)
                if (rearm) rearm->latch = 0;
        }
    });
    if (readout->string && readout->max_string_length > 0)
        format_radio_altitude(readout->string, readout->max_string_length, readout->source_var[0].var_value.n);
    return 0;
}
