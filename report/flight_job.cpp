#include "report/flight_job.h"

#include <exception>
#include <map>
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
#include "display/picture_moment.h"
#include "display/snapshot.h"
#include "formats/folder_lock.h"
#include "formats/output_file.h"
#include "sim/os.h"
#include "render/cairo_painter.h"

namespace tovrix::app {

namespace {

// Runs `action`, an audio track's on a pending file (if any), naming the
// file it is to become in its errors.
template <class Action>
void naming_target(const host::PendingOutput* file, Action&& action)
{
    try {
        action();
    } catch (const audio::AudioError& e) {
        throw audio::AudioError(file ? file->about_target(e.what()) : e.what());
    }
}

// Runs `action`, the pictures' work in the pending folder, naming the
// folder they are to go to in its errors.
template <class Action>
void naming_pictures(const host::PendingOutput& folder, Action&& action)
{
    try {
        action();
    } catch (const render::RenderError& e) {
        throw render::RenderError(folder.about_target(e.what()));
    }
}

// The outputs of the job, for the check that none overlaps another.
std::vector<host::NamedOutput> outputs(const FlightJob& job,
                                       const std::filesystem::path& events,
                                       const std::filesystem::path& audio)
{
    std::vector<host::NamedOutput> all;
    const bool folder = !job.out_dir.empty();
    auto name = [&](const std::string& option, const std::filesystem::path& path, bool given) {
        return given ? option + " " + path.string() : path.string() + " (--out)";
    };
    if (!events.empty()) all.push_back({name("--events", events, !job.events_file.empty()), events});
    if (!audio.empty()) all.push_back({name("--audio", audio, !job.audio_file.empty()), audio});
    if (folder) {
        all.push_back({job.out_dir.string() + " (--out)", job.out_dir, true});
        all.push_back({name("", job.out_dir / "timeline.svg", false), job.out_dir / "timeline.svg"});
        if (!job.panel_file.empty())
            all.push_back({name("", job.out_dir / "pictures", false), job.out_dir / "pictures"});
    }
    return all;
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

// Draws the panel's first window at each mark of the run into `dir`, at the
// mark's picture moment (see PictureClock).
class MarkPictures {
public:
    MarkPictures(const FlightJob& job, const host::Scenario& scenario, std::filesystem::path dir)
        : m_config(first_window(host::load_panel_config(job.panel_file))),
          m_layout(m_config, job.module_dir),
          m_art(host::art_folder(art_dir(job)), host::face_folder(art_dir(job))),
          m_images(m_art),
          m_clock(scenario),
          m_dir(std::move(dir)),
          m_title(std::filesystem::path(scenario.source).filename().string()),
          m_rate_hz(scenario.rate_hz)
    {
        m_layout.check_picture_size();
        std::error_code ec;
        std::filesystem::create_directories(m_dir, ec);
        if (ec) throw std::runtime_error(m_dir.string() + ": cannot be created: " + ec.message());
    }

    // At every checkpoint of the run: lays out here and now the pictures due
    // there, if any; the painting and encoding go to the workers. A picture
    // due before those of earlier marks (a moment stated beyond its phase)
    // waits for them, so that the series takes them in mark order.
    void checkpoint(const host::Checkpoint& at)
    {
        const std::vector<size_t> due = m_clock.due(at);
        if (due.empty()) return;
        // A picture taken while the flight has the panel's lights on is a
        // night picture: dimmed but for the bright elements and the lit
        // luminous ones.
        const bool lights = host::panel_lights_on(at.sim);
        const host::DisplayList list = m_images.with_art([&](host::Art& art) {
            return m_layout.draw(
                at.panel, art, lights, lights, host::PanelLayout::Titles::none, double(at.frame) / m_rate_hz);
        });
        for (size_t mark : due) m_waiting.emplace(mark, Taken{list, at.frame});
        for (auto next = m_waiting.begin(); next != m_waiting.end() && next->first == m_added;
             next = m_waiting.erase(next), ++m_added)
            series(next->second.list)
                .add(std::move(next->second.list), m_clock.moments()[m_added].label, next->second.frame);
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
    host::PictureClock m_clock;
    struct Taken {
        host::DisplayList list;
        int64_t frame;  // pictured after
    };
    std::map<size_t, Taken> m_waiting;  // by mark: laid out, not yet in the series
    size_t m_added = 0;                 // marks in the series so far
    std::filesystem::path m_dir;
    std::string m_title;
    double m_rate_hz;
    std::optional<PictureSeries> m_series;  // last: its workers are done before the rest goes
};

// Where the job's outputs go: the files it names, else the folder's, and
// what of the flight is heard.
struct OutputPaths {
    bool folder;      // the report's folder
    bool events_out;  // the event log onto the output stream
    std::filesystem::path events;
    std::filesystem::path audio;
    bool table;  // the table of aural events onto the output stream
    bool hear;   // what sounds when: for the table, the track and the timeline
};

OutputPaths output_paths(const FlightJob& job)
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
    const bool hear = table || !audio_path.empty() || folder;
    return {folder, events_out, events_path, audio_path, table, hear};
}

// Everything that can be refused is refused before an output is begun.
void refuse_bad_outputs(const FlightJob& job, const OutputPaths& paths)
{
    if (std::string overlap = host::overlapping_outputs(outputs(job, paths.events, paths.audio)); !overlap.empty())
        throw host::InputError(overlap);
    if (!paths.audio.empty())
        host::require_sound_root(job.sound_root.empty() ? host::default_sound_root() : job.sound_root);
}

// A flight's outputs while it is flown, each under a temporary name until
// the run has succeeded (declared in the order they are begun: the last
// begun goes first).
struct FlightOutputs {
    std::optional<host::FolderLock> lock;
    std::optional<host::PendingOutput> pictures_dir;
    std::optional<MarkPictures> pictures;
    std::optional<host::PendingOutput> events_file;
    std::optional<host::OutputStream> events;
    int64_t frames = 0;
    std::optional<host::PendingOutput> track_file;
    std::optional<audio::CockpitTrack> track;
    std::optional<FlightRecord> record;
    std::optional<ProgressBar> progress;
    std::exception_ptr failed;  // the picture that could not be drawn, which ended the run
    std::optional<host::PendingOutput> timeline_file;

    // Without a track file, the track only follows what sounds when.
    const host::PendingOutput* track_output() const { return track_file ? &*track_file : nullptr; }
};

// The report's folder created and locked against other runs, and the
// pictures of the marks begun in it where the job lays out a panel.
void take_folder(const host::Scenario& scenario, const FlightJob& job, FlightOutputs& o)
{
    std::error_code ec;
    std::filesystem::create_directories(job.out_dir, ec);
    if (ec) throw std::runtime_error(job.out_dir.string() + ": cannot be created: " + ec.message());
    o.lock.emplace(job.out_dir);
    if (o.lock->outcome() == host::FolderLock::Outcome::busy)
        throw host::InputError(job.out_dir.string() +
                               ": another tovrix run is writing into this folder; wait for it or choose another "
                               "--out");
    if (o.lock->outcome() != host::FolderLock::Outcome::held)
        throw std::runtime_error(job.out_dir.string() + ": cannot be locked");
    if (!job.panel_file.empty()) {
        o.pictures_dir.emplace(job.out_dir / "pictures", host::OutputForm::folder);
        o.pictures.emplace(job, scenario, o.pictures_dir->temporary());
    }
}

// The event log and the audio track begun, with the record of what sounds
// when and the progress bar.
void begin_outputs(const host::Scenario& scenario, const FlightJob& job, const OutputPaths& paths, FlightOutputs& o)
{
    if (!paths.events.empty()) {
        o.events_file.emplace(paths.events);
        o.events.emplace(*o.events_file);
    }
    o.frames = host::frame_count(scenario);
    if (!paths.audio.empty()) o.track_file.emplace(paths.audio, host::OutputForm::seekable_file);
    naming_target(o.track_output(), [&] {
        o.track.emplace(o.track_file ? o.track_file->temporary() : std::filesystem::path(), scenario.rate_hz, o.frames);
    });
    o.record.emplace(*o.track, scenario.rate_hz, vertical_speed_source(scenario));
    o.progress.emplace("flying " + std::filesystem::path(scenario.source).filename().string(),
                       o.frames,
                       scenario.rate_hz,
                       job.progress);
}

// How the run feeds the outputs: the event log, the record's listener, and
// after every frame (mark null) and at every mark the record, the progress
// bar and the pictures. A picture that cannot be drawn ends the run there;
// the error comes out once the gauges are off.
host::RunOptions run_options(const FlightJob& job, const OutputPaths& paths, std::ostream& out, FlightOutputs& o)
{
    host::RunOptions options{job.module_dir, o.events ? &*o.events : paths.events_out ? &out : nullptr, job.trace};
    options.sound_root = job.sound_root;
    options.extra_modules = job.extra_modules;
    const bool hear = paths.hear;
    if (hear) options.listener = &*o.record;
    if (hear || o.pictures || job.progress)
        options.checkpoint = [hear, &o](const host::Checkpoint& at) {
            if (!at.mark) {
                if (hear) o.record->frame(at.frame, at.sim);
                o.progress->update(at.frame);
            }
            if (o.pictures) {
                try {
                    o.pictures->checkpoint(at);
                } catch (...) {
                    o.failed = std::current_exception();
                    return true;
                }
            }
            return false;
        };
    return options;
}

// The flown run's outputs finished: the pictures and their index, the
// event log and the track.
void finish_outputs(const OutputPaths& paths, std::ostream& out, FlightOutputs& o)
{
    if (o.pictures)
        naming_pictures(*o.pictures_dir, [&] {
            if (o.failed) std::rethrow_exception(o.failed);
            o.pictures->finish();
        });
    o.progress->done();
    if (paths.events_out) {
        out.flush();
        if (!out) throw std::runtime_error("writing the event log to standard output failed");
    }
    if (o.events) o.events->finish();
    naming_target(o.track_output(), [&] { o.track->finish(o.frames); });
}

void write_timeline(const host::Scenario& scenario, const FlightJob& job, FlightOutputs& o)
{
    o.timeline_file.emplace(job.out_dir / "timeline.svg");
    host::OutputStream timeline(*o.timeline_file);
    write_timeline_svg(timeline,
                       *o.record,
                       std::filesystem::path(scenario.source).filename().string() +
                           ": radio altitude, vertical speed and what the cockpit sounds");
    timeline.finish();
}

// The run succeeded: its outputs take the place of the last run's.
FlightSummary commit_outputs(FlightOutputs& o, host::RunReport inputs)
{
    FlightSummary summary{o.record->seconds(o.frames), o.record->events().size(), 0, 0, 0, {}, std::move(inputs)};
    for (host::PendingOutput* file : {o.events_file ? &*o.events_file : nullptr,
                                      o.track_file ? &*o.track_file : nullptr,
                                      o.timeline_file ? &*o.timeline_file : nullptr}) {
        if (!file) continue;
        file->commit();
        summary.written.push_back(file->target());
    }
    if (o.pictures) {
        o.pictures_dir->commit();
        summary.pictures = o.pictures->count();
    }
    return summary;
}

void write_table(std::ostream& out, const FlightRecord& record)
{
    write_aural_table(out, record);
    out.flush();
    if (!out) throw std::runtime_error("writing the table of aural events failed");
}

// The sound paths refused and the sound files that could not be read, both
// silent in the track.
void count_silent(const FlightRecord& record, FlightSummary& summary)
{
    std::set<std::string> unreadable;
    for (const AuralEvent& e : record.events()) {
        if (e.heard == audio::Heard::refused)
            ++summary.refused;
        else if (!e.problem.empty())
            unreadable.insert(e.file);
    }
    summary.unreadable = unreadable.size();
}

}  // namespace

std::filesystem::path default_flight_file() { return share_dir() / "scenarios" / "default_flight.json"; }

std::filesystem::path default_panel_file() { return share_dir() / "panels" / "panel.cfg"; }

FlightSummary fly(const host::Scenario& scenario, const FlightJob& job, std::ostream& out)
{
    const OutputPaths paths = output_paths(job);
    refuse_bad_outputs(job, paths);
    FlightOutputs o;
    if (paths.folder) take_folder(scenario, job, o);
    begin_outputs(scenario, job, paths, o);
    host::RunReport inputs = host::run_scenario(scenario, run_options(job, paths, out, o));
    finish_outputs(paths, out, o);
    if (paths.folder) write_timeline(scenario, job, o);
    FlightSummary summary = commit_outputs(o, std::move(inputs));
    if (paths.table) write_table(out, *o.record);
    count_silent(*o.record, summary);
    return summary;
}

}  // namespace tovrix::app
