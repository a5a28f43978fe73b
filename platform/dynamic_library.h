// The dynamic-library functions the modules bind the sound library with.
//
// On Windows these are the system's own. Elsewhere this layer gives the same
// meaning over the dynamic loader: LoadLibraryA takes a reference (on the
// library GetModuleHandleA gives, when one of the name is loaded already),
// GetModuleHandleA takes none and finds only a library already loaded (of
// those the name can mean, the one loaded first, as on Windows),
// FreeLibrary gives a reference back and the last one unloads.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else

using HMODULE = void*;
using FARPROC = void (*)();

// A bare name ("GaugeSound") is looked for as NAME.so in each folder of the
// colon-separated TOVRIX_LIBRARY_PATH; without that variable the loader's own
// search applies. A name with a slash is a path. The variable is read on the
// first search: it stays as it was when the module loaded.
HMODULE LoadLibraryA(const char* name);
HMODULE GetModuleHandleA(const char* name);
FARPROC GetProcAddress(HMODULE module, const char* name);
int FreeLibrary(HMODULE module);

// For a program that links this layer itself and changes TOVRIX_LIBRARY_PATH
// between searches (its tests): the next search reads the variable again.
void library_search_changed();

#endif
