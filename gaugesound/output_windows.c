/* GaugeSound's playback through winmm's waveOut (output.h).
 *
 * The device opens on the first play, at the cockpit sounds' rate in 16-bit
 * stereo, and a worker thread keeps BUFFERS buffers queued, mixing each one
 * as the device hands it back (CALLBACK_EVENT). The voices are shared with the
 * callers under a critical section; files are read outside it. No device (no
 * sound card, or Wine without audio): nothing plays, and the next play after
 * a terminate tries again.
 *
 * The worker holds a reference on the library and leaves through
 * FreeLibraryAndExitThread, so that a release without a terminate cannot
 * unmap code it still runs; TerminateSounds joins it, outside the loader
 * lock. */
#include "mixer.h"
#include "output.h"

#include <windows.h>
#include <mmsystem.h>

/* 3 x 1024 frames: about 140 ms queued at 22050 Hz. */
enum { BUFFERS = 3, BUFFER_FRAMES = 1024 };

static CRITICAL_SECTION lock;
static struct GaugeSoundMixer mixer;
static HWAVEOUT device;
static HANDLE wakeup;
static HANDLE worker;
static volatile LONG quitting;
static int open_failed;
static WAVEHDR headers[BUFFERS];
static int16_t* buffers[BUFFERS];

static void fill(WAVEHDR* header)
{
    EnterCriticalSection(&lock);
    gaugesound_mixer_mix(&mixer, (int16_t*)header->lpData, BUFFER_FRAMES);
    LeaveCriticalSection(&lock);
    waveOutWrite(device, header, sizeof *header);
}

static DWORD WINAPI run_worker(LPVOID self)
{
    for (int i = 0; i < BUFFERS; ++i) fill(&headers[i]);
    for (;;) {
        WaitForSingleObject(wakeup, INFINITE);
        if (InterlockedCompareExchange(&quitting, 0, 0)) break;
        for (int i = 0; i < BUFFERS; ++i)
            if (headers[i].dwFlags & WHDR_DONE) fill(&headers[i]);
    }
    FreeLibraryAndExitThread((HMODULE)self, 0);
    return 0;
}

static void release_device(void)
{
    if (device) {
        waveOutReset(device);
        for (int i = 0; i < BUFFERS; ++i)
            if (headers[i].dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(device, &headers[i], sizeof headers[i]);
        waveOutClose(device);
        device = NULL;
    }
    for (int i = 0; i < BUFFERS; ++i) {
        HeapFree(GetProcessHeap(), 0, buffers[i]);
        buffers[i] = NULL;
    }
    ZeroMemory(headers, sizeof headers);
    if (wakeup) CloseHandle(wakeup);
    wakeup = NULL;
}

/* Opens the device and starts the worker; 0 when there is no device. */
static int open_output(void)
{
    if (worker) return 1;
    if (open_failed) return 0;
    WAVEFORMATEX format;
    ZeroMemory(&format, sizeof format);
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = GAUGESOUND_RATE_HZ;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = GAUGESOUND_RATE_HZ * 4;
    HMODULE self = NULL;
    wakeup = CreateEventA(NULL, FALSE, FALSE, NULL);
    int ok =
        wakeup && waveOutOpen(&device, WAVE_MAPPER, &format, (DWORD_PTR)wakeup, 0, CALLBACK_EVENT) == MMSYSERR_NOERROR;
    if (!ok) device = NULL;
    for (int i = 0; ok && i < BUFFERS; ++i) {
        buffers[i] = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, BUFFER_FRAMES * 4);
        headers[i].lpData = (LPSTR)buffers[i];
        headers[i].dwBufferLength = BUFFER_FRAMES * 4;
        ok = buffers[i] && waveOutPrepareHeader(device, &headers[i], sizeof headers[i]) == MMSYSERR_NOERROR;
    }
    ok = ok && GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, (LPCSTR)&lock, &self);
    InterlockedExchange(&quitting, 0);
    if (ok) worker = CreateThread(NULL, 0, run_worker, self, 0, NULL);
    if (!worker) {
        if (self) FreeLibrary(self);
        release_device();
        open_failed = 1;
        return 0;
    }
    return 1;
}

void gaugesound_output_play(const char* path, const char* id, int loop)
{
    if (!open_output()) return;
    struct GaugeSoundClip clip;
    if (!gaugesound_wave_load(path, &clip)) return;
    EnterCriticalSection(&lock);
    gaugesound_mixer_play(&mixer, &clip, id, loop);
    LeaveCriticalSection(&lock);
}

void gaugesound_output_stop(const char* id)
{
    EnterCriticalSection(&lock);
    gaugesound_mixer_stop(&mixer, id);
    LeaveCriticalSection(&lock);
}

void gaugesound_output_terminate(void)
{
    EnterCriticalSection(&lock);
    gaugesound_mixer_clear(&mixer);
    LeaveCriticalSection(&lock);
    if (worker) {
        InterlockedExchange(&quitting, 1);
        SetEvent(wakeup);
        WaitForSingleObject(worker, INFINITE);
        CloseHandle(worker);
        worker = NULL;
    }
    release_device();
    open_failed = 0;
}

void gaugesound_output_attach(void)
{
    InitializeCriticalSection(&lock);
    gaugesound_mixer_init(&mixer);
}

void gaugesound_output_detach(void)
{
    if (worker) {
        /* Only at the process's exit (the worker's reference keeps the library
         * in otherwise): the system ends the thread and takes the rest. */
        InterlockedExchange(&quitting, 1);
        SetEvent(wakeup);
        return;
    }
    gaugesound_mixer_clear(&mixer);
    DeleteCriticalSection(&lock);
}
