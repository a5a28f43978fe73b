// Encodes painted pictures as PNG files on worker threads, one per core
// (bounded), while the flight goes on: painting stays on the thread that
// flies, encoding (most of a picture's cost) goes beside it. The files are
// the same bytes as encoded one after the other.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "render/cairo_painter.h"

namespace tovrix::app {

class PictureEncoder {
public:
    // `workers` 0: one per core, at most 8.
    explicit PictureEncoder(unsigned workers = 0);
    // Waits for the pictures still queued; an error is dropped there (call
    // finish() to see it).
    ~PictureEncoder();
    PictureEncoder(const PictureEncoder&) = delete;
    PictureEncoder& operator=(const PictureEncoder&) = delete;

    // Queues a picture; waits while as many are queued as there are workers
    // twice over, so memory stays bounded. Throws the first encoding error
    // met so far.
    void encode(render::CairoPainter::Surface picture, std::filesystem::path file);
    // Waits for every picture queued; throws the first encoding error.
    void finish();

private:
    void work();
    void rethrow();

    std::mutex m_mutex;
    std::condition_variable m_ready, m_room, m_idle;
    std::deque<std::pair<render::CairoPainter::Surface, std::filesystem::path>> m_queue;
    size_t m_busy = 0;
    size_t m_limit = 0;
    bool m_stopping = false;
    std::exception_ptr m_error;
    std::vector<std::jthread> m_workers;
};

}  // namespace tovrix::app
