#include "apps/tovrix/flight_job.h"

#include <fstream>
#include <set>
#include <stdexcept>

#include "apps/tovrix/aural_table.h"
#include "apps/tovrix/flight_record.h"
#include "apps/tovrix/progress.h"
#include "apps/tovrix/timeline.h"
#include "audio/cockpit_track.h"

namespace tovrix::app {

namespace {

std::ofstream open_for_writing(const std::filesystem::path& file)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error(file.string() + ": cannot be written");
    return out;
}

void finish_writing(std::ofstream& out, const std::filesystem::path& file)
{
    out.flush();
    if (!out) throw std::runtime_error(file.string() + ": writing failed");
}

}  // namespace

std::filesystem::path default_flight_file()
{
    std::error_code ec;
    auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return program.parent_path().parent_path() / "share" / "tovrix" / "scenarios" / "default_flight.json";
}

FlightSummary fly(const host::Scenario& scenario, const FlightJob& job, std::ostream& table)
{
    std::error_code ec;
    std::filesystem::create_directories(job.out_dir, ec);
    if (ec) throw std::runtime_error(job.out_dir.string() + ": cannot be created: " + ec.message());

    const auto events_file = job.out_dir / "events.jsonl";
    std::ofstream events = open_for_writing(events_file);
    const int64_t frames = host::frame_count(scenario);
    audio::CockpitTrack track(job.out_dir / "cockpit.wav", scenario.rate_hz);
    FlightRecord record(track, scenario.rate_hz, frames);
    ProgressBar progress("flying " + std::filesystem::path(scenario.source).filename().string(), frames, scenario.rate_hz, job.progress);

    host::RunOptions options{job.module_dir, &events, job.trace};
    options.sound_root = job.sound_root;
    options.listener = &record;
    // After every frame (mark null) and at every mark.
    // Panel pictures at the marks will be drawn here by the renderer (one
    // mark-NNN.png per mark, the panel as it stands when the mark is logged).
    options.checkpoint = [&](const host::Checkpoint& at) {
        if (!at.mark) {
            record.frame(at.frame, at.sim);
            progress.update(at.frame);
        }
        return false;
    };
    host::run_scenario(scenario, options);
    progress.done();
    finish_writing(events, events_file);
    track.finish(frames);

    const auto timeline_file = job.out_dir / "timeline.svg";
    std::ofstream timeline = open_for_writing(timeline_file);
    write_timeline_svg(timeline, record, std::filesystem::path(scenario.source).filename().string() + ": radio altitude, vertical speed and what the cockpit sounds");
    finish_writing(timeline, timeline_file);

    write_aural_table(table, record);

    std::set<std::string> unreadable;
    for (const AuralEvent& e : record.events())
        if (e.heard != audio::Heard::refused && !e.problem.empty()) unreadable.insert(e.file);
    return {record.seconds(frames), record.events().size(), unreadable.size()};
}

void fly_with_audio(const host::Scenario& scenario, host::RunOptions options, const std::filesystem::path& audio_file)
{
    audio::CockpitTrack track(audio_file, scenario.rate_hz);
    options.listener = &track;
    host::run_scenario(scenario, options);
    track.finish(host::frame_count(scenario));
}

}  // namespace tovrix::app
