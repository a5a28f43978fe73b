// GaugeSound's mixing core and wave reader, as its Windows playback uses them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mixer.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Wave files are little-endian, so the low byte goes first: 22050, which is 0x5622, is written as
// 22 56.
void put16(Bytes& b, unsigned v)
{
    b.insert(b.end(), {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)});
}
void put32(Bytes& b, unsigned v)
{
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}
// Writes a four-letter identifier, the size and the body. An odd body gets a pad byte that the
// size does not count: three bytes are declared as 3 and take up 4. A declared size of zero or
// more replaces the real one, to make a chunk that lies about its length.
void chunk(Bytes& b, const char* id, const Bytes& body, long declared = -1)
{
    b.insert(b.end(), id, id + 4);
    put32(b, declared < 0 ? static_cast<unsigned>(body.size()) : static_cast<unsigned>(declared));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2) b.push_back(0);
}
// The 16-byte body of a format chunk. The byte rate and the frame size are derived: 22050 Hz,
// stereo, 16 bits gives 88200 bytes a second and 4 bytes a frame.
Bytes format(unsigned tag, unsigned channels, unsigned rate, unsigned bits)
{
    Bytes f;
    put16(f, tag);
    put16(f, channels);
    put32(f, rate);
    put32(f, rate * channels * bits / 8);
    put16(f, channels * bits / 8);
    put16(f, bits);
    return f;
}
Bytes samples(std::initializer_list<int> values)
{
    Bytes d;
    // The mask keeps the low 16 bits of the two's complement form, so -2 is written as 0xFFFE.
    for (int v : values) put16(d, static_cast<unsigned>(v) & 0xffff);
    return d;
}
Bytes riff(const Bytes& chunks)
{
    Bytes b{'R', 'I', 'F', 'F'};
    // The size counts what follows it, so the four letters of WAVE are added to the chunks.
    put32(b, static_cast<unsigned>(chunks.size() + 4));
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}
Bytes wave(const Bytes& fmt, const Bytes& data)
{
    Bytes c;
    chunk(c, "fmt ", fmt);
    chunk(c, "data", data);
    return riff(c);
}

TEST(GaugeSoundWave, ReadsOnly16BitPcmAtTheSoundsRate)
{
    const Bytes mono = samples({1, -2, 32767, -32768});
    Bytes with_list;  // an odd-sized chunk before the data is skipped with its pad byte
    chunk(with_list, "fmt ", format(1, 1, 22050, 16));
    chunk(with_list, "LIST", Bytes{'a', 'b', 'c'});
    chunk(with_list, "data", mono);
    Bytes data_first;
    chunk(data_first, "data", mono);
    chunk(data_first, "fmt ", format(1, 1, 22050, 16));
    Bytes cut_short;
    chunk(cut_short, "fmt ", format(1, 1, 22050, 16));
    // Declares 1000 bytes where only 8 follow. The file must be refused, not read past its end or
    // shortened to what is there.
    chunk(cut_short, "data", mono, 1000);
    Bytes short_format;
    // Two bytes short of the 16 that a PCM format needs, so the bit depth would lie outside the
    // chunk.
    chunk(short_format, "fmt ", Bytes(14, 0));
    chunk(short_format, "data", mono);
    Bytes not_wave = wave(format(1, 1, 22050, 16), mono);
    // The form type is at bytes 8 to 11, after RIFF and its size. The rest of the file stays
    // valid, so only this can cause the refusal.
    std::memcpy(not_wave.data() + 8, "AVI ", 4);
    struct Case {
        const char* name;
        Bytes bytes;
        size_t frames;  // 0: refused
        int channels;
    } const cases[] = {
        {"mono", wave(format(1, 1, 22050, 16), mono), 4, 1},
        {"stereo", wave(format(1, 2, 22050, 16), mono), 2, 2},
        {"odd chunk before the data", riff(with_list), 4, 1},
        {"another rate", wave(format(1, 1, 44100, 16), mono), 0, 0},
        {"8-bit", wave(format(1, 1, 22050, 8), mono), 0, 0},
        {"float", wave(format(3, 1, 22050, 16), mono), 0, 0},
        {"three channels", wave(format(1, 3, 22050, 16), samples({1, 2, 3})), 0, 0},
        {"no samples", wave(format(1, 1, 22050, 16), Bytes{}), 0, 0},
        {"data before its format", riff(data_first), 0, 0},
        {"data cut short", riff(cut_short), 0, 0},
        {"format chunk too small", riff(short_format), 0, 0},
        {"not a wave file", not_wave, 0, 0},
        {"only a header", Bytes{'R', 'I', 'F', 'F'}, 0, 0},
        {"empty", Bytes{}, 0, 0},
    };
    for (const Case& c : cases) {
        GaugeSoundClip clip;
        const int read = gaugesound_wave_parse(c.bytes.data(), c.bytes.size(), &clip);
        EXPECT_EQ(read, c.frames ? 1 : 0) << c.name;
        // Checked for refused files too: the parser has to leave zero frames, zero channels and
        // null samples, not just return 0.
        EXPECT_EQ(clip.frames, c.frames) << c.name;
        EXPECT_EQ(clip.channels, c.channels) << c.name;
        if (c.frames) {
            // Samples are stored interleaved, so indexes 1 and 3 hold the same values whether the
            // four are read as four mono frames or two stereo ones.
            EXPECT_EQ(clip.samples[1], -2) << c.name;
            EXPECT_EQ(clip.samples[3], -32768) << c.name;
        } else {
            EXPECT_EQ(clip.samples, nullptr) << c.name;
        }
        // Called after a refusal as well, so freeing a clip with null samples has to be harmless.
        gaugesound_clip_free(&clip);
    }
}

TEST(GaugeSoundWave, ReadsTheCockpitSoundsAndRefusesMissingFiles)
{
    GaugeSoundClip clip;
    ASSERT_EQ(gaugesound_wave_load(TOVRIX_TEST_SOUND_ROOT "/sound/TOVRIX/ZV4MIN.wav", &clip), 1);
    EXPECT_EQ(clip.channels, 1);
    // More than a tenth of a second of sound, which tells a real recording from a nearly empty
    // file without fixing its length.
    EXPECT_GT(clip.frames, GAUGESOUND_RATE_HZ / 10u);
    gaugesound_clip_free(&clip);

    EXPECT_EQ(gaugesound_wave_load("/nonexistent/sound/TOVRIX/ZV4MIN.wav", &clip), 0);
    EXPECT_EQ(clip.samples, nullptr);
}

// Copies the values to the heap, so the clip outlives the vector it was made from. A frame is one
// sample for each channel: four values in two channels make two frames.
GaugeSoundClip clip_of(std::vector<int16_t> values, int channels = 1)
{
    GaugeSoundClip clip;
    clip.samples = static_cast<int16_t*>(std::malloc(values.size() * sizeof(int16_t)));
    std::memcpy(clip.samples, values.data(), values.size() * sizeof(int16_t));
    clip.frames = values.size() / static_cast<size_t>(channels);
    clip.channels = channels;
    return clip;
}

class GaugeSoundMixing : public testing::Test {
protected:
    void SetUp() override { gaugesound_mixer_init(&mixer); }
    void TearDown() override { gaugesound_mixer_clear(&mixer); }
    bool play(std::vector<int16_t> values, const char* id, int loop, int channels = 1)
    {
        GaugeSoundClip clip = clip_of(std::move(values), channels);
        return gaugesound_mixer_play(&mixer, &clip, id, loop) == 1;
    }
    // The left channel of the next frames.
    std::vector<int> mix(size_t frames)
    {
        // Filled with 999 so that silence has to be written: frames the mixer left alone would
        // show up as 999 and not 0. Each call goes on from where the last one stopped, so the
        // tests count frames across calls.
        std::vector<int16_t> out(2 * frames, 999);
        gaugesound_mixer_mix(&mixer, out.data(), frames);
        std::vector<int> left;
        for (size_t i = 0; i < frames; ++i) {
            EXPECT_EQ(out[2 * i], out[2 * i + 1]) << "mono reaches both sides alike";
            left.push_back(out[2 * i]);
        }
        return left;
    }
    GaugeSoundMixer mixer;
};

TEST_F(GaugeSoundMixing, OneShotsOverlapEachOtherAndLoopsAndEnd)
{
    ASSERT_TRUE(play({100, 100, 100, 100, 100, 100}, "actglide", 1));
    ASSERT_TRUE(play({1, 2, 3}, "", 0));
    EXPECT_EQ(mix(1), (std::vector<int>{101}));
    ASSERT_TRUE(play({10, 20}, "", 0));  // the same one-shot identifier, over the first
    // One frame has already been mixed, so the first one-shot goes on with 2 and 3 while the new
    // one starts: 100 + 2 + 10 = 112 and 100 + 3 + 20 = 123. Then both have ended and the loop is
    // left alone.
    EXPECT_EQ(mix(4), (std::vector<int>{112, 123, 100, 100}));
    EXPECT_EQ(mixer.count, 1) << "ended one-shots are freed";
}

TEST_F(GaugeSoundMixing, LoopPlaysUntilItsStopWithoutRestartOrSecondCopy)
{
    ASSERT_TRUE(play({1, 2, 3}, "actglide", 1));
    ASSERT_TRUE(play({50, 50, 50, 50, 50, 50, 50, 50}, "", 0));
    ASSERT_TRUE(play({1000}, "actsink", 1));
    // Three voices add up: 1 + 50 + 1000, then 2 + 50 + 1000. The one-frame loop gives 1000 in
    // every frame.
    EXPECT_EQ(mix(2), (std::vector<int>{1051, 1052}));
    EXPECT_FALSE(play({7, 7, 7}, "actglide", 1));  // already looping
    EXPECT_TRUE(gaugesound_mixer_is_looping(&mixer, "actglide"));
    // The loop goes on with its third sample, 3 + 50 + 1000, and then wraps round to 1. A restart
    // would have given 1051 first, and the refused clip would have brought in its sevens.
    EXPECT_EQ(mix(4), (std::vector<int>{1053, 1051, 1052, 1053}));
    gaugesound_mixer_stop(&mixer, "actnone");  // not playing: nothing
    gaugesound_mixer_stop(&mixer, "actsink");
    // Six frames have been mixed, so the three-sample loop is back at its start and the one-shot
    // has two frames left: 1 + 50, 2 + 50, then 3 alone.
    EXPECT_EQ(mix(3), (std::vector<int>{51, 52, 3}));  // the stop leaves the one-shot and the other loop
    gaugesound_mixer_stop(&mixer, "actglide");
    EXPECT_FALSE(gaugesound_mixer_is_looping(&mixer, "actglide"));
    EXPECT_EQ(mix(2), (std::vector<int>{0, 0}));
    ASSERT_TRUE(play({5, 6}, "actglide", 1));  // a play after its stop starts it afresh
    EXPECT_EQ(mix(1), (std::vector<int>{5}));
}

TEST_F(GaugeSoundMixing, ClearSilencesAndReleasesEverything)
{
    ASSERT_TRUE(play({1, 2, 3}, "actglide", 1));
    ASSERT_TRUE(play({4, 5, 6}, "", 0));
    gaugesound_mixer_clear(&mixer);
    EXPECT_EQ(mixer.count, 0);
    EXPECT_EQ(mix(2), (std::vector<int>{0, 0}));
    // The mixer can be used again after a clear without another init, and the cleared loop no
    // longer blocks its identifier. TearDown then clears it a second time.
    EXPECT_TRUE(play({9}, "actglide", 1));
}

TEST_F(GaugeSoundMixing, SumsAreLimitedBelowFullScaleAsInTheAudioTrack)
{
    // The two clips add up to 15000, 60000, -60000 and 15000. The middle sums do not fit 16 bits,
    // so they must be added in a wider type before they are limited.
    ASSERT_TRUE(play({10000, 30000, -30000, 20000}, "", 0));
    ASSERT_TRUE(play({5000, 30000, -30000, -5000}, "", 0));
    const std::vector<int> out = mix(4);
    EXPECT_EQ(out[0], 15000) << "untouched below -1 dBFS";
    EXPECT_GT(out[1], AUDIO_LIMIT_THRESHOLD);
    EXPECT_LT(out[1], 32767);
    EXPECT_LT(out[2], -AUDIO_LIMIT_THRESHOLD);
    EXPECT_GT(out[2], -32767);
    // The same sum as in the first frame comes out lower, because the limiter keeps its reduced
    // gain for a while after a peak.
    EXPECT_LT(out[3], 15000) << "still turned down just after";
    // The limiter carries state from frame to frame, so this one starts at zero and takes the sums
    // in the same order. Otherwise the exact comparison would fail.
    AudioLimiter track{};  // the audio track's limiter, fed the same sums
    for (size_t i = 0; i < out.size(); ++i) {
        const int32_t sums[] = {15000, 60000, -60000, 15000};
        int16_t expected[2];
        audio_limit_stereo(&track, sums[i], sums[i], expected);
        EXPECT_EQ(out[i], expected[0]) << i;
    }
}

TEST_F(GaugeSoundMixing, StereoKeepsItsSides)
{
    ASSERT_TRUE(play({1, -1, 2, -2}, "", 0, 2));
    std::vector<int16_t> out(4);
    // Calls the mixer directly because the fixture's mix() expects both sides to be equal, and
    // here they differ in sign.
    gaugesound_mixer_mix(&mixer, out.data(), 2);
    EXPECT_EQ(out, (std::vector<int16_t>{1, -1, 2, -2}));
}

TEST_F(GaugeSoundMixing, RefusesWhatItCannotHold)
{
    GaugeSoundClip empty{};
    EXPECT_EQ(gaugesound_mixer_play(&mixer, &empty, "", 0), 0);
    // An identifier of exactly GAUGESOUND_MAX_ID characters is already too long, so the longest
    // one accepted is shorter than that.
    EXPECT_FALSE(play({1}, std::string(GAUGESOUND_MAX_ID, 'x').c_str(), 1));
    // Fills every voice. Nothing is mixed in between, so none of these two-frame one-shots can end
    // and free its place.
    for (int i = 0; i < GAUGESOUND_MAX_VOICES; ++i) ASSERT_TRUE(play({1, 1}, "", 0));
    EXPECT_FALSE(play({1, 1}, "", 0));
    // The refused play must leave the count as it was, with the voices already held still in
    // place.
    EXPECT_EQ(mixer.count, GAUGESOUND_MAX_VOICES);
}

}  // namespace
