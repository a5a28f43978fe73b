/* GaugeSound.dll in a program without the host's sink, as in the simulator:
 * it plays by itself (or, with no wave output, stays silent), every call
 * returns at once, and after TerminateSounds the last FreeLibrary unloads it.
 * Usage: gaugesound_playback GAUGESOUND_DLL SOUND_ROOT */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef int(__cdecl* PlayFn)(const char*, const char*, int);
typedef int(__cdecl* StopFn)(const char*);
typedef int(__cdecl* TerminateFn)(void);

static int failures;
static void expect(int ok, const char* what)
{
    if (!ok) {
        fprintf(stderr, "gaugesound_playback: %s\n", what);
        ++failures;
    }
}

/* One binding as the gauges hold it: load, calls, terminate, release. */
static void fly(const char* dll, int terminate)
{
    HMODULE library = LoadLibraryA(dll);
    expect(library != NULL, "GaugeSound.dll does not load");
    if (!library) return;
    FARPROC entries[3] = {GetProcAddress(library, "GaugePlaySound"),
                          GetProcAddress(library, "GaugeStopSound"),
                          GetProcAddress(library, "TerminateSounds")};
    PlayFn play;
    StopFn stop;
    TerminateFn terminate_sounds;
    memcpy(&play, &entries[0], sizeof play);
    memcpy(&stop, &entries[1], sizeof stop);
    memcpy(&terminate_sounds, &entries[2], sizeof terminate_sounds);
    expect(play && stop && terminate_sounds, "an entry point is missing");
    if (!play || !stop || !terminate_sounds) return;

    DWORD start = GetTickCount();
    play("sound\\TOVRIX\\ZV4STLL.wav", "actstall", 1);
    play("sound\\TOVRIX\\ZV4STLL.wav", "actstall", 1);
    play("sound\\TOVRIX\\ZV4MIN.wav", "", 0);
    play("sound\\TOVRIX\\ZV4MIN.wav", "", 0);
    play("sound\\TOVRIX\\missing.wav", "", 0);
    play("sound\\TOVRIX\\not-a-wave.wav", "actbad", 1);
    play("..\\ZV4MIN.wav", "", 0);
    Sleep(200);
    stop("actnone");
    stop("actstall");
    play("sound\\TOVRIX\\ZV4OVSPD.wav", "actovspd", 1);
    if (terminate) terminate_sounds();
    expect(GetTickCount() - start < 5000, "the calls took more than 5 s");
    expect(FreeLibrary(library), "FreeLibrary failed");
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: gaugesound_playback GAUGESOUND_DLL SOUND_ROOT\n");
        return 2;
    }
    static char root[MAX_PATH + 32];
    snprintf(root, sizeof root, "TOVRIX_SOUND_ROOT=%s", argv[2]);
    _putenv(root);

    fly(argv[1], 1);
    expect(GetModuleHandleA("GaugeSound.dll") == NULL, "still loaded after TerminateSounds and FreeLibrary");
    fly(argv[1], 1); /* bound again after a release, as a surviving gauge does */
    expect(GetModuleHandleA("GaugeSound.dll") == NULL, "still loaded after the second release");
    fly(argv[1], 0); /* a release without a terminate must not crash what plays */
    Sleep(200);
    if (failures == 0) printf("GaugeSound.dll without a sink: ok\n");
    return failures ? 1 : 0;
}
