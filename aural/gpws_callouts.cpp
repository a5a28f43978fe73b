// Warning computer: the altitude advisories. The minimums callout when the
// radio altimeter's minimums flag turns on, one tone on coming within 300 to
// 900 ft of the selected altitude, and the radio-altitude callouts 500, 100,
// 50, 30 and 10 during the final descent. All are one-shots guarded by
// latches (0 armed, 1 fired), each re-armed only by the condition named for it.
// Radio altitude R in metres, vertical speed V negative while descending,
// altitude and selected altitude in feet.
#include "aural/gpws.h"
#include "flight/altitude_alerter.h"
#include "flight/radio_altimeter.h"
#include "sound/sound_binding.h"

namespace {

int32_t minimumsLatch = 0;
int32_t altAlertLatch = 0;
int32_t latch500 = 0;
int32_t latch100 = 0;
int32_t latch50 = 0;
int32_t latch30 = 0;
int32_t latch10 = 0;

// One-shot identifiers: empty texts, one per call site.
char minimumsOnce[1];
char altAlertOnce[1];
char callout500Once[1];
char callout100Once[1];
char callout50Once[1];
char callout30Once[1];
char callout10Once[1];

}  // namespace

// Plays on every turn of the flag to 1, climbing as well as descending.
void minimums_callout()
{
    if (minimumsFlag == 1 && minimumsLatch == 0) {
        play_sound("sound\\TOVRIX\\ZV4MIN.wav", minimumsOnce, 0);
        minimumsLatch = 1;
    }
    if (minimumsFlag == 0 && minimumsLatch == 1) minimumsLatch = 0;
}

// Re-armed only after the aircraft has been more than 900 ft away.
void altitude_alert_tone()
{
    const double d = altitudeVar.var_value.n - static_cast<double>(selectedAltitude);  // ft
    if (altAlertLatch == 0 && ((300 < d && d < 900) || (300 < -d && -d < 900))) {
        play_sound("sound\\TOVRIX\\ZV4beep.wav", altAlertOnce, 0);
        altAlertLatch = 1;
    }
    if ((d > 900 || -d > 900) && altAlertLatch == 1) altAlertLatch = 0;
}

// In exactly this order; the 50 and 30 callouts re-arm the 100 and 50 ones.
void radio_altitude_callouts()
{
    const double r = radioAltitudeVar.var_value.n;  // m
    const double v = verticalSpeedVar.var_value.n;

    if (r > 154.9) latch500 = 0;
    if (v < 0 && 150.9 < r && r < 154.9 && latch500 == 0) {  // 495.1 to 508.2 ft
        play_sound("sound\\TOVRIX\\ZV4500.wav", callout500Once, 0);
        latch500 = 1;
    }
    if (v < 0 && 20 < r && r < 33.02 && latch100 == 0) {  // 65.6 to 108.3 ft
        play_sound("sound\\TOVRIX\\ZV4100.wav", callout100Once, 0);
        latch100 = 1;
    }
    if (v < 0 && 12 < r && r < 17.68 && latch50 == 0) {  // 39.4 to 58.0 ft
        play_sound("sound\\TOVRIX\\ZV450.wav", callout50Once, 0);
        latch50 = 1;
        latch100 = 0;
    }
    if (v < 0 && 6 < r && r < 11.7 && latch30 == 0) {  // 19.7 to 38.4 ft
        play_sound("sound\\TOVRIX\\ZV430.wav", callout30Once, 0);
        latch30 = 1;
        latch50 = 0;
    }
    if (r > 11.7) {
        latch30 = 0;
        latch10 = 0;
    }
    if (v < 0 && r < 5.58 && latch10 == 0) {  // below 18.3 ft, no lower limit
        play_sound("sound\\TOVRIX\\ZV410.wav", callout10Once, 0);
        latch10 = 1;
    }
}
