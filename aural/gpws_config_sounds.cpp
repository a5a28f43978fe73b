// Warning computer: configuration and warning sounds. One-shot confirmations
// of the landing gear locking up or down, the spoilers fully or partly
// extended and the parking brake set or released, and the stall, overspeed
// and fire-test loops that the cockpit sound link switches from named
// variables. Gear and spoiler positions and the parking brake run from 0 to
// 16383 or 32767 in the host's units.
#include "aural/comlnk.h"
#include "aural/gpws.h"
#include "frame/convert.h"
#include "sound/sound_binding.h"

namespace {

// Latches: 0 armed, 1 fired.
int32_t gearUpLatch = 0;
int32_t gearDownLatch = 0;
int32_t spoilerFullLatch = 0;
int32_t spoilersExtLatch = 0;

// Parking-brake change detector: the truncated value taken on alternate passes.
int32_t parkPhase = 0;
int32_t parkSampleA = 0;
int32_t parkSampleB = 0;

// One-shot identifiers: empty texts, one per call site.
char gearUpOnce[1];
char gearDownOnce[1];
char spoilerFullOnce[1];
char spoilersExtOnce[1];
char parkSetOnce[1];
char parkReleaseOnce[1];

}  // namespace

// Each gear sound is armed again by the other.
void gear_lock_sounds()
{
    const double gear334 = gear334Var.var_value.n;
    const double gear333 = gear333Var.var_value.n;
    if (gear334 == 0 && gear333 == 0 && gearUpLatch == 0) {
        play_sound("sound\\TOVRIX\\ZV4GearUpLck.wav", gearUpOnce, 0);
        gearUpLatch = 1;
        gearDownLatch = 0;
    }
    if (gear334 > 16382 && gear333 > 16382 && gearDownLatch == 0) {
        play_sound("sound\\TOVRIX\\ZV4GeardnLck.wav", gearDownOnce, 0);
        gearDownLatch = 1;
        gearUpLatch = 0;
    }
}

// Between 10000 and 16382 the latch keeps its value.
void spoiler_full_sound()
{
    const double spoiler = spoilerVar.var_value.n;
    if (spoiler > 16382 && spoilerFullLatch == 0) {
        play_sound("sound\\TOVRIX\\ZV4SpoilExt.wav", spoilerFullOnce, 0);
        spoilerFullLatch = 1;
    }
    if (spoiler < 10000) spoilerFullLatch = 0;
}

void spoilers_extended_sound()
{
    const double spoiler = spoilerVar.var_value.n;
    if (condition324Var.var_value.n == 1 && condition60Var.var_value.n == 1 && spoiler > 1000 &&
        spoilersExtLatch == 0) {
        play_sound("sound\\TOVRIX\\Zv4SplExt.wav", spoilersExtOnce, 0);
        spoilersExtLatch = 1;
    }
    if (spoiler < 1000) spoilersExtLatch = 0;
}

// Sounds whenever the truncated value differs from the previous pass's; a
// value strictly between released and set plays both sounds.
void parking_brake_sounds()
{
    const double brake = parkingBrakeVar.var_value.n;
    parkPhase = parkPhase == 0 ? 1 : 0;
    if (parkPhase == 0)
        parkSampleA = truncate_to_int32(brake);
    else
        parkSampleB = truncate_to_int32(brake);
    if (parkSampleA != parkSampleB) {
        if (brake > 0) play_sound("sound\\TOVRIX\\ZV4Park.wav", parkSetOnce, 0);
        if (brake < 32767) play_sound("sound\\TOVRIX\\ZV4Parkrel.wav", parkReleaseOnce, 0);
    }
}

// Any nonzero flag counts as on.
void warning_loops()
{
    loop_while(stallSoundOn != 0, "sound\\TOVRIX\\ZV4STLL.wav", "stalltest");
    loop_while(overspeedSoundOn != 0, "sound\\TOVRIX\\ZV4OVSPD.wav", "ovspdtest");
    loop_while(fireSoundOn != 0, "sound\\TOVRIX\\ZV4FIRETST.wav", "firetest");
}
