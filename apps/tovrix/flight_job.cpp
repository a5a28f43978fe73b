#include "apps/tovrix/flight_job.h"

#include <cctype>
#include <cstdio>
#include <exception>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>

#include "apps/tovrix/aural_table.h"
#include "apps/tovrix/flight_record.h"
#include "apps/tovrix/progress.h"
#include "apps/tovrix/timeline.h"
#include "audio/cockpit_track.h"
#include "sim/os.h"
#include "display/snapshot.h"
#include "render/cairo_painter.h"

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

std::filesystem::path share_dir() { return host::os::program_folder().parent_path() / "share" / "tovrix"; }

// "03-final: sinking fast" -> "03-final-sinking-fast"
std::string picture_name(size_t number, const std::string& label)
{
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "%02zu-", number);
    std::string name = prefix;
    for (char c : label) {
        bool keep = std::isalnum(static_cast<unsigned char>(c));
        if (keep)
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (name.back() != '-')
            name += '-';
        if (name.size() > 60) break;
    }
    while (name.back() == '-') name.pop_back();
    return name + ".png";
}

// The panel file's first window: the instruments, the part of the panel a
// flight changes.
host::PanelConfig first_window(host::PanelConfig config)
{
    if (config.windows.size() > 1) config.windows.resize(1);
    return config;
}

// Draws the panel's first window at each mark of the run.
class MarkPictures {
public:
    explicit MarkPictures(const FlightJob& job)
        : m_config(first_window(host::load_panel_config(job.panel_file))),
          m_layout(m_config, job.module_dir),
          m_art(host::art_folder(job.art_dir.empty() ? host::default_art_dir() : job.art_dir)),
          m_painter(m_art),
          m_dir(job.out_dir / "pictures")
    {
        std::error_code ec;
        std::filesystem::create_directories(m_dir, ec);
        if (ec) throw std::runtime_error(m_dir.string() + ": cannot be created: " + ec.message());
    }

    void draw(const host::Panel& panel, const std::string& label)
    {
        m_painter.write_png(m_layout.draw(panel, m_art, false), 1.0, m_dir / picture_name(++m_count, label));
    }

    size_t count() const { return m_count; }

private:
    host::PanelConfig m_config;
    host::PanelLayout m_layout;
    host::Art m_art;
    render::CairoPainter m_painter;
    std::filesystem::path m_dir;
    size_t m_count = 0;
};

}  // namespace

std::filesystem::path default_flight_file() { return share_dir() / "scenarios" / "default_flight.json"; }

std::filesystem::path default_panel_file() { return share_dir() / "panels" / "panel.cfg"; }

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
    std::optional<MarkPictures> pictures;
    if (!job.panel_file.empty()) pictures.emplace(job);
    // After every frame (mark null) and at every mark. A picture that cannot
    // be drawn ends the run there; the error comes out once the gauges are off.
    std::exception_ptr failed;
    options.checkpoint = [&](const host::Checkpoint& at) {
        if (!at.mark) {
            record.frame(at.frame, at.sim);
            progress.update(at.frame);
        } else if (pictures) {
            try {
                pictures->draw(at.panel, *at.mark);
            } catch (...) {
                failed = std::current_exception();
                return true;
            }
        }
        return false;
    };
    host::run_scenario(scenario, options);
    if (failed) std::rethrow_exception(failed);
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
    return {record.seconds(frames), record.events().size(), unreadable.size(), pictures ? pictures->count() : 0};
}

void fly_with_audio(const host::Scenario& scenario, host::RunOptions options, const std::filesystem::path& audio_file)
{
    audio::CockpitTrack track(audio_file, scenario.rate_hz);
    options.listener = &track;
    host::run_scenario(scenario, options);
    track.finish(host::frame_count(scenario));
}

}  // namespace tovrix::app
