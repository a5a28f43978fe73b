// The shared sound binding: one library handle and three entry references,
// module-wide, null at load.
//
// Reference counting: only a load takes a reference, and a load happens only
// while the handle is null (module load, after a release, or after a look-up
// that found the library gone), so the module holds at most one reference.
// Every release gives it back and clears the binding, so nothing calls into a
// library that may have left the process.
#include "sound/sound_binding.h"

#include "platform/dynamic_library.h"
#include "sound/entry_call.h"
#include "sound/sound_library.h"

namespace {

// The entry points stay untyped: they are called through call_sound_entry,
// which bears either calling convention (sound_library.h gives their types).
HMODULE soundLibrary = nullptr;
FARPROC playSoundEntry = nullptr;
FARPROC stopSoundEntry = nullptr;
FARPROC terminateSoundsEntry = nullptr;

FARPROC entry(const char* name) { return soundLibrary ? GetProcAddress(soundLibrary, name) : nullptr; }

void load() { soundLibrary = LoadLibraryA(sound_library_name); }

// Takes no reference.
void look_up() { soundLibrary = GetModuleHandleA(sound_library_name); }

void bind()
{
    playSoundEntry = entry("GaugePlaySound");
    stopSoundEntry = entry("GaugeStopSound");
    terminateSoundsEntry = entry("TerminateSounds");
}

void release()
{
    if (terminateSoundsEntry) call_sound_entry(terminateSoundsEntry);
    if (soundLibrary) FreeLibrary(soundLibrary);
    soundLibrary = nullptr;
    playSoundEntry = nullptr;
    stopSoundEntry = nullptr;
    terminateSoundsEntry = nullptr;
}

}  // namespace

void sound_bind_on_initialize()
{
    if (!soundLibrary) load();
    bind();
}

void sound_bind_on_link_update()
{
    if (!soundLibrary) load();
    look_up();
    bind();
}

void sound_bind_on_update()
{
    look_up();
    if (!soundLibrary) load();
    bind();
}

void sound_release_on_kill()
{
    look_up();
    if (!soundLibrary) load();
    bind();
    release();
}

void play_sound(const char* path, const char* id, int32_t loop)
{
    if (playSoundEntry) call_sound_entry(playSoundEntry, path, id, loop);
}

void stop_sound(const char* id)
{
    if (stopSoundEntry) call_sound_entry(stopSoundEntry, id);
}
