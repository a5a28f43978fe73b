// The cockpit's audio track of a run, fed by the event log's sound calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "audio/clip.h"
#include "audio/mixer.h"
#include "sim/event_log.h"

namespace tovrix::audio {

// What a sound call did to the track.
enum class Heard {
    nothing,     // a repeated play of a loop, a stop or terminate with nothing to end
    once,        // a one-shot started
    loop_start,  // a loop started
    loop_stop,   // a loop stopped
    silenced,    // a terminate silenced what sounded
    refused,     // GaugeSound refused the path: nothing plays
};

// One-shots ringing out after the last frame are allowed this much room when
// a track's format is chosen; one that rings on longer past a track already
// near the WAV limit fails the track rather than wrap its sizes.
inline constexpr int64_t ring_out_room = int64_t(10) * 60 * track_rate;  // samples: ten minutes

// The format a track of a run of `frames` frames needs: WAV while its
// samples and the ring-out room fit WAV's sizes, RF64 beyond (at 18 frames
// a second, runs of more than about 27 simulated hours).
TrackFormat track_format(int64_t frames, double frame_rate_hz);

// Mixes the sounds the calls name, read from the files GaugeSound resolved
// under the sound root. A file that cannot be read sounds as silence; its
// clip says why.
class CockpitTrack : public host::EventListener {
public:
    // `frames`: how long the run is, for the track's format.
    CockpitTrack(const std::filesystem::path& file, double frame_rate_hz, int64_t frames = 0)
        : m_mixer(file, frame_rate_hz, track_rate, track_format(frames, frame_rate_hz))
    {
    }

    // Mixes one call; never throws.
    Heard apply(const host::SoundCall& call) noexcept;
    void sound(const host::SoundCall& call) override { apply(call); }

    // The clip a play call names (read on first use).
    const Clip& clip(const char* path) { return m_clips.get(path); }
    // How many sounds the last terminate silenced.
    size_t last_silenced() const { return m_last_silenced; }

    // Ends the track after the last frame; AudioError when it could not be written.
    void finish(int64_t frame) { m_mixer.finish(frame); }
    const Mixer& mixer() const { return m_mixer; }

private:
    ClipCache m_clips;
    Mixer m_mixer;
    size_t m_last_silenced = 0;
};

}  // namespace tovrix::audio
