/* GaugeSound: the cockpit sound library the main gauge module binds by name.
 *
 * It keeps the set of looping sounds by identifier, so that a repeated play of
 * a playing loop neither restarts nor doubles it and a stop of an identifier
 * not playing does nothing; one-shots are not kept and may overlap. Every call,
 * and the library's own loading and unloading, is reported to the hosting
 * program's sink (gaugesound_sink.h), which turns them into audio and logs;
 * the sink is looked up once, as the library loads.
 *
 * A file is named by a path relative to the sound root (GAUGESOUND_ROOT_VARIABLE)
 * and is never looked for outside it: an absolute path, or one with a ".."
 * part, is refused and nothing plays.
 *
 * A program without a sink (the simulator itself) gets the sounds played by
 * the library on Windows, through the system's default wave output
 * (output_windows.c); elsewhere such a program gets silence.
 *
 * Kept plain C on purpose: no C++ runtime statics, so the last FreeLibrary
 * really unloads it. */
#include "gaugesound_sink.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include "output.h"

#include <windows.h>
#define GAUGESOUND_API __declspec(dllexport)
#else
#include <dlfcn.h>
#define GAUGESOUND_API __attribute__((visibility("default")))
#endif

/* The entry points' calling convention: the default (__cdecl), or another
 * when the build names one (the tests build a __stdcall twin, as some
 * GaugeSound libraries users already have are). */
#ifndef GAUGESOUND_CALL
#define GAUGESOUND_CALL
#endif

enum { MAX_LOOPS = 64, MAX_ID = 64, MAX_PATH_TEXT = 4096 };

#if defined(_WIN32)
#define SEPARATOR '\\'
#else
#define SEPARATOR '/'
#endif

static char playing_loops[MAX_LOOPS][MAX_ID];
static int playing_count;
static char resolved_path[MAX_PATH_TEXT];

/* The hosting program's sink, found when the library loads: it is part of the
 * program, so it stays where it is for as long as the library is loaded. */
static GaugeSoundSink sink;

static GaugeSoundSink find_sink(void)
{
#if defined(_WIN32)
    FARPROC entry = GetProcAddress(GetModuleHandleA(NULL), GAUGESOUND_SINK_SYMBOL);
#else
    void* entry = dlsym(RTLD_DEFAULT, GAUGESOUND_SINK_SYMBOL);
#endif
    GaugeSoundSink found;
    memcpy(&found, &entry, sizeof found);
    return found;
}

static void report_play(const char* file, const char* id, int loop, int effect, const char* path, const char* refused)
{
    if (sink) {
        struct GaugeSoundEvent event = {GAUGESOUND_PLAY, file, id, loop, effect, path, refused};
        sink(&event);
    }
}

static void report(int kind, const char* file, const char* id, int loop, int effect)
{
    if (sink) {
        struct GaugeSoundEvent event = {kind, file, id, loop, effect, NULL, NULL};
        sink(&event);
    }
}

static int is_separator(char c) { return c == '\\' || c == '/'; }
static int is_drive(const char* file)
{
    return ((file[0] >= 'A' && file[0] <= 'Z') || (file[0] >= 'a' && file[0] <= 'z')) && file[1] == ':';
}

/* Resolves a file path under the sound root into resolved_path, with every
 * separator turned into the platform's own. Returns null, or why the path is
 * refused: one that is absolute (a leading separator or a drive) or has a ".."
 * part could name a file outside the root (a ".." that seems to stay inside
 * may still climb out through a linked folder). */
static const char* resolve(const char* file)
{
    if (is_separator(file[0]) || is_drive(file)) return "absolute path";
    for (const char* part = file; *part;) {
        size_t length = 0;
        while (part[length] && !is_separator(part[length])) ++length;
        if (length == 2 && part[0] == '.' && part[1] == '.') return "path with a \"..\" part";
        part += length;
        if (*part) ++part;
    }

    const char* root = getenv(GAUGESOUND_ROOT_VARIABLE);
    if (!root || !*root) root = ".";
    size_t root_length = strlen(root);
    size_t file_length = strlen(file);
    if (root_length + 1 + file_length >= sizeof resolved_path) return "path too long";
    memcpy(resolved_path, root, root_length);
    size_t at = root_length;
    if (!is_separator(root[root_length - 1])) resolved_path[at++] = SEPARATOR;
    for (size_t i = 0; i < file_length; ++i) resolved_path[at++] = is_separator(file[i]) ? SEPARATOR : file[i];
    resolved_path[at] = '\0';
    return NULL;
}

static int find_loop(const char* id)
{
    for (int i = 0; i < playing_count; ++i)
        if (strncmp(playing_loops[i], id, MAX_ID) == 0) return i;
    return -1;
}

static int start_loop(const char* id)
{
    if (find_loop(id) >= 0) return GAUGESOUND_NO_EFFECT;
    if (playing_count == MAX_LOOPS || strlen(id) >= MAX_ID) return GAUGESOUND_DROPPED;
    strcpy(playing_loops[playing_count++], id);
    return GAUGESOUND_STARTED_LOOP;
}

GAUGESOUND_API int32_t GAUGESOUND_CALL GaugePlaySound(const char* file, const char* id, int32_t loop)
{
    if (!file) file = "";
    if (!id) id = "";
    const char* refused = resolve(file);
    if (refused) {
        report_play(file, id, loop, GAUGESOUND_REFUSED, NULL, refused);
        return 1;
    }
    int effect = loop ? start_loop(id) : GAUGESOUND_STARTED_ONCE;
    report_play(file, id, loop, effect, resolved_path, NULL);
#if defined(_WIN32)
    if ((effect == GAUGESOUND_STARTED_ONCE || effect == GAUGESOUND_STARTED_LOOP) && !sink)
        gaugesound_output_play(resolved_path, id, loop);
#endif
    return 1;
}

GAUGESOUND_API int32_t GAUGESOUND_CALL GaugeStopSound(const char* id)
{
    if (!id) id = "";
    int index = find_loop(id);
    int effect = GAUGESOUND_NO_EFFECT;
    if (index >= 0) {
        memmove(playing_loops[index], playing_loops[index + 1], (size_t)(playing_count - index - 1) * MAX_ID);
        --playing_count;
        effect = GAUGESOUND_STOPPED;
    }
    report(GAUGESOUND_STOP, NULL, id, 0, effect);
#if defined(_WIN32)
    if (effect == GAUGESOUND_STOPPED) gaugesound_output_stop(id);
#endif
    return 1;
}

GAUGESOUND_API int32_t GAUGESOUND_CALL TerminateSounds(void)
{
    playing_count = 0;
    report(GAUGESOUND_TERMINATE, NULL, NULL, 0, GAUGESOUND_STOPPED);
#if defined(_WIN32)
    gaugesound_output_terminate();
#endif
    return 1;
}

#if defined(_WIN32)
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        sink = find_sink();
        gaugesound_output_attach();
        report(GAUGESOUND_LOADED, NULL, NULL, 0, GAUGESOUND_NO_EFFECT);
    }
    if (reason == DLL_PROCESS_DETACH) {
        report(GAUGESOUND_UNLOADED, NULL, NULL, 0, GAUGESOUND_NO_EFFECT);
        gaugesound_output_detach();
    }
    return TRUE;
}
#else
__attribute__((constructor)) static void gaugesound_loaded(void)
{
    sink = find_sink();
    report(GAUGESOUND_LOADED, NULL, NULL, 0, GAUGESOUND_NO_EFFECT);
}

__attribute__((destructor)) static void gaugesound_unloaded(void)
{
    report(GAUGESOUND_UNLOADED, NULL, NULL, 0, GAUGESOUND_NO_EFFECT);
}
#endif
