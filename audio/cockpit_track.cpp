#include "audio/cockpit_track.h"

namespace tovrix::audio {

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
