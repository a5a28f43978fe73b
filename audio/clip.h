// Sounds in memory, read from and written to sound files with libsndfile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovrix::audio {

// The sample rate of every cockpit sound and of the track mixed from them.
inline constexpr int track_rate = 22050;  // Hz

class AudioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A sound: mono 16-bit samples at the track rate. A sound file that could not
// be used reads as a silent clip that says why.
struct Clip {
    std::vector<int16_t> samples;
    std::string problem;  // empty when the file was read
};

// Reads a sound file of any format libsndfile knows, mixing its channels down
// to one. AudioError naming the file when it cannot be read or its sample
// rate is not `rate` (the track is not resampled).
Clip read_clip(const std::filesystem::path& file, int rate = track_rate);

// Writes a clip as mono 16-bit PCM WAV.
void write_clip(const std::filesystem::path& file, const Clip& clip, int rate = track_rate);

// Clips by file path, each file read once, on first use. Looking up a clip
// already read allocates nothing.
class ClipCache {
public:
    explicit ClipCache(int rate = track_rate) : m_rate(rate) {}

    const Clip& get(std::string_view path);

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    int m_rate;
    std::unordered_map<std::string, Clip, Hash, std::equal_to<>> m_clips;
};

}  // namespace tovrix::audio
