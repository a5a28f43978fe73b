/* The limiter every cockpit mix passes through on its way to 16 bits: the
 * host's audio track (audio/mixer.cpp) and GaugeSound's own output
 * (gaugesound/mixer.c), so that the track sounds as the simulator plays it.
 * Plain C, as GaugeSound is.
 *
 * A mix that stays at or below -1 dBFS (29204) passes bit for bit. When it
 * goes above, the gain comes down to what brings the peak back to -1 dBFS
 * (time constant 0.3 ms), stays there while the mix keeps coming above and
 * for 10 ms after, then goes back to 1 (time constant 60 ms): loud overlaps
 * are turned down, not cut off. What
 * still overshoots -1 dBFS while the gain comes down is rounded off by a soft
 * knee that tends to full scale and never reaches it: no sample is ever
 * clipped. The time constants are those at 22050 Hz, the sounds' rate. */
#ifndef TOVRIX_AUDIO_LIMITER_H
#define TOVRIX_AUDIO_LIMITER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { AUDIO_LIMIT_THRESHOLD = 29204 }; /* -1 dBFS of 32767 */

/* The limiter's state; all zero (as memset leaves it) is a gain of 1. */
struct AudioLimiter {
    double reduction; /* 1 - the gain */
    int32_t hold;     /* samples before the gain may come back */
};

/* The next sample of a mono mix. */
int16_t audio_limit_mono(struct AudioLimiter* limiter, int32_t mixed);
/* The next frame of a stereo mix: one gain for both sides, from the louder. */
void audio_limit_stereo(struct AudioLimiter* limiter, int32_t left, int32_t right, int16_t out[2]);

#ifdef __cplusplus
}
#endif

#endif
