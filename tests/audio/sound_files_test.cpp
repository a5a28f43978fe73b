// The cockpit sounds the build generates: every file the gauges play, under
// the sound root by its gauge path, a valid 16-bit PCM WAV at the track's
// rate, at the RMS level of its kind.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// The kinds of sound and their RMS levels, dBFS (docs/sounds.md).
struct Kind {
    // Used only to word the failure message.
    const char* name;
    double rms_dbfs;
};
constexpr Kind voice{"voice", -18}, warning{"warning", -18}, tone{"tone", -24}, mechanical{"mechanical", -30};

// Every path the gauges pass to GaugePlaySound, spelt as they spell it, and
// its kind.
struct Sound {
    const char* path;
    // A reference, so the Kind must outlive the table. The four constants above have static
    // storage and do.
    const Kind& kind;
};
// A file added to or dropped from the sound directory needs the same change here, since the last
// test compares the two sets of names. Upper and lower case count: one name begins with Zv4, not
// ZV4.
const Sound sounds[] = {
    {"sound\\TOVRIX\\ZV4MIN.wav", voice},
    {"sound\\TOVRIX\\ZV4500.wav", voice},
    {"sound\\TOVRIX\\ZV4100.wav", voice},
    {"sound\\TOVRIX\\ZV450.wav", voice},
    {"sound\\TOVRIX\\ZV430.wav", voice},
    {"sound\\TOVRIX\\ZV410.wav", voice},
    {"sound\\TOVRIX\\ZV4GLIDE.wav", voice},
    {"sound\\TOVRIX\\ZV4SINKRT.wav", voice},
    {"sound\\TOVRIX\\ZV4WPULLUP.wav", voice},
    {"sound\\TOVRIX\\ZV4Terrain.wav", voice},
    {"sound\\TOVRIX\\ZV4TPULLUP.wav", voice},
    {"sound\\TOVRIX\\ZV4FlapsUp.wav", voice},
    {"sound\\TOVRIX\\ZV4SlatsE.wav", voice},
    {"sound\\TOVRIX\\ZV4Flaps5.wav", voice},
    {"sound\\TOVRIX\\ZV4Flaps15.wav", voice},
    {"sound\\TOVRIX\\ZV4Flaps28.wav", voice},
    {"sound\\TOVRIX\\ZV4Flaps35.wav", voice},
    {"sound\\TOVRIX\\ZV4Flaps50.wav", voice},
    {"sound\\TOVRIX\\ZV4STLL.wav", warning},
    {"sound\\TOVRIX\\ZV4OVSPD.wav", warning},
    {"sound\\TOVRIX\\ZV4FIRETST.wav", warning},
    {"sound\\TOVRIX\\ZV4beep.wav", tone},
    {"sound\\TOVRIX\\ZV4Signs.wav", tone},
    {"sound\\TOVRIX\\ZV4Bus.wav", mechanical},
    {"sound\\TOVRIX\\ZV4Click1.wav", mechanical},
    {"sound\\TOVRIX\\ZV4Click2.wav", mechanical},
    {"sound\\TOVRIX\\ZV4Click3.wav", mechanical},
    {"sound\\TOVRIX\\ZV4ClickR.wav", mechanical},
    {"sound\\TOVRIX\\ZV4Rtr.wav", mechanical},
    {"sound\\TOVRIX\\ZV4GearUpLck.wav", mechanical},
    {"sound\\TOVRIX\\ZV4GeardnLck.wav", mechanical},
    {"sound\\TOVRIX\\ZV4SpoilExt.wav", mechanical},
    {"sound\\TOVRIX\\Zv4SplExt.wav", mechanical},
    {"sound\\TOVRIX\\ZV4Park.wav", mechanical},
    {"sound\\TOVRIX\\ZV4Parkrel.wav", mechanical},
};

// Takes a copy to change in place. Outside Windows a backslash is an ordinary character of a file
// name, so sound\TOVRIX\ZV4beep.wav has to become sound/TOVRIX/ZV4beep.wav before it can be found
// under the root.
std::filesystem::path under_root(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return std::filesystem::path(TOVRIX_TEST_SOUND_ROOT) / path;
}

TEST(SoundFiles, EveryGaugeSoundIsA16BitWavAtTheTrackRateAndItsKindsLevel)
{
    for (const Sound& sound : sounds) {
        std::filesystem::path file = under_root(sound.path);
        SF_INFO info{};
        SNDFILE* in = sf_open(file.c_str(), SFM_READ, &info);
        // A file that does not open ends the test here, before the null handle is used. The other
        // checks let the loop go on to the remaining files.
        ASSERT_NE(in, nullptr) << file << ": " << sf_strerror(nullptr);
        EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16) << file;
        EXPECT_EQ(info.channels, 1) << file;
        EXPECT_EQ(info.samplerate, 22050) << file;
        // A negative frame count is raised to 0 first, since cast to size_t it would ask for an
        // enormous buffer. Multiplying by the channels keeps the buffer large enough for a file
        // that has just failed the mono check.
        std::vector<int16_t> samples(static_cast<size_t>(std::max<sf_count_t>(info.frames, 0)) *
                                     static_cast<size_t>(info.channels));
        // sf_read_short counts single samples, not frames, which is why the whole buffer size is
        // passed and expected back.
        EXPECT_EQ(sf_read_short(in, samples.data(), static_cast<sf_count_t>(samples.size())),
                  static_cast<sf_count_t>(samples.size()))
            << file;
        sf_close(in);

        // At its kind's loudness, the voice and warnings above the tones
        // and those above the clicks, and no peak above -1 dBFS.
        double sum = 0;
        int peak = 0;
        for (int16_t s : samples) {
            // Summed as double: two full-scale squares of 32768 already make 2^31, more than a
            // 32-bit int holds.
            sum += double(s) * s;
            // Held as int because -32768 has the magnitude 32768, which does not fit in int16_t.
            peak = std::max(peak, std::abs(int(s)));
        }
        double rms = samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
        // The floor of 1e-9 keeps the logarithm finite for silence, which comes out near -270 dBFS
        // and fails the level check. An RMS of about 4125 gives -18 dBFS.
        double rms_dbfs = 20 * std::log10(std::max(rms, 1e-9) / 32768);
        EXPECT_GT(info.frames, 22050 / 20) << file << ": shorter than 50 ms";
        // With 1.5 dB either way the bands stay apart: -19.5 to -16.5, -25.5 to -22.5 and -31.5 to
        // -28.5. A sound at another level's loudness therefore fails.
        EXPECT_NEAR(rms_dbfs, sound.kind.rms_dbfs, 1.5) << file << ": RMS of a " << sound.kind.name << " sound";
        EXPECT_LE(peak, 32767 * 0.9) << file << ": peak above -1 dBFS";
    }
}

TEST(SoundFiles, TheRootHoldsNoOtherSoundFile)
{
    // Sets, because a directory is listed in no fixed order. Comparing them finds a missing file
    // as well as an extra one.
    std::set<std::string> expected, found;
    for (const Sound& sound : sounds) expected.insert(under_root(sound.path).filename().string());
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(TOVRIX_TEST_SOUND_ROOT) / "sound" / "TOVRIX"))
        if (entry.path().extension() == ".wav") found.insert(entry.path().filename().string());
    EXPECT_EQ(found, expected);
}

}  // namespace
