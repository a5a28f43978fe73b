#include "report/flight_job.h"

#include <exception>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>

#include "report/aural_table.h"
#include "report/flight_record.h"
#include "report/mark_pictures.h"
#include "report/memory_room.h"
#include "report/progress.h"
#include "report/timeline.h"
#include "audio/cockpit_track.h"
#include "display/snapshot.h"
#include "formats/output_file.h"
#include "sim/os.h"
#include "render/cairo_painter.h"

namespace tovrix::app {

namespace {

std::ofstream open_for_writing(const host::PendingOutput& file)
{
    std::ofstream out(file.temporary(), std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error(file.target().string() + ": cannot be written");
    return out;
}

void finish_writing(std::ofstream& out, const host::PendingOutput& file)
{
    out.close();
    if (!out) throw std::runtime_error(file.target().string() + ": writing failed");
}

// A message about a temporary file, about the file it is to become.
std::string renamed(std::string message, const std::filesystem::path& temporary, const std::filesystem::path& target)
{
    const std::string from = temporary.string();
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
        throw audio::AudioError(renamed(e.what(), temporary, target));
    }
}

std::filesystem::path share_dir() { return host::os::program_folder().parent_path() / "share" / "tovrix"; }

// The panel file's first window: the instruments, the part of the panel a
// flight changes.
host::PanelConfig first_window(host::PanelConfig config)
{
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
          m_images(m_art),
          m_clock(picture_moments(scenario)),
          m_dir(std::move(dir)),
          m_title(std::filesystem::path(scenario.source).filename().string()),
          m_rate_hz(scenario.rate_hz)
    {
        m_layout.check_picture_size();
        std::error_code ec;
        std::filesystem::create_directories(m_dir, ec);
        if (ec) throw std::runtime_error(m_dir.string() + ": cannot be created: " + ec.message());
    }

    // At every checkpoint of the run: lays out here and now the picture due
    // there, if any; the painting and encoding go to the workers.
    void checkpoint(const host::Checkpoint& at)
    {
        const std::optional<size_t> due = at.mark ? m_clock.at_mark() : m_clock.at_frame(at.frame);
        if (!due) return;
        const PictureMoment& moment = m_clock.moments()[*due];
        // A picture taken while the flight has the panel's lights on is a
        // night picture: dimmed but for the bright elements and the lit
        // luminous ones.
        const bool lights = host::panel_lights_on(at.sim);
        host::DisplayList list =
            m_images.with_art([&](host::Art& art) { return m_layout.draw(at.panel, art, lights, lights); });
        series(list).add(std::move(list), moment.label, moment.frame);
    }

    // Every picture and the index written; throws the first that could not
    // be (from checkpoint() already, when met by then).
    void finish() { series({}).finish(); }

    size_t count() const { return m_series ? m_series->files() : 0; }

private:
    // The series, begun at the first picture: with as many workers as the
    // cores and the memory hold for pictures of its size.
    PictureSeries& series(const host::DisplayList& first)
    {
        if (!m_series) {
            const unsigned workers =
                workers_for(default_picture_workers(), memory_room(), picture_worker_need(first.width, first.height));
            m_series.emplace(m_dir, m_title, m_rate_hz, &m_images, workers);
        }
        return *m_series;
    }

    host::PanelConfig m_config;
    host::PanelLayout m_layout;
    host::Art m_art;  // the layout's and the painters', through m_images
    render::PreparedImages m_images;
    PictureClock m_clock;
    std::filesystem::path m_dir;
    std::string m_title;
    double m_rate_hz;
    std::optional<PictureSeries> m_series;  // last: its workers are done before the rest goes
};

}  // namespace

std::filesystem::path default_flight_file() { return share_dir() / "scenarios" / "default_flight.json"; }

std::filesystem::path default_panel_file() { return share_dir() / "panels" / "panel.cfg"; }

FlightSummary fly(const host::Scenario& scenario, const FlightJob& job, std::ostream& out)
{
    const bool folder = !job.out_dir.empty();
    const bool events_out = job.events_file == "-";
    const std::filesystem::path events_path = !job.events_file.empty()
                                                  ? std::filesystem::path(events_out ? "" : job.events_file)
                                              : folder ? job.out_dir / "events.jsonl"
                                                       : std::filesystem::path();
    const std::filesystem::path audio_path = !job.audio_file.empty() ? job.audio_file
                                             : folder                ? job.out_dir / "cockpit.wav"
                                                                     : std::filesystem::path();
    const bool table = job.table && !events_out;
    // What sounds when: for the table, the track and the timeline.
    const bool hear = table || !audio_path.empty() || folder;

    // Everything that can be refused is refused before an output is begun.
    if (!audio_path.empty())
        host::require_sound_root(job.sound_root.empty() ? host::default_sound_root() : job.sound_root);
    std::optional<host::os::FolderLock> lock;
    std::optional<host::PendingOutput> pictures_dir;
    std::optional<MarkPictures> pictures;
    if (folder) {
        std::error_code ec;
        std::filesystem::create_directories(job.out_dir, ec);
        if (ec) throw std::runtime_error(job.out_dir.string() + ": cannot be created: " + ec.message());
        lock.emplace(job.out_dir);
        if (lock->outcome() == host::os::FolderLock::Outcome::busy)
            throw host::InputError(job.out_dir.string() +
                                   ": another tovrix run is writing into this folder; wait for it or choose another "
                                   "--out");
        if (lock->outcome() != host::os::FolderLock::Outcome::held)
            throw std::runtime_error(job.out_dir.string() + ": cannot be locked");
        pictures_dir.emplace(job.out_dir / "pictures");
        if (!job.panel_file.empty()) pictures.emplace(job, scenario, pictures_dir->temporary());
    }

    std::optional<host::PendingOutput> events_file;
    std::ofstream events;
    if (!events_path.empty()) {
        events_file.emplace(events_path);
        events = open_for_writing(*events_file);
    }
    const int64_t frames = host::frame_count(scenario);
    std::optional<host::PendingOutput> track_file;
    if (!audio_path.empty()) track_file.emplace(audio_path);
    std::optional<audio::CockpitTrack> track;
    // Without a track file, the track only follows what sounds when.
    const std::filesystem::path track_temporary = track_file ? track_file->temporary() : std::filesystem::path();
    const std::filesystem::path track_target = track_file ? track_file->target() : std::filesystem::path();
    naming_target(track_temporary, track_target, [&] { track.emplace(track_temporary, scenario.rate_hz, frames); });
    FlightRecord record(*track, scenario.rate_hz, vertical_speed_source(scenario));
    ProgressBar progress(
        "flying " + std::filesystem::path(scenario.source).filename().string(), frames, scenario.rate_hz, job.progress);

    host::RunOptions options{job.module_dir, events_file ? &events : events_out ? &out : nullptr, job.trace};
    options.sound_root = job.sound_root;
    options.extra_modules = job.extra_modules;
    if (hear) options.listener = &record;
    // After every frame (mark null) and at every mark. A picture that cannot
    // be drawn ends the run there; the error comes out once the gauges are off.
    std::exception_ptr failed;
    if (hear || pictures || job.progress)
        options.checkpoint = [&](const host::Checkpoint& at) {
            if (!at.mark) {
                if (hear) record.frame(at.frame, at.sim);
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
    host::RunReport inputs = host::run_scenario(scenario, options);
    if (failed) std::rethrow_exception(failed);
    if (pictures) pictures->finish();
    progress.done();
    if (events_out) {
        out.flush();
        if (!out) throw std::runtime_error("writing the event log to standard output failed");
    }
    if (events_file) finish_writing(events, *events_file);
    naming_target(track_temporary, track_target, [&] { track->finish(frames); });

    std::optional<host::PendingOutput> timeline_file;
    if (folder) {
        timeline_file.emplace(job.out_dir / "timeline.svg");
        std::ofstream timeline = open_for_writing(*timeline_file);
        write_timeline_svg(timeline,
                           record,
                           std::filesystem::path(scenario.source).filename().string() +
                               ": radio altitude, vertical speed and what the cockpit sounds");
        finish_writing(timeline, *timeline_file);
    }

    // The run succeeded: its outputs take the place of the last run's.
    FlightSummary summary{record.seconds(frames), record.events().size(), 0, 0, 0, {}, std::move(inputs)};
    for (host::PendingOutput* file : {events_file ? &*events_file : nullptr,
                                      track_file ? &*track_file : nullptr,
                                      timeline_file ? &*timeline_file : nullptr}) {
        if (!file) continue;
        file->commit();
        summary.written.push_back(file->target());
    }
    if (pictures) {
        pictures_dir->commit();
        summary.pictures = pictures->count();
    }

    if (table) {
        write_aural_table(out, record);
        out.flush();
        if (!out) throw std::runtime_error("writing the table of aural events failed");
    }

    std::set<std::string> unreadable;
    for (const AuralEvent& e : record.events()) {
        if (e.heard == audio::Heard::refused)
            ++summary.refused;
        else if (!e.problem.empty())
            unreadable.insert(e.file);
    }
    summary.unreadable = unreadable.size();
    return summary;
}

}  // namespace tovrix::app
