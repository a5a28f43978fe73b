/* The limiter every cockpit mix passes through on its way to 16 bits: the
 * host's audio track (audio/mixer.cpp) and GaugeSound's own output
 * (gaugesound/mixer.c), so that the track sounds as the simulator plays it.
 * Plain C, as GaugeSound is.
 *
 * A mix that stays at or below -1 dBFS passes bit for bit: the threshold
 * stands a little above it, at -0.95 dBFS (29373), so that no sound alone
 * engages the limiter (the sound generator keeps every peak at or below
 * -1 dBFS: the loudest stands at 26230). When the mix goes above, the gain
 * comes down to what brings the peak back to -1 dBFS
 * (time constant 0.3 ms), stays there while the mix keeps coming above and
 * for 10 ms after, then goes back to 1 (time constant 60 ms): loud overlaps
 * are turned down, not cut off. What
 * still overshoots -1 dBFS while the gain comes down is rounded off by a soft
 * knee that tends to full scale and never reaches it: no sample is ever
 * clipped. The time constants are those at 22050 Hz, the sounds' rate. */
#ifndef TOVRIX_GAUGESOUND_LIMITER_H
#define TOVRIX_GAUGESOUND_LIMITER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { AUDIO_LIMIT_THRESHOLD = 29373 }; /* -0.95 dBFS of 32767 */

/* The limiter's state; all zero (as memset leaves it) is a gain of 1. */
struct AudioLimiter {
    double reduction; /* 1 - the gain */
    int32_t hold;     /* samples before the gain may come back */
};

/* The next sample of a mono mix. */
int16_t audio_limit_mono(struct AudioLimiter* limiter, int32_t mixed);
/* The next `count` samples of a mono mix, as audio_limit_mono one by one;
 * while the limiter rests, quiet samples are only copied. */
void audio_limit_mono_block(struct AudioLimiter* limiter, const int32_t* mixed, int16_t* out, size_t count);
/* The next frame of a stereo mix: one gain for both sides, from the louder. */
void audio_limit_stereo(struct AudioLimiter* limiter, int32_t left, int32_t right, int16_t out[2]);

#ifdef __cplusplus
}
#endif

#endif
