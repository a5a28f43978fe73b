// An hour of flight at 18 frames a second through both gauge modules, with
// the cockpit's audio track mixed as it goes, without and with its event log
// written; the floor beside it, the same number of bytes written to the same
// folder in 64 KiB blocks; and the mix alone, fed the warning computer's
// calling pattern for an hour.
//
//   build/bin/flight_benchmark [--benchmark_filter=...]
//
// Run on one core (taskset -c 0) of a Release build; docs/figures.md keeps
// the figures.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "audio/cockpit_track.h"
#include "sim/os.h"
#include "sim/runner.h"
#include "sim/scenario.h"

namespace {

namespace host = tovrix::host;

constexpr double rate_hz = 18;
constexpr int64_t one_hour = 3600 * 18;

std::filesystem::path temp_file(const char* name, const char* extension)
{
    return std::filesystem::temp_directory_path() / (std::string(name) + "." + std::to_string(getpid()) + extension);
}

std::filesystem::path track_file(const char* name) { return temp_file(name, ".wav"); }

// The default flight flown again and again until an hour is full.
host::Scenario one_hour_of_circuits()
{
    host::Scenario circuit = host::load_scenario(host::os::program_folder().parent_path() / "share" / "tovrix" /
                                                 "scenarios" / "default_flight.json");
    host::Scenario hour = circuit;
    hour.steps.clear();
    int64_t frames = 0;
    while (frames < one_hour)
        for (host::Step step : circuit.steps) {
            int64_t* n = nullptr;
            if (auto* s = std::get_if<host::FramesStep>(&step)) n = &s->frames;
            if (auto* s = std::get_if<host::RampStep>(&step)) n = &s->frames;
            if (n) {
                if (frames == one_hour) break;
                *n = std::min(*n, one_hour - frames);
                frames += *n;
            }
            hour.steps.push_back(step);
        }
    return hour;
}

void OneHourFlightWithAudio(benchmark::State& state)
{
    const host::Scenario hour = one_hour_of_circuits();
    const auto file = track_file("flight_benchmark");
    int64_t sounds = 0;
    for (auto _ : state) {
        tovrix::audio::CockpitTrack track(file, hour.rate_hz);
        host::RunOptions options{host::default_module_dir(), nullptr, false};
        options.listener = &track;
        host::run_scenario(hour, options);
        track.finish(host::frame_count(hour));
        sounds = track.mixer().samples_written();
    }
    std::filesystem::remove(file);
    state.counters["frames"] = static_cast<double>(host::frame_count(hour));
    state.counters["track_samples"] = static_cast<double>(sounds);
}
BENCHMARK(OneHourFlightWithAudio)->Unit(benchmark::kMillisecond)->Iterations(3);

// The hour as `tovrix run --events FILE --audio FILE.wav` flies it; the bytes
// of both files are kept for the floor below.
uintmax_t hour_bytes = 0;

void OneHourFlightWithEventLogAndAudio(benchmark::State& state)
{
    const host::Scenario hour = one_hour_of_circuits();
    const auto track_path = track_file("flight_log_benchmark"), log_path = temp_file("flight_log_benchmark", ".jsonl");
    for (auto _ : state) {
        std::ofstream events(log_path, std::ios::binary | std::ios::trunc);
        tovrix::audio::CockpitTrack track(track_path, hour.rate_hz);
        host::RunOptions options{host::default_module_dir(), &events, false};
        options.listener = &track;
        host::run_scenario(hour, options);
        track.finish(host::frame_count(hour));
        events.close();
    }
    hour_bytes = std::filesystem::file_size(track_path) + std::filesystem::file_size(log_path);
    std::filesystem::remove(track_path);
    std::filesystem::remove(log_path);
    state.counters["bytes"] = static_cast<double>(hour_bytes);
}
BENCHMARK(OneHourFlightWithEventLogAndAudio)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor of the hour above: as many bytes written to a file in the same
// folder in 64 KiB blocks (dd bs=64K).
void WriteTheHoursBytesIn64KiBBlocks(benchmark::State& state)
{
    if (hour_bytes == 0) {
        state.SkipWithError("run with OneHourFlightWithEventLogAndAudio first");
        return;
    }
    const auto path = temp_file("write_benchmark", ".bin");
    const std::vector<char> block(64 * 1024, 'x');
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        for (uintmax_t left = hour_bytes; left > 0;) {
            size_t n = static_cast<size_t>(std::min<uintmax_t>(left, block.size()));
            if (std::fwrite(block.data(), 1, n, file) != n) break;
            left -= n;
        }
        std::fclose(file);
    }
    std::filesystem::remove(path);
    state.counters["bytes"] = static_cast<double>(hour_bytes);
}
BENCHMARK(WriteTheHoursBytesIn64KiBBlocks)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the warning computer asks of the mix every frame: five looping modes
// and three warnings requested or stopped, and now and then a callout.
void OneHourOfWarningComputerCallsMixed(benchmark::State& state)
{
    const std::string root = host::default_sound_root().string();
    const std::string sink = root + "/sound/TOVRIX/ZV4SINKRT.wav", stall = root + "/sound/TOVRIX/ZV4STLL.wav",
                      callout = root + "/sound/TOVRIX/ZV4500.wav";
    const auto file = track_file("mix_benchmark");
    using Call = host::SoundCall;
    for (auto _ : state) {
        tovrix::audio::CockpitTrack track(file, rate_hz);
        for (int64_t frame = 1; frame <= one_hour; ++frame) {
            bool sinking = frame % 1800 < 300, stalling = frame % 5400 < 90;
            track.apply(sinking
                            ? Call{Call::Kind::play, frame, "sound\\TOVRIX\\ZV4SINKRT.wav", sink.c_str(), "actsink", 1}
                            : Call{Call::Kind::stop, frame, "", nullptr, "actsink"});
            for (const char* id : {"actglide", "actpull1", "actter1", "actpull2", "ovspdtest", "firetest"})
                track.apply({Call::Kind::stop, frame, "", nullptr, id});
            track.apply(stalling
                            ? Call{Call::Kind::play, frame, "sound\\TOVRIX\\ZV4STLL.wav", stall.c_str(), "stalltest", 1}
                            : Call{Call::Kind::stop, frame, "", nullptr, "stalltest"});
            if (frame % 90 == 0)
                track.apply({Call::Kind::play, frame, "sound\\TOVRIX\\ZV4500.wav", callout.c_str(), "", 0});
        }
        track.finish(one_hour);
    }
    std::filesystem::remove(file);
    state.counters["frames"] = static_cast<double>(one_hour);
}
BENCHMARK(OneHourOfWarningComputerCallsMixed)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
