// The limiter between the mix and its 16 bits: untouched up to -1 dBFS, loud
// mixes turned down rather than cut off, never a sample at full scale; and
// the default flight's overlaps through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "audio/clip.h"
#include "audio/cockpit_track.h"
#include "gaugesound/limiter.h"
#include "sim/runner.h"
#include "sim/scenario.h"

namespace {

constexpr int threshold = AUDIO_LIMIT_THRESHOLD;
constexpr int rate = 22050;

std::vector<int16_t> limited(AudioLimiter& limiter, const std::vector<int32_t>& mix)
{
    std::vector<int16_t> out;
    for (int32_t m : mix) out.push_back(audio_limit_mono(&limiter, m));
    return out;
}

std::vector<int32_t> sine(double amplitude, double hz, double seconds)
{
    std::vector<int32_t> out;
    for (int i = 0; i < static_cast<int>(seconds * rate); ++i)
        out.push_back(static_cast<int32_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * i / rate))));
    return out;
}

TEST(Limiter, PassesEveryMixUpToMinusOneDbfsBitForBit)
{
    static_assert(threshold >= 29204, "-1 dBFS must pass");
    AudioLimiter limiter{};
    for (int32_t m = -threshold; m <= threshold; ++m) ASSERT_EQ(audio_limit_mono(&limiter, m), m);
    EXPECT_EQ(limiter.reduction, 0);
}

// Peaks at most -1 dBFS, as the sound generator levels every file: no
// sound alone is touched.
TEST(Limiter, LeavesEveryCockpitSoundAloneAsItIs)
{
    size_t sounds = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(TOVRIX_TEST_SOUND_ROOT) / "sound" / "TOVRIX")) {
        const auto samples = tovrix::audio::read_clip(entry.path()).samples;
        const std::vector<int32_t> mix(samples.begin(), samples.end());
        std::vector<int16_t> out(mix.size());
        AudioLimiter limiter{};
        audio_limit_mono_block(&limiter, mix.data(), out.data(), mix.size());
        EXPECT_EQ(out, samples) << entry.path().filename();
        ++sounds;
    }
    EXPECT_GE(sounds, 30u);
}

// The block form is the sample form, whatever the blocks: here a quiet part,
// a loud one and the way back, in blocks of 1 to 4096 samples.
TEST(Limiter, BlocksGiveWhatSamplesOneByOneGive)
{
    std::vector<int32_t> mix = sine(20000, 300, 0.2);
    auto loud = sine(70000, 300, 0.1), after = sine(20000, 300, 1.5);
    mix.insert(mix.end(), loud.begin(), loud.end());
    mix.insert(mix.end(), after.begin(), after.end());
    AudioLimiter one{};
    const auto expected = limited(one, mix);
    for (size_t block : {size_t{1}, size_t{7}, size_t{1225}, size_t{4096}}) {
        AudioLimiter blocks{};
        std::vector<int16_t> out(mix.size());
        for (size_t at = 0; at < mix.size(); at += block)
            audio_limit_mono_block(&blocks, mix.data() + at, out.data() + at, std::min(block, mix.size() - at));
        EXPECT_EQ(out, expected) << "blocks of " << block;
    }
}

TEST(Limiter, NeverReachesFullScaleAndKeepsTheSign)
{
    struct Case {
        const char* name;
        std::vector<int32_t> mix;
    } const cases[] = {
        {"two full-scale sounds in phase", std::vector<int32_t>(2000, 2 * 32767)},
        {"two negative ones", std::vector<int32_t>(2000, 2 * -32768)},
        {"thirty-two voices at full scale, the most GaugeSound mixes", std::vector<int32_t>(100, 32 * 32767)},
        {"a step from silence to twice full scale",
         [] {
             std::vector<int32_t> v(500, 0);
             v.resize(1000, 65534);
             return v;
         }()},
        {"a sine at three times full scale", sine(3 * 32767, 440, 0.2)},
    };
    for (const Case& c : cases) {
        AudioLimiter limiter{};
        auto out = limited(limiter, c.mix);
        for (size_t i = 0; i < out.size(); ++i) {
            ASSERT_LT(std::abs(out[i]), 32767) << c.name << ", sample " << i;
            ASSERT_TRUE((out[i] >= 0) == (c.mix[i] >= 0) || out[i] == 0) << c.name << ", sample " << i;
        }
    }
}

// Turned down, not cut off: once the gain has come down the output is the
// input scaled, its peaks at -1 dBFS, so the wave keeps its shape.
TEST(Limiter, TurnsALoudMixDownInsteadOfFlatteningItsPeaks)
{
    AudioLimiter limiter{};
    auto mix = sine(2 * 32767, 440, 0.5);
    auto out = limited(limiter, mix);
    const size_t settled = rate / 10;  // 100 ms on
    int peak = 0;
    double least_ratio = 10, most_ratio = 0;
    for (size_t i = settled; i < out.size(); ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(out[i])));
        if (std::abs(mix[i]) > 8000) {
            double ratio = static_cast<double>(out[i]) / mix[i];
            least_ratio = std::min(least_ratio, ratio);
            most_ratio = std::max(most_ratio, ratio);
        }
    }
    EXPECT_LE(peak, threshold + 30);            // the gain nears its mark from above, over the cycles
    EXPECT_GT(peak, threshold * 0.97);          // not turned down further than needed
    EXPECT_NEAR(least_ratio, 0.45, 0.02);       // about half: 2 x full scale to -1 dBFS
    EXPECT_LT(most_ratio - least_ratio, 0.02);  // one gain across each cycle, no flat tops
}

TEST(Limiter, ComesBackToBitForBitAfterALoudPartWithoutEverAmplifying)
{
    AudioLimiter limiter{};
    limited(limiter, std::vector<int32_t>(rate / 2, 2 * 32767));
    auto quiet = sine(10000, 300, 2.0);
    auto out = limited(limiter, quiet);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_LE(std::abs(out[i]), std::abs(quiet[i])) << "sample " << i;
    const size_t recovered = static_cast<size_t>(rate * 1.2);  // 20 time constants of 60 ms
    for (size_t i = recovered; i < out.size(); ++i) ASSERT_EQ(out[i], quiet[i]) << "sample " << i;
    EXPECT_EQ(limiter.reduction, 0);
    EXPECT_NE(out[rate / 20], quiet[rate / 20]) << "50 ms after the loud part the gain is still coming back";
}

TEST(Limiter, StereoTurnsBothSidesDownByTheLouderOne)
{
    AudioLimiter stereo{}, mono{};
    for (int i = 0; i < 2000; ++i) {
        int16_t out[2];
        audio_limit_stereo(&stereo, 60000, 10000, out);
        EXPECT_EQ(out[0], audio_limit_mono(&mono, 60000)) << i;
        EXPECT_LT(out[1], 10000) << i;
        if (i > 200) {
            EXPECT_NEAR(out[1], 10000.0 * threshold / 60000, 30) << i;
        }
    }
}

// The default flight's overlaps (the sounds of the gate, the warnings of the
// approach) go above full scale when summed; through the limiter none clips,
// and only the few samples of each attack stand above the threshold.
TEST(Limiter, DefaultFlightOverlapsNeverClip)
{
    auto scenario = tovrix::host::load_scenario(std::filesystem::path(TOVRIX_TEST_SOURCE_DIR) / ".." / "scenarios" /
                                                "default_flight.json");
    auto wav = tovrix::test::scratch_dir() / "limiter_default_flight.wav";
    {
        tovrix::audio::CockpitTrack track(wav, scenario.rate_hz);
        tovrix::host::RunOptions options{TOVRIX_TEST_MODULE_DIR, nullptr, false};
        options.sound_root = TOVRIX_TEST_SOUND_ROOT;
        options.listener = &track;
        tovrix::host::run_scenario(scenario, options);
        track.finish(tovrix::host::frame_count(scenario));
    }
    auto samples = tovrix::audio::read_clip(wav).samples;
    std::filesystem::remove(wav);
    size_t full_scale = 0, above = 0;
    int peak = 0;
    for (int16_t s : samples) {
        const int a = std::abs(static_cast<int>(s));
        full_scale += a >= 32767;
        above += a > threshold;
        peak = std::max(peak, a);
    }
    EXPECT_EQ(full_scale, 0u);
    EXPECT_GT(above, 0u) << "the overlaps no longer reach the limiter: this test checks nothing";
    EXPECT_LT(above, 200u);
    EXPECT_LT(peak, 32767);
}

}  // namespace
