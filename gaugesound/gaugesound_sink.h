/* How GaugeSound reports to the program that hosts the gauge modules.
 *
 * The host program exports GAUGESOUND_SINK_SYMBOL; GaugeSound looks it up in
 * the global scope once each time it is loaded, so the host never holds a
 * reference to the library and the gauges' binding behaves as with nobody
 * else holding it. A program without the symbol simply gets no reports. */
#ifndef GAUGESOUND_SINK_H
#define GAUGESOUND_SINK_H

#ifdef __cplusplus
extern "C" {
#endif

#define GAUGESOUND_SINK_SYMBOL "tovrix_gaugesound_sink"

/* The environment variable naming the sound root: the folder the gauges'
 * relative paths ("sound\TOVRIX\NAME.wav") are resolved in. Unset or empty:
 * the current folder. */
#define GAUGESOUND_ROOT_VARIABLE "TOVRIX_SOUND_ROOT"

enum GaugeSoundEventKind {
    GAUGESOUND_LOADED = 0,   /* the library came into the process */
    GAUGESOUND_UNLOADED = 1, /* the library is leaving the process */
    GAUGESOUND_PLAY = 2,
    GAUGESOUND_STOP = 3,
    GAUGESOUND_TERMINATE = 4
};

/* What a call did to the library's set of playing sounds. */
enum GaugeSoundEffect {
    GAUGESOUND_NO_EFFECT = 0,    /* loop already playing, stop of a sound not playing */
    GAUGESOUND_STARTED_ONCE = 1, /* a one-shot started */
    GAUGESOUND_STARTED_LOOP = 2, /* a loop started under its identifier */
    GAUGESOUND_STOPPED = 3,      /* a loop stopped, or terminate silenced everything */
    GAUGESOUND_DROPPED = 4,      /* no room left for another loop */
    GAUGESOUND_REFUSED = 5       /* a path that could reach outside the sound root: nothing plays */
};

struct GaugeSoundEvent {
    int kind;            /* enum GaugeSoundEventKind */
    const char* file;    /* play only */
    const char* id;      /* play and stop */
    int loop;            /* play only */
    int effect;          /* enum GaugeSoundEffect */
    const char* path;    /* play: the file under the sound root; null when refused */
    const char* refused; /* play refused: why, in a few words; else null */
};

typedef void (*GaugeSoundSink)(const struct GaugeSoundEvent* event);

#ifdef __cplusplus
}
#endif

#endif
