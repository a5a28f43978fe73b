// The outside sound library as the gauges see it: its module name and the
// types of its three entry points, looked up by name at run time.
#pragma once

#include <cstdint>

inline constexpr const char* sound_library_name = "GaugeSound";

// path "sound\TOVRIX\NAME.wav", identifier text, loop flag (0 once, 1 loop).
// The library's calling convention is its own (__cdecl or __stdcall); the
// module calls these through call_sound_entry (entry_call.h).
using GaugePlaySoundFn = int32_t (*)(const char* path, const char* id, int32_t loop);
using GaugeStopSoundFn = int32_t (*)(const char* id);
using TerminateSoundsFn = int32_t (*)();
