/*
 * Chooses a track's format from the run's length, and turns each sound call into a mixer
 * operation, with the clip cache supplying the samples, then reports what the mixer did.
 */
#include "audio/cockpit_track.h"

#include <cmath>

namespace tovrix::audio {

TrackFormat track_format(int64_t frames, double frame_rate_hz)
{
    if (!(frame_rate_hz > 0)) return TrackFormat::wav;  // refused by the mixer
    const double samples =
        std::round(static_cast<double>(frames) * track_rate / frame_rate_hz) + static_cast<double>(ring_out_room);
    // Two bytes a sample: even a run of no frames counts as 13,230,000 samples, 26,460,000 bytes.
    return samples * 2 > static_cast<double>(wav_data_limit) ? TrackFormat::rf64 : TrackFormat::wav;
}

Heard CockpitTrack::apply(const host::SoundCall& call) noexcept
{
    using Kind = host::SoundCall::Kind;
    switch (call.kind) {
        case Kind::play: {
            if (!call.path) return Heard::refused;
            const Clip* clip = nullptr;
            try {
                clip = &m_clips.get(call.path);
            } catch (...) {
                // An unreadable file does not end here, as the cache turns that into a silent
                // clip; other exceptions do, such as a failed allocation.
                return Heard::nothing;
            }
            bool loop = call.loop != 0;
            if (!m_mixer.play(call.frame, *clip, call.id, loop)) return Heard::nothing;
            return loop ? Heard::loop_start : Heard::once;
        }
        case Kind::stop: return m_mixer.stop(call.frame, call.id) ? Heard::loop_stop : Heard::nothing;
        case Kind::terminate:
            m_last_silenced = m_mixer.terminate(call.frame);
            return m_last_silenced ? Heard::silenced : Heard::nothing;
    }
    return Heard::nothing;
}

}  // namespace tovrix::audio
