// The mixer's semantics on short synthetic tones: every track is read back
// and compared sample by sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "audio/clip.h"
#include "audio/mixer.h"

namespace {

using tovrix::audio::Clip;
using tovrix::audio::Mixer;

// At 18 frames a second and 22050 Hz, a frame is 1225 samples.
constexpr int64_t per_frame = 1225;

// Takes the samples by value and moves them into the clip, so a braced list or a temporary vector
// is not copied again.
Clip tone(std::vector<int16_t> samples) { return Clip{std::move(samples), {}}; }
Clip constant(int16_t level, size_t length) { return tone(std::vector<int16_t>(length, level)); }

// The fixture gives each test a track of its own to write. The tests that read it back end the
// mixer's block first, so the writer has been destroyed by the time track() opens the file.
class MixerTest : public testing::Test {
protected:
    // The running test's name is already known when the fixture is constructed, so tests in
    // parallel processes write to different file names.
    std::filesystem::path file = tovrix::test::scratch_dir() /
                                 (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".wav");

    std::vector<int16_t> track() { return tovrix::audio::read_clip(file).samples; }
    // Runs after a failed assertion too. Removing a file that does not exist is no error, so a
    // test that wrote nothing still tears down quietly.
    void TearDown() override { std::filesystem::remove(file); }
};

TEST_F(MixerTest, PlaysAOneShotFromTheSampleOfItsFrame)
{
    // The sample is rounded from the whole product, not added up from rounded frames. At 24 Hz a
    // frame is 918.75 samples: frame 1 rounds to 919, while frame 3 is 2756.25 and rounds to 2756,
    // where three rounded frames would give 2757.
    struct Case {
        double rate_hz;
        int64_t frame;
        int64_t first_sample;  // round(frame * 22050 / rate_hz)
    } const cases[] = {
        {18, 0, 0}, {18, 1, 1225}, {18, 3, 3675}, {24, 1, 919}, {24, 3, 2756}, {7, 2, 6300}, {1000, 999, 22028}};
    for (const Case& c : cases) {
        Clip beep = constant(1000, 10);
        {
            Mixer mixer(file, c.rate_hz);
            EXPECT_EQ(mixer.sample_at(c.frame), c.first_sample);
            EXPECT_TRUE(mixer.play(c.frame, beep, "", false));
            // The last frame is the one the beep starts on, so the track up to it is first_sample
            // long and the ten samples of the beep are ring-out.
            mixer.finish(c.frame);
        }
        auto samples = track();
        ASSERT_EQ(static_cast<int64_t>(samples.size()), c.first_sample + 10) << c.rate_hz << " Hz, frame " << c.frame;
        for (int64_t i = 0; i < c.first_sample; ++i) ASSERT_EQ(samples[static_cast<size_t>(i)], 0) << "sample " << i;
        for (int64_t i = c.first_sample; i < c.first_sample + 10; ++i)
            ASSERT_EQ(samples[static_cast<size_t>(i)], 1000) << "sample " << i;
    }
}

TEST_F(MixerTest, OneShotsOverlapEachOtherAndALoop)
{
    // The levels add up without ambiguity: frame 1 holds loop and long tone, 1 + 100 = 101; frame
    // 2 adds three short tones, 131; frame 3 keeps the loop alone, 1. These sums come through the
    // limiter unchanged.
    Clip long_tone = constant(100, 2 * per_frame), short_tone = constant(10, per_frame), loop = constant(1, 7);
    {
        Mixer mixer(file, 18);
        EXPECT_TRUE(mixer.play(1, loop, "actglide", true));
        EXPECT_TRUE(mixer.play(1, long_tone, "", false));
        EXPECT_TRUE(mixer.play(2, short_tone, "", false));
        EXPECT_TRUE(mixer.play(2, short_tone, "", false));          // the same one-shot again sounds twice
        EXPECT_TRUE(mixer.play(2, short_tone, "actglide", false));  // a one-shot never meets the loop's identifier
        mixer.finish(4);
    }
    auto s = track();
    ASSERT_EQ(s.size(), size_t(4 * per_frame));
    // The checks take the first and last sample of a frame, so a sound starting or ending one
    // sample off is caught.
    EXPECT_EQ(s[per_frame - 1], 0);
    EXPECT_EQ(s[per_frame], 101);
    EXPECT_EQ(s[2 * per_frame - 1], 101);
    EXPECT_EQ(s[2 * per_frame], 131);
    EXPECT_EQ(s[3 * per_frame - 1], 131);
    EXPECT_EQ(s[3 * per_frame], 1);
    EXPECT_EQ(s[4 * per_frame - 1], 1);
}

TEST_F(MixerTest, LoopSoundsUntilItsStopAndARepeatedPlayNeitherRestartsNorDoublesIt)
{
    Clip loop = tone({1, 2, 3, 4, 5});
    {
        Mixer mixer(file, 18);
        EXPECT_TRUE(mixer.play(1, loop, "actsink", true));
        // False means that nothing new was started. A second copy would double the samples to 2,
        // 4, 6 and so on.
        for (int64_t frame = 2; frame <= 4; ++frame) EXPECT_FALSE(mixer.play(frame, loop, "actsink", true)) << frame;
        EXPECT_FALSE(mixer.stop(2, "actpull1"));  // not playing: nothing
        // The stop takes effect at the first sample of frame 5, 6125, so the loop fills samples
        // 1225 to 6124. The second stop finds the identifier gone.
        EXPECT_TRUE(mixer.stop(5, "actsink"));
        EXPECT_FALSE(mixer.stop(5, "actsink"));
        mixer.finish(6);
    }
    auto s = track();
    ASSERT_EQ(s.size(), size_t(6 * per_frame));
    for (int64_t i = 0; i < 6 * per_frame; ++i) {
        int16_t expected =
            i >= per_frame && i < 5 * per_frame ? static_cast<int16_t>((i - per_frame) % 5 + 1) : int16_t{0};
        ASSERT_EQ(s[static_cast<size_t>(i)], expected) << "sample " << i;
    }
}

TEST_F(MixerTest, StoppedLoopStartsAfreshOnItsNextPlay)
{
    // Eleven does not divide the 1225 samples of a frame, so the loop is cut in mid-pass: its last
    // sample before the stop is 1224 % 11 + 1 = 4. A loop that resumed would go on with 5 at frame
    // 3, a fresh one begins with 1.
    Clip loop = tone({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    {
        Mixer mixer(file, 18);
        mixer.play(1, loop, "stalltest", true);
        mixer.stop(2, "stalltest");
        mixer.play(3, loop, "stalltest", true);
        mixer.finish(4);
    }
    auto s = track();
    EXPECT_EQ(s[2 * per_frame - 1], (per_frame - 1) % 11 + 1);
    EXPECT_EQ(s[2 * per_frame], 0);
    EXPECT_EQ(s[3 * per_frame], 1);
    EXPECT_EQ(s[3 * per_frame + 1], 2);
}

TEST_F(MixerTest, TerminateSilencesEverythingAtOnce)
{
    Clip loop = constant(5, 3), long_tone = constant(700, 10 * per_frame);
    {
        Mixer mixer(file, 18);
        mixer.play(1, loop, "firetest", true);
        mixer.play(1, loop, "ovspdtest", true);
        mixer.play(1, long_tone, "", false);
        // The count covers loops and one-shots alike: two loops and the long tone. The second call
        // at the same frame finds nothing left to silence.
        EXPECT_EQ(mixer.terminate(3), 3u);
        EXPECT_EQ(mixer.terminate(3), 0u);
        EXPECT_FALSE(mixer.stop(3, "firetest"));  // terminate forgot it
        EXPECT_TRUE(mixer.play(4, loop, "firetest", true));
        mixer.finish(5);
    }
    auto s = track();
    ASSERT_EQ(s.size(), size_t(5 * per_frame));
    // The last sample before the terminate still has both loops and the tone, 5 + 5 + 700. The
    // tone would have lasted to frame 11, so the silent frame 3 shows that one-shots are cut as
    // well.
    EXPECT_EQ(s[3 * per_frame - 1], 710);
    for (int64_t i = 3 * per_frame; i < 4 * per_frame; ++i) ASSERT_EQ(s[static_cast<size_t>(i)], 0) << "sample " << i;
    EXPECT_EQ(s[4 * per_frame], 5);
}

TEST_F(MixerTest, TrackEndsAtTheLastFrameWhereOnlyLoopsSoundAndLetsOneShotsRingOut)
{
    Clip once = constant(9, 3 * per_frame), loop = constant(1, 4);
    {
        Mixer mixer(file, 18);
        mixer.play(2, once, "", false);
        mixer.play(2, loop, "actter1", true);
        mixer.finish(3);
    }
    auto s = track();
    // finish(3) ends the loop at sample 3675, but the one-shot started at 2450 and is 3675 long,
    // so it carries the track to 6125, five frames.
    ASSERT_EQ(s.size(), size_t(5 * per_frame));
    EXPECT_EQ(s[3 * per_frame - 1], 10);
    EXPECT_EQ(s[3 * per_frame], 9);  // the loop ends with the last frame
    EXPECT_EQ(s.back(), 9);
}

TEST_F(MixerTest, LoudSoundsTogetherAreLimitedInsteadOfClippingOrWrappingAround)
{
    // The four sounds must be summed in full before they are limited. Clipping after each addition
    // would give 32767 and then -27233 for the first two samples, where the true sum is 0.
    Clip high = constant(30000, 4), low = constant(-30000, 2);
    {
        Mixer mixer(file, 18);
        mixer.play(0, high, "", false);
        mixer.play(0, high, "", false);
        mixer.play(0, low, "", false);
        mixer.play(0, low, "", false);
        // Frame 0 is sample 0, so the whole four-sample track is ring-out.
        mixer.finish(0);
    }
    auto s = track();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[1], 0);
    for (int16_t loud : {s[2], s[3]}) {  // 60000 summed: through the limiter's knee, below full scale
        EXPECT_GT(loud, AUDIO_LIMIT_THRESHOLD);
        EXPECT_LT(loud, 32767);
    }
    EXPECT_LT(s[3], s[2]) << "the gain comes down";
}

// Over several of the blocks the track is written in, with loops whose
// lengths do not divide a block: every sample is the clipped sum.
// The limiter's state goes on across the blocks too: the track is the sums
// through one limiter, sample by sample.
TEST_F(MixerTest, LongTrackIsEverySampleTheLimitedSumAcrossItsBlocks)
{
    // The sums range far outside 16 bits, up to 2 * 32767 = 65534 and down to 2 * -30000 - 32768 =
    // -92768, so the limiter is kept at work in both directions.
    Clip up = tone({30000, -30000, 20000, 5, -20000, 12000, 32767}), down = tone({-32768, 30000, -1, 9000, 2});
    constexpr int64_t frames = 100;  // 122,500 samples
    {
        Mixer mixer(file, 18);
        mixer.play(0, up, "a", true);
        mixer.play(0, up, "b", true);  // a second copy, same phase
        mixer.play(3, down, "c", true);
        mixer.finish(frames);
    }
    auto s = track();
    ASSERT_EQ(static_cast<int64_t>(s.size()), frames * per_frame);
    // The reference limiter starts zeroed. The mixer's must start in the same state for the
    // samples to agree from the first one on.
    AudioLimiter limiter{};
    for (size_t i = 0; i < s.size(); ++i) {
        int32_t sum = 2 * up.samples[i % up.samples.size()];
        // The third loop joins at sample 3675 and counts its phase from there, not from the start
        // of the track.
        if (i >= 3 * per_frame) sum += down.samples[(i - 3 * per_frame) % down.samples.size()];
        // The call changes the limiter's state, so it must be made exactly once for each sample
        // and in order. Skipping one would shift the gain of those that follow.
        ASSERT_EQ(s[i], audio_limit_mono(&limiter, sum)) << "sample " << i;
    }
}

TEST_F(MixerTest, LoopOfAnEmptyClipIsSilentButStillKeptByItsIdentifier)
{
    // An empty clip has no length to wrap a loop position around, so the mixer has to handle it
    // without dividing by zero.
    Clip empty;
    {
        Mixer mixer(file, 18);
        // The answers are those of a loop with samples: true on the first play, false on the
        // repeat, true on the stop.
        EXPECT_TRUE(mixer.play(1, empty, "actglide", true));
        EXPECT_FALSE(mixer.play(2, empty, "actglide", true));
        EXPECT_TRUE(mixer.play(2, empty, "", false));
        EXPECT_TRUE(mixer.stop(3, "actglide"));
        mixer.finish(3);
    }
    auto s = track();
    EXPECT_EQ(s.size(), size_t(3 * per_frame));
    EXPECT_EQ(std::accumulate(s.begin(), s.end(), 0), 0);
}

// Without a file the mixer only follows what sounds: every call answers as
// with one (a one-shot still ringing is silenced by a terminate, one played
// out is not), and nothing is written anywhere.
TEST_F(MixerTest, WithoutAFileAnswersEveryCallAsWithOne)
{
    // The short tone is 612 samples, from 2450 to 3062, so it has played out by the terminate at
    // frame 4, sample 4900. The long one would last to 6125 and is still counted.
    Clip short_tone = constant(10, per_frame / 2), long_tone = constant(10, 3 * per_frame), loop = tone({1, 2});
    auto calls = [&](Mixer& mixer) {
        std::vector<size_t> answers;
        answers.push_back(mixer.play(1, loop, "actsink", true));
        answers.push_back(mixer.play(2, loop, "actsink", true));
        answers.push_back(mixer.play(2, short_tone, "", false));
        answers.push_back(mixer.play(2, long_tone, "", false));
        answers.push_back(mixer.terminate(4));  // the loop and the long tone: the short one has played out
        answers.push_back(mixer.stop(4, "actsink"));
        answers.push_back(mixer.play(5, long_tone, "", false));
        // The tone was started at this very frame and no time has passed since, yet it counts as
        // sounding and is silenced.
        answers.push_back(mixer.terminate(5));
        answers.push_back(mixer.sounding());
        mixer.finish(6);
        return answers;
    };
    // Both mixers live until the test body returns, which is still before TearDown removes the
    // file.
    Mixer with_file(file, 18), without("", 18);
    const std::vector<size_t> expected = {1, 0, 1, 1, 2, 0, 1, 1, 0};
    EXPECT_EQ(calls(with_file), expected);
    EXPECT_EQ(calls(without), expected);
    // The position in the track is counted even when nothing is written.
    EXPECT_EQ(without.samples_written(), with_file.samples_written());
}

TEST(Clip, RefusesAnotherRateAndKeepsWhyAFileCouldNotBeRead)
{
    auto file = tovrix::test::scratch_dir() / "clip_rate.wav";
    tovrix::audio::write_clip(file, constant(1, 10), 44100);
    // An exception of another type is not caught here and fails the test by itself.
    try {
        tovrix::audio::read_clip(file);
        ADD_FAILURE() << "a 44100 Hz file was read as 22050 Hz";
    } catch (const tovrix::audio::AudioError& e) {
        EXPECT_NE(std::string(e.what()).find("sample rate 44100 Hz"), std::string::npos) << e.what();
    }
    std::filesystem::remove(file);

    tovrix::audio::ClipCache cache;
    // Unlike read_clip, the cache does not throw: a failed read comes back as a clip without
    // samples whose problem names the path.
    const Clip& missing = cache.get("/nonexistent/sound/TOVRIX/ZV4MIN.wav");
    EXPECT_TRUE(missing.samples.empty());
    EXPECT_NE(missing.problem.find("/nonexistent/sound/TOVRIX/ZV4MIN.wav"), std::string::npos) << missing.problem;
    // The same address shows that the failed read is kept as an entry too, and that the reference
    // handed out earlier stays good.
    EXPECT_EQ(&cache.get("/nonexistent/sound/TOVRIX/ZV4MIN.wav"), &missing);  // read once
}

}  // namespace
