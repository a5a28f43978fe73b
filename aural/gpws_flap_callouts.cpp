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
#include "sound/sound_binding.h"

namespace {

int32_t flapsUpLatch = 0;
int32_t slatsLatch = 0;
int32_t flaps5Latch = 0;
int32_t flaps15Latch = 0;
int32_t flaps25Latch = 0;
int32_t flaps40Latch = 0;
int32_t flaps50Latch = 0;

// One-shot identifiers: empty texts, one per call site.
char flapsUpOnce[1];
char slatsOnce[1];
char flaps5Once[1];
char flaps15Once[1];
char flaps25Once[1];
char flaps40Once[1];
char flaps50Once[1];

constexpr double unbounded = std::numeric_limits<double>::infinity();

// A callout plays once when P lies strictly inside its band (or, for flaps
// up, equals 0) and its latch is armed; it then fires its latch and re-arms
// its neighbours' (null-ended list).
struct FlapCallout {
    bool exactlyZero;
    double above;
    double below;
    const char* sound;
    char* once;
    int32_t* latch;
    int32_t* rearms[5];
};

// In order. The band at 25 plays the "28" file and the band at 40 the "35"
// file; the bands themselves lie at 25 and 40.
constexpr FlapCallout flapCallouts[] = {
    {true,
     0,
     0,
     "sound\\TOVRIX\\ZV4FlapsUp.wav",
     flapsUpOnce,
     &flapsUpLatch,
     {&flaps5Latch, &flaps15Latch, &flaps25Latch, &slatsLatch, nullptr}},
    {false, 0.95, 1.1, "sound\\TOVRIX\\ZV4SlatsE.wav", slatsOnce, &slatsLatch, {&flapsUpLatch, nullptr}},
    {false, 4.5, 5.5, "sound\\TOVRIX\\ZV4Flaps5.wav", flaps5Once, &flaps5Latch, {&slatsLatch, nullptr}},
    {false, 14.5, 15.5, "sound\\TOVRIX\\ZV4Flaps15.wav", flaps15Once, &flaps15Latch, {&flaps5Latch, nullptr}},
    {false, 24.5, 25.5, "sound\\TOVRIX\\ZV4Flaps28.wav", flaps25Once, &flaps25Latch, {&flaps15Latch, nullptr}},
    {false,
     39.5,
     40.5,
     "sound\\TOVRIX\\ZV4Flaps35.wav",
     flaps40Once,
     &flaps40Latch,
     {&flaps25Latch, &flaps50Latch, nullptr}},
    {false, 49.5, unbounded, "sound\\TOVRIX\\ZV4Flaps50.wav", flaps50Once, &flaps50Latch, {&flaps40Latch, nullptr}},
};

bool in_band(const FlapCallout& c, double p) { return c.exactlyZero ? p == 0 : c.above < p && p < c.below; }

}  // namespace

namespace {

KeptText radioAltitudeText;  // what the readout wrote last

}  // namespace

void format_radio_altitude(char* text, size_t size, double metres)
{
    format_fixed(radioAltitudeText, text, size, "%0.2f", static_cast<float>(metres));
}

double GAUGE_CALL flap_callouts_value(ELEMENT_STRING* readout)
{
    const double p = flapVar.var_value.n;
#pragma GCC unroll 7
    for (const FlapCallout& c : flapCallouts) {
        if (in_band(c, p) && *c.latch == 0) {
            play_sound(c.sound, c.once, 0);
            *c.latch = 1;
            for (int32_t* const* rearm = c.rearms; *rearm; ++rearm) **rearm = 0;
        }
    }
    if (readout->string && readout->max_string_length > 0)
        format_radio_altitude(readout->string, readout->max_string_length, readout->source_var[0].var_value.n);
    return 0;
}
