/* GaugeSound's own playback, for a program that has no sink of its own (the
 * simulator): the system's default wave output on Windows. Paths are already
 * resolved under the sound root. Elsewhere there is none: the hosting program
 * makes the audio. */
#ifndef GAUGESOUND_OUTPUT_H
#define GAUGESOUND_OUTPUT_H

void gaugesound_output_play(const char* path, const char* id, int loop);
void gaugesound_output_stop(const char* id);
/* Silences everything and releases the thread, the device and the buffers. */
void gaugesound_output_terminate(void);
void gaugesound_output_attach(void);
/* The library leaves the process; must not wait for anything. */
void gaugesound_output_detach(void);

#endif
