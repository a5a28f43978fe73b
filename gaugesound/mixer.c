/* GaugeSound's mixing core (mixer.h). */
#include "mixer.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Larger than any cockpit sound by far; a bigger file is not one of ours. */
enum { MAX_FILE_BYTES = 64 * 1024 * 1024 };

static uint32_t read_u32(const unsigned char* p)
{
    /* Bytes are joined by shifts, so neither the host's byte order nor the alignment of p matters:
       22 56 00 00 in hex reads as 0x5622, which is 22050. */
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
static uint16_t read_u16(const unsigned char* p) { return (uint16_t)(p[0] | p[1] << 8); }

int gaugesound_wave_parse(const unsigned char* bytes, size_t size, struct GaugeSoundClip* clip)
{
    memset(clip, 0, sizeof *clip);
    if (!bytes || size < 12 || memcmp(bytes, "RIFF", 4) != 0 || memcmp(bytes + 8, "WAVE", 4) != 0) return 0;
    int have_format = 0;
    unsigned channels = 0;
    size_t at = 12;
    /* Here at never exceeds size, so the subtraction cannot wrap; a tail of under 8 bytes ends the
       walk. */
    while (size - at >= 8) {
        const unsigned char* chunk = bytes + at;
        size_t length = read_u32(chunk + 4);
        at += 8;
        /* Compared with what is left rather than by adding to at, since a huge length could wrap
           the sum where size_t is 32 bits. */
        if (length > size - at) return 0; /* cut short */
        if (memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16) return 0;
            const unsigned char* f = bytes + at;
            channels = read_u16(f + 2);
            if (read_u16(f) != 1 || (channels != 1 && channels != 2) || read_u32(f + 4) != GAUGESOUND_RATE_HZ ||
                read_u16(f + 12) != (uint16_t)(channels * 2) || read_u16(f + 14) != 16)
                return 0;
            have_format = 1;
        } else if (memcmp(chunk, "data", 4) == 0) {
            /* Until a format chunk has been accepted channels is 0, and the division below would
               be by zero. */
            if (!have_format) return 0;
            /* A partial last frame is dropped: 10 bytes of stereo give 10 / 4 = 2 frames. Rounding
               down also keeps the copy below inside the chunk. */
            size_t frames = length / (channels * 2);
            if (frames == 0) return 0;
            int16_t* samples = malloc(frames * channels * sizeof *samples);
            if (!samples) return 0;
            const unsigned char* d = bytes + at;
            for (size_t i = 0; i < frames * channels; ++i) samples[i] = (int16_t)read_u16(d + 2 * i);
            clip->samples = samples;
            clip->frames = frames;
            clip->channels = (int)channels;
            return 1;
        }
        at += length;
        /* The last chunk may lack its pad byte; the test against size keeps at from passing the
           end. */
        if (length % 2 && at < size) ++at; /* chunks are padded to an even size */
    }
    return 0;
}

int gaugesound_wave_load(const char* path, struct GaugeSoundClip* clip)
{
    memset(clip, 0, sizeof *clip);
    FILE* file = fopen(path, "rb");
    if (!file) return 0;
    unsigned char* bytes = NULL;
    long size = -1;
    /* If seeking fails size stays -1, so nothing is allocated and the load reports 0. */
    if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
    if (size > 0 && size <= MAX_FILE_BYTES && fseek(file, 0, SEEK_SET) == 0) bytes = malloc((size_t)size);
    int ok = bytes && fread(bytes, 1, (size_t)size, file) == (size_t)size &&
             gaugesound_wave_parse(bytes, (size_t)size, clip);
    /* The parser copies the samples out, so the file's bytes can go whether or not it succeeded. */
    free(bytes);
    fclose(file);
    return ok;
}

void gaugesound_clip_free(struct GaugeSoundClip* clip)
{
    free(clip->samples);
    memset(clip, 0, sizeof *clip);
}

void gaugesound_mixer_init(struct GaugeSoundMixer* mixer) { memset(mixer, 0, sizeof *mixer); }

int gaugesound_mixer_is_looping(const struct GaugeSoundMixer* mixer, const char* id)
{
    for (int i = 0; i < mixer->count; ++i)
        if (mixer->voices[i].loop && strcmp(mixer->voices[i].id, id) == 0) return 1;
    return 0;
}

int gaugesound_mixer_play(struct GaugeSoundMixer* mixer, struct GaugeSoundClip* clip, const char* id, int loop)
{
    if (!id) id = "";
    /* The length test leaves room for the terminator in the strcpy below: 63 characters fit, 64 do
       not. */
    if (!clip->samples || !clip->frames || mixer->count == GAUGESOUND_MAX_VOICES ||
        (loop && (strlen(id) >= GAUGESOUND_MAX_ID || gaugesound_mixer_is_looping(mixer, id)))) {
        gaugesound_clip_free(clip);
        return 0;
    }
    struct GaugeSoundVoice* voice = &mixer->voices[mixer->count++];
    /* A slot past count can still hold a stale copy of a voice that was moved down, so it is wiped
       and its pointer is not freed. */
    memset(voice, 0, sizeof *voice);
    voice->clip = *clip;
    voice->loop = loop != 0;
    if (loop) strcpy(voice->id, id);
    /* The voice owns the samples now; emptying the caller's clip makes a later
       gaugesound_clip_free on it harmless. */
    memset(clip, 0, sizeof *clip);
    return 1;
}

static void remove_voice(struct GaugeSoundMixer* mixer, int index)
{
    gaugesound_clip_free(&mixer->voices[index].clip);
    /* The last voice fills the gap, so order is not kept: removing index 1 of 4 moves voice 3
       there. A loop that removes while walking must look at the same index again. */
    mixer->voices[index] = mixer->voices[--mixer->count];
}

void gaugesound_mixer_stop(struct GaugeSoundMixer* mixer, const char* id)
{
    if (!id) id = "";
    for (int i = 0; i < mixer->count; ++i)
        if (mixer->voices[i].loop && strcmp(mixer->voices[i].id, id) == 0) {
            remove_voice(mixer, i);
            /* Play refuses a second loop under the same identifier, so the first match is the only
               one. */
            return;
        }
}

void gaugesound_mixer_clear(struct GaugeSoundMixer* mixer)
{
    while (mixer->count) remove_voice(mixer, mixer->count - 1);
}

void gaugesound_mixer_mix(struct GaugeSoundMixer* mixer, int16_t* out, size_t frames)
{
    for (size_t f = 0; f < frames; ++f) {
        /* 32 voices at full scale sum to about 1,048,576 in size, far inside 32 bits. */
        int32_t left = 0, right = 0;
        for (int i = 0; i < mixer->count;) {
            struct GaugeSoundVoice* voice = &mixer->voices[i];
            /* The end is checked before reading, so a 3-frame loop plays 0, 1, 2, 0. Play refuses
               empty clips, so frame 0 exists after the rewind. */
            if (voice->position == voice->clip.frames) {
                if (!voice->loop) {
                    remove_voice(mixer, i);
                    continue;
                }
                voice->position = 0;
            }
            const int16_t* s = voice->clip.samples + voice->position * (size_t)voice->clip.channels;
            left += s[0];
            /* Mono has index 0 here too, so its one sample goes to both sides; stereo takes index
               1. */
            right += s[voice->clip.channels - 1];
            ++voice->position;
            ++i;
        }
        /* Runs for silent frames as well, so out is filled even with no voices, and the limiter's
           state carries over between calls. */
        audio_limit_stereo(&mixer->limiter, left, right, out + 2 * f);
    }
    /* A one-shot that ended on the last frame goes now, not at the next mix. */
    for (int i = 0; i < mixer->count;)
        if (!mixer->voices[i].loop && mixer->voices[i].position == mixer->voices[i].clip.frames)
            remove_voice(mixer, i);
        else
            ++i;
}
