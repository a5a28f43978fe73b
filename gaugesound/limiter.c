#include "limiter.h"

/* Per sample at 22050 Hz: 1 - exp(-1 / (time constant * 22050)). */
static const double attack = 0.1403;    /* 0.3 ms */
static const double release = 0.000756; /* 60 ms */
static const int32_t hold = 220;        /* samples, 10 ms: the gain waits this long before it comes back,
                                            so that it holds from one peak of a wave to the next */
static const double threshold = AUDIO_LIMIT_THRESHOLD;
static const double knee = 32767.0 - AUDIO_LIMIT_THRESHOLD; /* the room left above the threshold */
/* A reduction r below which no sample up to the threshold changes (x r < 0.44
 * for x <= 29373, which rounds back to x): the limiter rests from there. */
static const double negligible = 1.5e-5;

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

/* While the limiter rests, a run of samples none of which reaches the
 * threshold is only copied: its peaks are found first, in a loop the
 * compiler can vectorise, and the copy is one too. */
void audio_limit_mono_block(struct AudioLimiter* limiter, const int32_t* mixed, int16_t* out, size_t count)
{
    enum { run = 64 };
    for (size_t at = 0; at < count; at += run) {
        const size_t n = count - at < run ? count - at : run;
        const int32_t* in = mixed + at;
        if (limiter->reduction == 0 && limiter->hold == 0) {
            int32_t least = 0, most = 0;
            for (size_t i = 0; i < n; ++i) {
                least = in[i] < least ? in[i] : least;
                most = in[i] > most ? in[i] : most;
            }
            if (most <= AUDIO_LIMIT_THRESHOLD && least >= -AUDIO_LIMIT_THRESHOLD) {
                for (size_t i = 0; i < n; ++i) out[at + i] = (int16_t)in[i];
                continue;
            }
        }
        for (size_t i = 0; i < n; ++i) out[at + i] = audio_limit_mono(limiter, in[i]);
    }
}

void audio_limit_stereo(struct AudioLimiter* limiter, int32_t left, int32_t right, int16_t out[2])
{
    const double l = magnitude((double)left), r = magnitude((double)right);
    const double gain = next_gain(limiter, l > r ? l : r);
    out[0] = shaped((double)left * gain);
    out[1] = shaped((double)right * gain);
}
