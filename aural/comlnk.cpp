// Cockpit sound link TOVRIXComLnk.
#include "frame/stub_gauge.h"
#include "aural/comlnk.h"

int32_t overspeedSoundOn = 0;
int32_t stallSoundOn = 0;
int32_t fireSoundOn = 0;
int32_t altclkValue = 0;


STUB_GAUGE(comlnk_gauge, "TOVRIXComLnk", 256)
