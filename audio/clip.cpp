/*
 * Turns sound files into mono 16-bit clips and back, and keeps the clips it has read for later
 * lookups. Reading checks the file's rate and channel count before it takes any samples, then
 * averages the channels. read_clip and write_clip throw on failure, while the cache catches a read
 * error and stores a silent clip with its text, so a bad file is tried only once.
 */
#include "audio/clip.h"

#include <memory>

#include <sndfile.h>

namespace tovrix::audio {

namespace {

// Runs on every way out, throws included; unique_ptr skips it for a null handle.
struct Closer {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using File = std::unique_ptr<SNDFILE, Closer>;

}  // namespace

Clip read_clip(const std::filesystem::path& file, int rate)
{
    // Zeroed because libsndfile wants the format field to be 0 when it opens a file for reading.
    SF_INFO info{};
    File in(sf_open(file.c_str(), SFM_READ, &info));
    if (!in) throw AudioError(file.string() + ": " + sf_strerror(nullptr));
    if (info.samplerate != rate)
        throw AudioError(file.string() + ": sample rate " + std::to_string(info.samplerate) + " Hz, the track's is " +
                         std::to_string(rate) + " Hz");
    if (info.channels < 1 || info.frames < 0) throw AudioError(file.string() + ": no sound in it");

    std::vector<int16_t> interleaved(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    sf_count_t frames = sf_readf_short(in.get(), interleaved.data(), info.frames);
    if (frames != info.frames) throw AudioError(file.string() + ": " + sf_strerror(in.get()));

    Clip clip;
    clip.samples.resize(static_cast<size_t>(frames));
    for (size_t f = 0; f < clip.samples.size(); ++f) {
        // Summed in 32 bits, as two channels at 32767 make 65534; the division drops the fraction,
        // so 3 and -4 give 0.
        int32_t sum = 0;
        for (int c = 0; c < info.channels; ++c)
            sum += interleaved[f * static_cast<size_t>(info.channels) + static_cast<size_t>(c)];
        clip.samples[f] = static_cast<int16_t>(sum / info.channels);
    }
    return clip;
}

void write_clip(const std::filesystem::path& file, const Clip& clip, int rate)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    File out(sf_open(file.c_str(), SFM_WRITE, &info));
    if (!out) throw AudioError(file.string() + ": " + sf_strerror(nullptr));
    auto count = static_cast<sf_count_t>(clip.samples.size());
    if (sf_write_short(out.get(), clip.samples.data(), count) != count)
        throw AudioError(file.string() + ": " + sf_strerror(out.get()));
}

const Clip& ClipCache::get(std::string_view path)
{
    if (auto it = m_clips.find(path); it != m_clips.end()) return it->second;
    Clip clip;
    try {
        clip = read_clip(std::filesystem::path(path), m_rate);
    } catch (const AudioError& e) {
        clip.problem = e.what();
    }
    // Map nodes stay put when the table grows, so references handed out earlier remain valid while
    // the mixer holds them.
    return m_clips.emplace(std::string(path), std::move(clip)).first->second;
}

}  // namespace tovrix::audio
