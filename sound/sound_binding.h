// The main module's one binding to the sound library, shared by the three
// sound gauges (cockpit sound link, warning computer, signs panel).
//
// Each sound gauge binds on pre-initialize, binds again at the start of every
// pre-update and releases on pre-kill; sound calls made in between (mouse
// functions, value functions) use whatever the last binding left. A call whose
// entry point is not bound does nothing.
#pragma once

#include <cstdint>

// Pre-initialize of any sound gauge: loads the library unless it is held.
void sound_bind_on_initialize();
// Pre-update of the cockpit sound link: loads the library if it is not held,
// then looks it up and binds.
void sound_bind_on_link_update();
// Pre-update of the warning computer and the signs panel: looks the library
// up, loads it only if it is not in the process, and binds.
void sound_bind_on_update();
// Pre-kill of any sound gauge: binds (loading the library if it is gone),
// stops every sound and gives the library back; nothing stays bound.
void sound_release_on_kill();

// path "sound\TOVRIX\NAME.wav"; loop 0 plays once, 1 loops until stopped.
void play_sound(const char* path, const char* id, int32_t loop);
void stop_sound(const char* id);
