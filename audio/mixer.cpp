/*
 * Turns a time-ordered series of play, stop and terminate calls into a stream of samples. Each
 * call first renders up to its own frame with the voices as they stood, then changes the voice
 * list, so a change takes effect exactly at that frame. Rendering sums the voices, limits the sum
 * into a pending block and hands full blocks to libsndfile. Write failures are only remembered on
 * the way; finish() closes the file and throws them.
 */
#include "audio/mixer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <system_error>

#include <sndfile.h>

namespace tovrix::audio {

namespace {

// The track goes to the file in blocks of this many samples (64 KiB).
constexpr size_t block_samples = 32768;
constexpr size_t voices_reserved = 64;

}  // namespace

Mixer::Mixer(const std::filesystem::path& file, double frame_rate_hz, int rate, TrackFormat format)
    : m_path(file),
      m_frame_rate(frame_rate_hz),
      m_rate(rate),
      m_format(format),
      m_mix(block_samples),
      m_out(block_samples)
{
    // Negated so that NaN is refused too; sample_at() divides by this rate.
    if (!(frame_rate_hz > 0) || !std::isfinite(frame_rate_hz))
        throw AudioError(file.string() + ": the frame rate must be positive");
    if (file.empty()) {
        m_voices.reserve(voices_reserved);
        return;  // only what sounds when is followed
    }
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = (format == TrackFormat::rf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
    m_file = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!m_file) throw AudioError(file.string() + ": cannot be written: " + sf_strerror(nullptr));
    m_voices.reserve(voices_reserved);
}

Mixer::~Mixer()
{
    if (m_file) {
        write_pending();  // a track left unfinished still holds what was mixed
        sf_close(m_file);
    }
}

// Computed from the frame number, not added up, so rounding never accumulates: at 22050 Hz and 16
// frames a second, frame 1 is sample 1378 (1378.125) and frame 8 exactly 11025, not 8 * 1378 =
// 11024.
int64_t Mixer::sample_at(int64_t frame) const
{
    return std::llround(static_cast<double>(frame) * m_rate / m_frame_rate);
}

// The count must fit the room left in the pending block; render_to() sees to that. Voices advance
// without a file too, so one-shots still end on time.
void Mixer::render_block(size_t count) noexcept
{
    std::fill_n(m_mix.begin(), count, 0);
    for (size_t v = 0; v < m_voices.size();) {
        Voice& voice = m_voices[v];
        const std::vector<int16_t>& samples = voice.clip->samples;
        size_t done = 0;
        // A loop may wrap several times in one block: 1000 samples long, at position 600, 2500
        // wanted, it gives 400, 1000, 1000 and 100.
        while (done < count && voice.position < samples.size()) {
            size_t take = std::min(count - done, samples.size() - voice.position);
            const int16_t* from = samples.data() + voice.position;
            int32_t* to = m_mix.data() + done;
            if (m_file)
                for (size_t i = 0; i < take; ++i) to[i] += from[i];
            done += take;
            voice.position += take;
            if (voice.loop && voice.position == samples.size()) voice.position = 0;
        }
        // A one-shot that has played out leaves; a loop of an empty clip
        // stays, silent, until it is stopped.
        if (!voice.loop && voice.position >= samples.size()) {
            // The last voice moves into this slot, so v stays put to render it next.
            std::swap(voice, m_voices.back());
            m_voices.pop_back();
        } else {
            ++v;
        }
    }
    if (m_file) audio_limit_mono_block(&m_limiter, m_mix.data(), m_out.data() + m_pending, count);
    m_pending += count;
    m_rendered += static_cast<int64_t>(count);
    if (m_file && m_format == TrackFormat::wav && m_rendered * 2 > wav_data_limit) m_failed = true;  // never wrap
    if (m_pending == block_samples) write_pending();
}

void Mixer::write_pending() noexcept
{
    if (m_file && !m_failed && m_pending > 0) {
        auto n = static_cast<sf_count_t>(m_pending);
        errno = 0;
        if (sf_write_short(m_file, m_out.data(), n) != n) {
            m_failed = true;
            m_error = errno;
        }
    }
    // Emptied even after a failure, so rendering can go on without overrunning the block.
    m_pending = 0;
}

// A sample already rendered leaves nothing to do. With 30000 pending, 5000 more are split into
// 2768 and 2232.
void Mixer::render_to(int64_t sample) noexcept
{
    while (m_rendered < sample)
        render_block(static_cast<size_t>(
            std::min<int64_t>(sample - m_rendered, static_cast<int64_t>(block_samples - m_pending))));
}

bool Mixer::play(int64_t frame, const Clip& clip, std::string_view id, bool loop) noexcept
{
    render_to(sample_at(frame));
    if (loop) {
        for (const Voice& v : m_voices)
            if (v.loop && v.id == id) return false;
    } else if (clip.samples.empty()) {
        return true;  // starts and is over at once
    }
    try {
        m_voices.push_back({&clip, 0, loop, std::string(id)});
    } catch (...) {
        return false;
    }
    return true;
}

bool Mixer::stop(int64_t frame, std::string_view id) noexcept
{
    render_to(sample_at(frame));
    for (size_t v = 0; v < m_voices.size(); ++v)
        if (m_voices[v].loop && m_voices[v].id == id) {
            // One match is enough, as play() refuses a second loop with the same id.
            m_voices.erase(m_voices.begin() + static_cast<ptrdiff_t>(v));
            return true;
        }
    return false;
}

size_t Mixer::terminate(int64_t frame) noexcept
{
    render_to(sample_at(frame));
    size_t silenced = m_voices.size();
    m_voices.clear();
    return silenced;
}

void Mixer::finish(int64_t frame)
{
    render_to(sample_at(frame));
    // Loops go first, since they have no end to ring out to.
    std::erase_if(m_voices, [](const Voice& v) { return v.loop; });
    size_t ring_out = 0;
    for (const Voice& v : m_voices) ring_out = std::max(ring_out, v.clip->samples.size() - v.position);
    render_to(m_rendered + static_cast<int64_t>(ring_out));
    write_pending();
    errno = 0;
    int closed = m_file ? sf_close(m_file) : 0;
    if (closed != 0 && !m_error) m_error = errno;
    // Cleared before the throw so the destructor does not close the file again.
    m_file = nullptr;
    if (m_failed || closed != 0)
        throw AudioError(m_path.string() + ": writing the audio track failed" +
                         (m_error ? ": " + std::generic_category().message(m_error) : std::string()));
}

}  // namespace tovrix::audio
