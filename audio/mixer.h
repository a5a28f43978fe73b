// The cockpit's audio track: the sound calls of a run mixed into one WAV file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "audio/clip.h"
#include "gaugesound/limiter.h"

typedef struct sf_private_tag SNDFILE;

namespace tovrix::audio {

// The track's file format: WAV while the track fits its 32-bit sizes, RF64
// (WAV with 64-bit sizes) beyond.
enum class TrackFormat { wav, rf64 };
// The most sample bytes a WAV track holds here: its 32-bit sizes count the
// whole file, header and all. A WAV track about to pass it fails instead.
inline constexpr int64_t wav_data_limit = 0xFFFFFFFFll - 4096;

// Mixes sound calls into a mono 16-bit PCM WAV track, as the cockpit sound
// library plays them:
// - a one-shot sounds once, from the frame of its call, over whatever else
//   sounds;
// - a loop sounds from the first play of its identifier until a stop of that
//   identifier or a terminate; a play of an identifier already looping
//   changes nothing;
// - a terminate silences everything at once;
// - the sum passes through the limiter (gaugesound/limiter.h) to 16 bits.
// Frame F starts at F / frame_rate_hz seconds, which is sample
// round(F * rate / frame_rate_hz) of the track. Calls come in frame order; the
// track is written as it goes, in blocks of 64 KiB, so memory does not grow
// with its length.
// The calls never throw and allocate nothing once the voices in play have
// been seen; a failed write is kept and thrown by finish(). Without a file
// (an empty path) nothing is mixed or written: the calls only say what
// sounds, as they would with one.
class Mixer {
public:
    Mixer(const std::filesystem::path& file,
          double frame_rate_hz,
          int rate = track_rate,
          TrackFormat format = TrackFormat::wav);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // True when a sound starts. The clip must outlive its sounding: the
    // mixer reads it as it goes.
    bool play(int64_t frame, const Clip& clip, std::string_view id, bool loop) noexcept;
    bool play(int64_t frame, const Clip&& clip, std::string_view id, bool loop) = delete;
    // True when a loop stops.
    bool stop(int64_t frame, std::string_view id) noexcept;
    // How many sounds it silenced.
    size_t terminate(int64_t frame) noexcept;
    // Ends the track: loops stop at the frame, one-shots sounding then ring
    // out, and the file is closed. AudioError when it could not be written.
    void finish(int64_t frame);

    int64_t sample_at(int64_t frame) const;
    int64_t samples_written() const { return m_rendered; }
    size_t sounding() const { return m_voices.size(); }

private:
    struct Voice {
        const Clip* clip;
        size_t position;  // next sample of the clip
        bool loop;
        std::string id;
    };

    void render_to(int64_t sample) noexcept;
    void render_block(size_t count) noexcept;
    void write_pending() noexcept;

    std::filesystem::path m_path;
    SNDFILE* m_file = nullptr;
    double m_frame_rate;
    int m_rate;
    TrackFormat m_format;
    int64_t m_rendered = 0;
    bool m_failed = false;
    int m_error = 0;  // errno of the write that failed, if one did
    std::vector<Voice> m_voices;
    std::vector<int32_t> m_mix;
    AudioLimiter m_limiter{};
    std::vector<int16_t> m_out;  // mixed samples not yet written
    size_t m_pending = 0;
};

}  // namespace tovrix::audio
