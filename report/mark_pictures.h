// The main job's pictures: what each mark's picture file is called, and how
// marks in a row that look the same share one file (when each is taken:
// display/picture_moment.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "report/picture_encoder.h"
#include "display/display_list.h"
#include "render/cairo_painter.h"
#include "sim/scenario.h"

namespace tovrix::app {

// The longest part of a picture's name taken from its label, in characters.
inline constexpr size_t picture_label_limit = 72;

// A label as a file name's part: its letters and digits in lower case,
// every other run of characters one '-' (apostrophes dropped: "captain's"
// -> "captains"), cut at the last word boundary within `limit` (a first
// word longer than the limit is the only one cut inside).
std::string picture_slug(const std::string& label, size_t limit = picture_label_limit);

// The file of the picture of marks `first` to `last` (numbered from 1),
// named after the first's label: "07-fire-test.png", "07-09-fire-test.png";
// "07.png" when the label has no letter or digit.
std::string picture_file_name(size_t first, size_t last, const std::string& label);

// The pictures of a run's marks, in mark order, into a folder: a picture
// the same pixels as the one before it is not written again; its mark
// shares the file of the one before, whose name then gives the range of
// marks it stands for. The pictures are painted and encoded on worker
// threads (see PictureEncoder) and handed back in mark order to be compared
// with the one before (one the same is given back to be painted over);
// finish() writes index.md, every mark with its time and its picture.
class PictureSeries {
public:
    // `title` heads the index; `rate_hz` turns frames into times; display
    // lists are painted with `images` (none: only painted pictures are
    // added); `workers` as PictureEncoder's.
    PictureSeries(std::filesystem::path dir,
                  std::string title,
                  double rate_hz,
                  render::PreparedImages* images = nullptr,
                  unsigned workers = 0);

    // The picture of the next mark, taken after `frame`: painted already ...
    void add(render::CairoPainter::Surface picture, const std::string& label, int64_t frame);
    // ... or to be painted. A picture that cannot be painted is named as if
    // it stood alone; its error comes out of a later add() or finish().
    // Either waits while the workers are as far behind as PictureEncoder
    // bounds, and throws the first error met so far.
    void add(host::DisplayList list, const std::string& label, int64_t frame);
    // Every picture and the index written; throws the first error met (of
    // pictures that cannot be painted, the first mark's), the index then
    // not written.
    void finish();

    // Files written (or queued) so far.
    size_t files() const { return m_files; }

    struct Entry {
        std::string label;
        int64_t frame;
        std::string file;  // filled in by finish()
    };
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    // The picture of mark `index`, in mark order (on any thread).
    void take(size_t index, render::CairoPainter::Surface picture);
    // The pending picture's run of marks ends before mark `end`: named, and
    // queued to be encoded.
    void close_run(size_t end);

    std::filesystem::path m_dir;
    std::string m_title;
    double m_rate_hz;
    std::mutex m_entries_mutex;  // add() appends while take() reads labels
    std::vector<Entry> m_entries;
    // Only take() and close_run() use these, one at a time in mark order,
    // and finish() once every picture is taken.
    render::CairoPainter::Surface m_pending;  // the latest picture, not yet queued
    size_t m_pending_first = 0;               // its first mark's index in m_entries
    std::vector<std::string> m_names;         // each mark's file, once its run has ended
    std::atomic<size_t> m_files = 0;
    PictureEncoder m_encoder;  // last: its workers are done before the rest goes
};

}  // namespace tovrix::app
