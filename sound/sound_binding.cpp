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
#include "sound/sound_library.h"

namespace {

HMODULE soundLibrary = nullptr;
GaugePlaySoundFn playSoundEntry = nullptr;
GaugeStopSoundFn stopSoundEntry = nullptr;
TerminateSoundsFn terminateSoundsEntry = nullptr;

// Entry points are looked up untyped; the plain function type in between keeps
// the conversion free of cast warnings on every platform.
template <typename Fn>
Fn entry(const char* name)
{
    FARPROC proc = soundLibrary ? GetProcAddress(soundLibrary, name) : nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
}

void load() { soundLibrary = LoadLibraryA(sound_library_name); }

// Takes no reference.
void look_up() { soundLibrary = GetModuleHandleA(sound_library_name); }

void bind()
{
    playSoundEntry = entry<GaugePlaySoundFn>("GaugePlaySound");
    stopSoundEntry = entry<GaugeStopSoundFn>("GaugeStopSound");
    terminateSoundsEntry = entry<TerminateSoundsFn>("TerminateSounds");
}

void release()
{
    if (terminateSoundsEntry) terminateSoundsEntry();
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
    if (playSoundEntry) playSoundEntry(path, id, loop);
}

void stop_sound(const char* id)
{
    if (stopSoundEntry) stopSoundEntry(id);
}
