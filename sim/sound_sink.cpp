// The sink GaugeSound reports to: each sound call the gauges make, and the
// library's loading and unloading, become events of the running host's log.
#include "gaugesound_sink.h"
#include "sim/host.h"
#include "sim/os.h"

// GaugeSound finds this in the program once, when it loads, and reports
// every call to it.
TOVRIX_PROGRAM_EXPORT void tovrix_gaugesound_sink(const GaugeSoundEvent* event)
{
    using tovrix::host::Host;
    Host* host = Host::current();
    if (!host || !event) return;
    auto& log = host->log();
    if (event->kind == GAUGESOUND_STOP) [[likely]]  // eight a frame
        return host->stop_lines().stop(log, event->id ? event->id : "");
    switch (event->kind) {
        case GAUGESOUND_LOADED: log.library(true); break;
        case GAUGESOUND_UNLOADED: log.library(false); break;
        case GAUGESOUND_PLAY: log.play(event->file, event->id, event->loop, event->path, event->refused); break;
        case GAUGESOUND_TERMINATE: log.terminate(); break;
        default: break;
    }
}
