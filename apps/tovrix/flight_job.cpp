#include "apps/tovrix/flight_job.h"

#include <exception>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>

#include "apps/tovrix/aural_table.h"
#include "apps/tovrix/flight_record.h"
#include "apps/tovrix/mark_pictures.h"
#include "apps/tovrix/progress.h"
#include "apps/tovrix/timeline.h"
#include "audio/cockpit_track.h"
#include "display/snapshot.h"
#include "formats/output_file.h"
#include "sim/os.h"
#include "render/cairo_painter.h"

namespace tovrix::app {

namespace {

std::ofstream open_for_writing(const host::PendingOutput& file)
{
    // Binary mode keeps line ends as written on Windows too. The error names the target, the file
    // the user asked for.
    std::ofstream out(file.temporary(), std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error(file.target().string() + ": cannot be written");
    return out;
}

void finish_writing(std::ofstream& out, const host::PendingOutput& file)
{
    // Closing pushes out what is still buffered, so a full disk may show only here; a check before
    // the close would miss it.
    out.close();
    if (!out) throw std::runtime_error(file.target().string() + ": writing failed");
}

// A message about a temporary file, about the file it is to become.
std::string renamed(std::string message, const std::filesystem::path& temporary, const std::filesystem::path& target)
{
    const std::string from = temporary.string();
    // Replaces each occurrence, as a message may quote the path more than once.
    for (size_t at = message.find(from); at != std::string::npos; at = message.find(from, at + 1))
        message.replace(at, from.size(), target.string());
    return message;
}

// Runs `action`, an audio track's on a temporary file, naming the file it is
// to become in its errors.
template <class Action>
void naming_target(const std::filesystem::path& temporary, const std::filesystem::path& target, Action&& action)
{
    try {
        action();
    } catch (const audio::AudioError& e) {
        // Only audio errors are reworded; other exceptions pass through as they are.
        throw audio::AudioError(renamed(e.what(), temporary, target));
    }
}

// One level up from the program's folder: a program in /opt/t/bin finds /opt/t/share/tovrix.
std::filesystem::path share_dir() { return host::os::program_folder().parent_path() / "share" / "tovrix"; }

// The panel file's first window: the instruments, the part of the panel a
// flight changes.
host::PanelConfig first_window(host::PanelConfig config)
{
    // Only ever shrinks; a file without windows passes through unchanged.
    if (config.windows.size() > 1) config.windows.resize(1);
    return config;
}

std::filesystem::path art_dir(const FlightJob& job)
{
    return job.art_dir.empty() ? host::default_art_dir() : job.art_dir;
}

// Draws the panel's first window at each mark of the run into `dir`, once
// the mark's phase has settled (see picture_moments).
class MarkPictures {
public:
    MarkPictures(const FlightJob& job, const host::Scenario& scenario, std::filesystem::path dir)
        : m_config(first_window(host::load_panel_config(job.panel_file))),
          m_layout(m_config, job.module_dir),
          m_art(host::art_folder(art_dir(job)), host::face_folder(art_dir(job))),
          m_painter(m_art),
          m_clock(picture_moments(scenario)),
          m_dir(std::move(dir)),
          m_series(m_dir, std::filesystem::path(scenario.source).filename().string(), scenario.rate_hz)
    {
        std::error_code ec;
        std::filesystem::create_directories(m_dir, ec);
        if (ec) throw std::runtime_error(m_dir.string() + ": cannot be created: " + ec.message());
    }

    // At every checkpoint of the run: paints here and now the picture due
    // there, if any; the encoding goes to the workers.
    void checkpoint(const host::Checkpoint& at)
    {
        const std::optional<size_t> due = at.mark ? m_clock.at_mark() : m_clock.at_frame(at.frame);
        if (!due) return;
        const PictureMoment& moment = m_clock.moments()[*due];
        // A picture that cannot be made is named as if it stood alone.
        const std::filesystem::path file = m_dir / picture_file_name(*due + 1, *due + 1, moment.label);
        m_series.add(m_painter.draw(m_layout.draw(at.panel, m_art, false), 1.0, file), moment.label, moment.frame);
    }

    // Every picture and the index written; throws the first that could not
    // be (a picture that cannot be painted throws from checkpoint() at once).
    void finish() { m_series.finish(); }

    size_t count() const { return m_series.files(); }

private:
    host::PanelConfig m_config;
    host::PanelLayout m_layout;
    host::Art m_art;
    render::CairoPainter m_painter;
    PictureClock m_clock;
    std::filesystem::path m_dir;
    PictureSeries m_series;
};

}  // namespace

std::filesystem::path default_flight_file() { return share_dir() / "scenarios" / "default_flight.json"; }

std::filesystem::path default_panel_file() { return share_dir() / "panels" / "panel.cfg"; }

FlightSummary fly(const host::Scenario& scenario, const FlightJob& job, std::ostream& table)
{
    // Everything that can be refused is refused before an output is begun.
    host::require_sound_root(job.sound_root.empty() ? host::default_sound_root() : job.sound_root);
    std::error_code ec;
    std::filesystem::create_directories(job.out_dir, ec);
    if (ec) throw std::runtime_error(job.out_dir.string() + ": cannot be created: " + ec.message());
    host::os::FolderLock lock(job.out_dir);
    if (lock.outcome() == host::os::FolderLock::Outcome::busy)
        throw host::InputError(job.out_dir.string() +
                               ": another tovrix run is writing into this folder; wait for it or choose another --out");
    if (lock.outcome() != host::os::FolderLock::Outcome::held)
        throw std::runtime_error(job.out_dir.string() + ": cannot be locked");
    host::PendingOutput pictures_dir(job.out_dir / "pictures");
    std::optional<MarkPictures> pictures;
    if (!job.panel_file.empty()) pictures.emplace(job, scenario, pictures_dir.temporary());

    host::PendingOutput events_file(job.out_dir / "events.jsonl");
    std::ofstream events = open_for_writing(events_file);
    const int64_t frames = host::frame_count(scenario);
    host::PendingOutput track_file(job.out_dir / "cockpit.wav");
    std::optional<audio::CockpitTrack> track;
    naming_target(track_file.temporary(), track_file.target(), [&] {
        track.emplace(track_file.temporary(), scenario.rate_hz, frames);
    });
    FlightRecord record(*track, scenario.rate_hz);
    ProgressBar progress(
        "flying " + std::filesystem::path(scenario.source).filename().string(), frames, scenario.rate_hz, job.progress);

    host::RunOptions options{job.module_dir, &events, job.trace};
    options.sound_root = job.sound_root;
    options.listener = &record;
    // After every frame (mark null) and at every mark. A picture that cannot
    // be drawn ends the run there; the error comes out once the gauges are off.
    std::exception_ptr failed;
    options.checkpoint = [&](const host::Checkpoint& at) {
        if (!at.mark) {
            record.frame(at.frame, at.sim);
            progress.update(at.frame);
        }
        if (pictures) {
            try {
                pictures->checkpoint(at);
            } catch (...) {
                failed = std::current_exception();
                return true;
            }
        }
        return false;
    };
    host::run_scenario(scenario, options);
    if (failed) std::rethrow_exception(failed);
    if (pictures) pictures->finish();
    progress.done();
    finish_writing(events, events_file);
    naming_target(track_file.temporary(), track_file.target(), [&] { track->finish(frames); });

    host::PendingOutput timeline_file(job.out_dir / "timeline.svg");
    std::ofstream timeline = open_for_writing(timeline_file);
    write_timeline_svg(timeline,
                       record,
                       std::filesystem::path(scenario.source).filename().string() +
                           ": radio altitude, vertical speed and what the cockpit sounds");
    finish_writing(timeline, timeline_file);

    // The run succeeded: its outputs take the place of the last run's.
    events_file.commit();
    track_file.commit();
    timeline_file.commit();
    if (pictures) pictures_dir.commit();

    write_aural_table(table, record);

    std::set<std::string> unreadable;
    size_t refused = 0;
    for (const AuralEvent& e : record.events()) {
        if (e.heard == audio::Heard::refused)
            ++refused;
        else if (!e.problem.empty())
            unreadable.insert(e.file);
    }
    return {
        record.seconds(frames), record.events().size(), unreadable.size(), pictures ? pictures->count() : 0, refused};
}

SoundProblems fly_with_audio(const host::Scenario& scenario,
                             host::RunOptions options,
                             const std::filesystem::path& audio_file,
                             const std::filesystem::path& shown_as)
{
    // Checked before the track is created on the audio file.
    host::require_sound_root(options.sound_root.empty() ? host::default_sound_root() : options.sound_root);
    std::optional<audio::CockpitTrack> track;
    naming_target(
        audio_file, shown_as, [&] { track.emplace(audio_file, scenario.rate_hz, host::frame_count(scenario)); });
    // Counts what the track could not sound.
    struct Counting : host::EventListener {
        audio::CockpitTrack& track;
        SoundProblems problems{};
        explicit Counting(audio::CockpitTrack& t) : track(t) {}
        void sound(const host::SoundCall& call) override
        {
            // Every call goes to the track; only refusals are counted.
            audio::Heard heard = track.apply(call);
            if (heard == audio::Heard::refused) ++problems.refused;
        }
    } counting(*track);
    // Points at a local, which is fine because options is this function's own copy.
    options.listener = &counting;
    host::run_scenario(scenario, options);
    // The same frame count the track was created with.
    naming_target(audio_file, shown_as, [&] { track->finish(host::frame_count(scenario)); });
    return counting.problems;
}

}  // namespace tovrix::app
