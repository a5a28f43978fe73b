// Tracks too long for WAV's 32-bit sizes: written as RF64, never wrapped.
// (A real one passes 4 GiB; docs/figures.md gives the timed command.)
#include <gtest/gtest.h>

#include <sndfile.h>

#include <filesystem>

#include "tests/support/scratch_dir.h"
#include "audio/clip.h"
#include "audio/cockpit_track.h"
#include "audio/mixer.h"

namespace {

using tovrix::audio::TrackFormat;

// The choice rests on the track's length in samples, so the same frame count can go either way
// depending on the rate.
TEST(LongTrack, TakesRf64OnlyWhereWavSizesWouldWrap)
{
    // 4 GiB less the header room and ten minutes of ring-out is 2134251599
    // samples: 1742246 frames of 1225 samples at 18 Hz.
    struct Case {
        const char* reason;
        int64_t frames;
        double rate_hz;
        TrackFormat format;
    } const cases[] = {
        {"no frames", 0, 18, TrackFormat::wav},
        {"the default flight", 12492, 18, TrackFormat::wav},
        {"ten hours", 648000, 18, TrackFormat::wav},
        {"the last frame that fits", 1742246, 18, TrackFormat::wav},
        {"one more", 1742247, 18, TrackFormat::rf64},
        {"a simulated week", 10886400, 18, TrackFormat::rf64},
        {"a day at 1 Hz", 86400, 1, TrackFormat::wav},
        {"27 hours at 1 Hz", 97200, 1, TrackFormat::rf64},
    };
    // The ring-out reserve counts too: 27 hours at 1 Hz is 97200 * 22050 = 2143260000 samples,
    // just under 4 GiB as 16-bit data but above the 2134251599 limit, so it takes RF64. A day,
    // 1905120000 samples, stays WAV.
    for (const Case& c : cases) EXPECT_EQ(tovrix::audio::track_format(c.frames, c.rate_hz), c.format) << c.reason;
}

TEST(LongTrack, Rf64HoldsTheSameSamplesAsWav)
{
    const auto dir = tovrix::test::scratch_dir();
    const tovrix::audio::Clip tone{std::vector<int16_t>(3000, 1234), {}};
    std::vector<int16_t> heard[2];
    const TrackFormat formats[] = {TrackFormat::wav, TrackFormat::rf64};
    for (int f = 0; f < 2; ++f) {
        const auto file = dir / (f ? "long.rf64.wav" : "long.wav");
        {
            // The inner block destroys the mixer before the file is opened for reading.
            tovrix::audio::Mixer mixer(file, 18, tovrix::audio::track_rate, formats[f]);
            mixer.play(2, tone, "", false);
            mixer.finish(3);
        }
        SF_INFO info{};
        SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
        ASSERT_NE(sf, nullptr);
        // The mask keeps the container type and drops the sample encoding, which info.format
        // carries as well.
        EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, f ? SF_FORMAT_RF64 : SF_FORMAT_WAV);
        sf_close(sf);
        heard[f] = tovrix::audio::read_clip(file).samples;
        std::filesystem::remove(file);
    }
    // The tone starts at sample 2450 and rings out past finish(3), sample 3675, to sample 5450.
    // The length check keeps two empty tracks from passing as equal.
    EXPECT_EQ(heard[0].size(), 2 * 1225u + 3000u);
    EXPECT_EQ(heard[0], heard[1]);
}

}  // namespace
