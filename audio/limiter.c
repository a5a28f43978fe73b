#include "audio/limiter.h"

/* Per sample at 22050 Hz: 1 - exp(-1 / (time constant * 22050)). */
static const double attack = 0.1403;     /* 0.3 ms */
static const double release = 0.000756;  /* 60 ms */
static const int32_t hold = 220;         /* samples, 10 ms: the gain waits this long before it comes back,
                                            so that it holds from one peak of a wave to the next */
static const double threshold = AUDIO_LIMIT_THRESHOLD;
static const double knee = 32767.0 - AUDIO_LIMIT_THRESHOLD; /* the room left above the threshold */
static const double negligible = 1e-7;   /* a reduction that changes no 16-bit sample */

static double magnitude(double value) { return value < 0 ? -value : value; }

/* Moves the gain towards what brings a peak of `peak` to the threshold and
 * returns it. */
static double next_gain(struct AudioLimiter* limiter, double peak)
{
    const double wanted = peak > threshold ? 1.0 - threshold / peak : 0.0;
    double r = limiter->reduction;
    if (wanted > 0) limiter->hold = hold;
    if (wanted > r)
        r += (wanted - r) * attack;
    else if (limiter->hold > 0)
        --limiter->hold;
    else
        r += (wanted - r) * release;
    if (r < negligible) r = 0;
    limiter->reduction = r;
    return 1.0 - r;
}

/* The identity up to the threshold; above, threshold + knee * d / (d + knee)
 * for an excess d: the same slope at the threshold, and full scale only in
 * the limit. Rounded half away from zero. */
static int16_t shaped(double value)
{
    double a = magnitude(value);
    if (a > threshold) {
        const double d = a - threshold;
        a = threshold + knee * d / (d + knee);
    }
    const int32_t rounded = (int32_t)(a + 0.5);
    return (int16_t)(value < 0 ? -rounded : rounded);
}

int16_t audio_limit_mono(struct AudioLimiter* limiter, int32_t mixed)
{
    const double gain = next_gain(limiter, magnitude((double)mixed));
    return shaped((double)mixed * gain);
}

void audio_limit_stereo(struct AudioLimiter* limiter, int32_t left, int32_t right, int16_t out[2])
{
    const double l = magnitude((double)left), r = magnitude((double)right);
    const double gain = next_gain(limiter, l > r ? l : r);
    out[0] = shaped((double)left * gain);
    out[1] = shaped((double)right * gain);
}
