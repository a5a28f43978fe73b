// The cockpit sounds the build generates: every file the gauges play, under
// the sound root by its gauge path, a valid 16-bit PCM WAV at the track's
// rate, and not silent.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// Every path the gauges pass to GaugePlaySound, spelt as they spell it.
const char* const gauge_paths[] = {
    "sound\\TOVRIX\\ZV4Signs.wav",    "sound\\TOVRIX\\ZV4Bus.wav",       "sound\\TOVRIX\\ZV4Click1.wav",
    "sound\\TOVRIX\\ZV4Click2.wav",   "sound\\TOVRIX\\ZV4Click3.wav",    "sound\\TOVRIX\\ZV4ClickR.wav",
    "sound\\TOVRIX\\ZV4Rtr.wav",      "sound\\TOVRIX\\ZV4GLIDE.wav",     "sound\\TOVRIX\\ZV4SINKRT.wav",
    "sound\\TOVRIX\\ZV4WPULLUP.wav",  "sound\\TOVRIX\\ZV4Terrain.wav",   "sound\\TOVRIX\\ZV4TPULLUP.wav",
    "sound\\TOVRIX\\ZV4MIN.wav",      "sound\\TOVRIX\\ZV4beep.wav",      "sound\\TOVRIX\\ZV4500.wav",
    "sound\\TOVRIX\\ZV4100.wav",      "sound\\TOVRIX\\ZV450.wav",        "sound\\TOVRIX\\ZV430.wav",
    "sound\\TOVRIX\\ZV410.wav",       "sound\\TOVRIX\\ZV4GearUpLck.wav", "sound\\TOVRIX\\ZV4GeardnLck.wav",
    "sound\\TOVRIX\\ZV4SpoilExt.wav", "sound\\TOVRIX\\Zv4SplExt.wav",    "sound\\TOVRIX\\ZV4Park.wav",
    "sound\\TOVRIX\\ZV4Parkrel.wav",  "sound\\TOVRIX\\ZV4STLL.wav",      "sound\\TOVRIX\\ZV4OVSPD.wav",
    "sound\\TOVRIX\\ZV4FIRETST.wav",  "sound\\TOVRIX\\ZV4FlapsUp.wav",   "sound\\TOVRIX\\ZV4SlatsE.wav",
    "sound\\TOVRIX\\ZV4Flaps5.wav",   "sound\\TOVRIX\\ZV4Flaps15.wav",   "sound\\TOVRIX\\ZV4Flaps28.wav",
    "sound\\TOVRIX\\ZV4Flaps35.wav",  "sound\\TOVRIX\\ZV4Flaps50.wav",
};

// The gauges write backslashes, which a POSIX path takes as ordinary characters, so they become
// slashes here. Letter case is kept: on a case-sensitive file system Zv4SplExt.wav must exist
// under just that spelling.
std::filesystem::path under_root(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return std::filesystem::path(TOVRIX_TEST_SOUND_ROOT) / path;
}

TEST(SoundFiles, EveryGaugeSoundIsAnAudible16BitWavAtTheTrackRate)
{
    for (const char* path : gauge_paths) {
        std::filesystem::path file = under_root(path);
        // libsndfile wants the format field to be zero when it opens a file for reading, so info
        // is cleared afresh for each file.
        SF_INFO info{};
        SNDFILE* in = sf_open(file.c_str(), SFM_READ, &info);
        // A file that cannot be opened ends the whole test before null reaches the calls below;
        // the EXPECT checks let the remaining files be looked at.
        ASSERT_NE(in, nullptr) << file << ": " << sf_strerror(nullptr);
        EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16) << file;
        EXPECT_EQ(info.channels, 1) << file;
        EXPECT_EQ(info.samplerate, 22050) << file;
        // sf_read_short counts single samples, not frames, hence the product with the channels. A
        // negative frame count would become a huge size in the cast, so it is taken as 0.
        std::vector<int16_t> samples(static_cast<size_t>(std::max<sf_count_t>(info.frames, 0)) *
                                     static_cast<size_t>(info.channels));
        EXPECT_EQ(sf_read_short(in, samples.data(), static_cast<sf_count_t>(samples.size())),
                  static_cast<sf_count_t>(samples.size()))
            << file;
        sf_close(in);

        // Levelled alike: a peak near full scale for short sounds, and loud
        // enough overall to be heard over a loop.
        double sum = 0;
        // An int, because the magnitude of -32768 does not fit in 16 bits.
        int peak = 0;
        for (int16_t s : samples) {
            // Summed in double, since just two squares of -32768 would overflow a 32-bit int.
            sum += double(s) * s;
            peak = std::max(peak, std::abs(int(s)));
        }
        double rms = samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
        // The integer division gives 1102, so a file needs at least 1103 frames to pass.
        EXPECT_GT(info.frames, 22050 / 20) << file << ": shorter than 50 ms";
        EXPECT_GT(peak, 3000) << file << ": peak " << peak;
        EXPECT_GT(rms, 1000) << file << ": RMS " << rms;
        // The limit works out at 29490.3, so 29490 is the highest peak that passes.
        EXPECT_LE(peak, 32767 * 0.9) << file << ": peak above -1 dBFS";
    }
}

TEST(SoundFiles, TheRootHoldsNoOtherSoundFile)
{
    // Comparing two sets catches both a file that no gauge plays and a path that has no file. Only
    // .wav files directly in the folder count.
    std::set<std::string> expected, found;
    for (const char* path : gauge_paths) expected.insert(under_root(path).filename().string());
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(TOVRIX_TEST_SOUND_ROOT) / "sound" / "TOVRIX"))
        if (entry.path().extension() == ".wav") found.insert(entry.path().filename().string());
    EXPECT_EQ(found, expected);
}

}  // namespace
