// Calls into the sound library whatever its calling convention.
//
// GaugeSound is an outside library: the one a user already has may export
// its entry points as __cdecl (the caller pops the arguments) or __stdcall
// (the callee pops them), both undecorated. On 32-bit Windows these calls
// note the stack pointer before pushing the arguments and put it back after
// the call, so either convention leaves the stack as it was. Elsewhere there
// is one convention and the call is direct.
#pragma once

#include <cstdint>

#include "platform/dynamic_library.h"

int32_t call_sound_entry(FARPROC entry, const char* path, const char* id, int32_t loop);
int32_t call_sound_entry(FARPROC entry, const char* id);
int32_t call_sound_entry(FARPROC entry);
