// Turns pictures into PNG files on worker threads, one per core this process
// may run on (at most 32), while the flight goes on. A worker paints display
// lists (each worker with a painter of its own, the prepared bitmaps shared;
// among the first lists, each makes its share of the bitmaps first) and
// encodes painted pictures, encodings first; the pictures painted are
// handed back in the order they were given, one at a time, to decide what
// becomes of each. Pictures done with are painted over again. The files are
// the same bytes as painted and encoded one after the other.
//
// Memory stays bounded: at most twice as many pictures as there are workers
// are under way (queued to be encoded, being painted or encoded, painted and
// waiting for those before them, or kept to be painted over), and one more
// only for the next in order, which those after it wait for; the display
// lists waiting to be painted, a fraction of a picture each, at most eight
// times as many as there are workers.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "display/display_list.h"
#include "render/cairo_painter.h"

namespace tovrix::app {

// The workers a pool takes when asked for none in particular: one per core
// this process may run on, at most 32.
unsigned default_picture_workers();

class PictureEncoder {
public:
    // Receives the pictures given (painted, or to be painted) in the order
    // they were given, numbered from 0, one at a time on any thread; it may
    // queue() encodings. What it throws is an error of the pool's.
    using InOrder = std::function<void(size_t index, render::CairoPainter::Surface picture)>;

    // `workers` 0: default_picture_workers(). Display lists are painted
    // with `images` (none: paint() is not to be called), each picture handed
    // to `in_order`.
    explicit PictureEncoder(unsigned workers = 0, render::PreparedImages* images = nullptr, InOrder in_order = {});
    // Drops the work still queued and waits for what is under way; an error
    // is dropped there (call finish() to see it).
    ~PictureEncoder();
    PictureEncoder(const PictureEncoder&) = delete;
    PictureEncoder& operator=(const PictureEncoder&) = delete;

    // Each of these waits while the bound is reached (of pictures under way;
    // for paint(), of lists waiting); each throws the first error met so far
    // (once one is met, the rest of the work is dropped).
    //
    // Queues a picture to be encoded into `file`.
    void encode(render::CairoPainter::Surface picture, std::filesystem::path file);
    // The next picture, to be painted at scale 1; errors in painting name
    // `file`, and come out in the order given (the first given first).
    void paint(host::DisplayList list, std::filesystem::path file);
    // The next picture, painted already.
    void painted(render::CairoPainter::Surface picture);

    // From `in_order` (or once ordered() has returned): queues a picture to
    // be encoded, without waiting.
    void queue(render::CairoPainter::Surface picture, std::filesystem::path file);

    // A picture done with (of those handed to `in_order`, say), kept to be
    // painted over again while fewer than the bound are under way or kept.
    void recycle(render::CairoPainter::Surface picture);

    // Waits until every picture given has been handed to `in_order`; throws
    // the first error.
    void ordered();
    // Waits for everything given; throws the first error.
    void finish();

private:
    struct Paint {
        size_t index;
        host::DisplayList list;
        std::filesystem::path file;
    };
    struct Done {
        render::CairoPainter::Surface picture{nullptr, cairo_surface_destroy};
        std::exception_ptr error;
    };

    void work(size_t number);  // the worker's number, from 0
    // With the lock held: the pictures under way (queued to be encoded, being
    // painted or encoded, waiting for those before them); whether a worker
    // may paint the next list.
    size_t pictures() const;
    bool can_paint() const;
    void changed();  // wakes every thread waiting for something
    // With the lock held: keeps a picture done with, if there is room.
    bool keep(render::CairoPainter::Surface& picture);
    // With the lock held: `index` painted; hands on every picture that is
    // next in order, unless another thread is at it.
    void deliver(std::unique_lock<std::mutex>& lock, size_t index, Done done);
    void fail(std::exception_ptr error);  // with the lock held
    void rethrow();                       // with the lock held

    render::PreparedImages* m_images;
    InOrder m_in_order;

    std::mutex m_mutex;
    std::condition_variable m_ready, m_room, m_idle;
    std::deque<std::pair<render::CairoPainter::Surface, std::filesystem::path>> m_encodings;
    std::deque<Paint> m_paintings;
    std::map<size_t, Done> m_painted;                    // painted, waiting for those before them
    std::vector<render::CairoPainter::Surface> m_spare;  // done with, to paint over
    size_t m_given = 0;                                  // pictures given to paint() and painted()
    size_t m_next = 0;                                   // the next to hand to in_order
    bool m_ordering = false;                             // a thread is handing pictures on
    size_t m_busy = 0;                                   // workers painting or encoding
    size_t m_count = 0;                                  // workers, set before they start
    size_t m_limit = 0;                                  // pictures under way
    size_t m_list_limit = 0;                             // lists waiting to be painted
    bool m_stopping = false;
    std::exception_ptr m_error;
    std::vector<std::jthread> m_workers;
};

}  // namespace tovrix::app
