/* GaugeSound's mixing core: wave files read into memory, the voices that play
 * them, and the mix of all voices into 16-bit stereo frames. Plain C and free
 * of any system's audio interface, so that it can be tested anywhere. */
#ifndef GAUGESOUND_MIXER_H
#define GAUGESOUND_MIXER_H

#include <stddef.h>
#include <stdint.h>

#include "limiter.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The one format played: the cockpit sounds' rate, 16-bit, mixed to stereo. */
enum { GAUGESOUND_RATE_HZ = 22050, GAUGESOUND_MAX_VOICES = 32, GAUGESOUND_MAX_ID = 64 };

/* A wave file's samples, interleaved when stereo; owns its memory. */
struct GaugeSoundClip {
    int16_t* samples;
    size_t frames;
    int channels; /* 1 or 2 */
};

/* Reads a RIFF/WAVE file held in memory. Only 16-bit PCM, mono or stereo, at
 * GAUGESOUND_RATE_HZ is taken; anything else, or a file that is cut short or
 * malformed, is refused. Returns 1 and fills clip, or 0 with clip empty. */
int gaugesound_wave_parse(const unsigned char* bytes, size_t size, struct GaugeSoundClip* clip);
/* The same for a file on disk; 0 when it cannot be read. */
int gaugesound_wave_load(const char* path, struct GaugeSoundClip* clip);
void gaugesound_clip_free(struct GaugeSoundClip* clip);

struct GaugeSoundVoice {
    struct GaugeSoundClip clip;
    size_t position; /* next frame to play */
    int loop;
    char id[GAUGESOUND_MAX_ID]; /* loops only */
};

struct GaugeSoundMixer {
    struct GaugeSoundVoice voices[GAUGESOUND_MAX_VOICES];
    int count;
    struct AudioLimiter limiter; /* the mix on its way to 16 bits */
};

void gaugesound_mixer_init(struct GaugeSoundMixer* mixer);
/* Starts a voice, which takes the clip over (it is freed when not taken). A
 * loop whose identifier already plays is left as it is: no restart, no second
 * copy. Returns 1 when a voice started; 0 when the clip is empty, the loop
 * plays already, its identifier is too long or no voice is free. */
int gaugesound_mixer_play(struct GaugeSoundMixer* mixer, struct GaugeSoundClip* clip, const char* id, int loop);
int gaugesound_mixer_is_looping(const struct GaugeSoundMixer* mixer, const char* id);
/* Stops the loop playing under id; one-shots and other loops play on. */
void gaugesound_mixer_stop(struct GaugeSoundMixer* mixer, const char* id);
/* Silences every voice and frees every clip. */
void gaugesound_mixer_clear(struct GaugeSoundMixer* mixer);
/* Mixes the next frames of every voice into out (frames stereo frames,
 * interleaved) through the limiter the host's audio track uses too (limiter.h:
 * untouched up to -1 dBFS, turned down above, never clipped); one-shots that
 * end are freed. */
void gaugesound_mixer_mix(struct GaugeSoundMixer* mixer, int16_t* out, size_t frames);

#ifdef __cplusplus
}
#endif

#endif
