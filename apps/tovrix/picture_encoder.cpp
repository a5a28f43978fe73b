/*
 * Runs a bounded queue between encode() and the worker threads. One mutex guards the queue, the
 * busy count, the stop flag and the first error. m_ready wakes workers, m_room a blocked encode(),
 * and m_idle finish() and the destructor. A worker's error is kept until the next encode() or
 * finish() throws it.
 */
#include "apps/tovrix/picture_encoder.h"

#include <algorithm>

#include "render/png_writer.h"

namespace tovrix::app {

PictureEncoder::PictureEncoder(unsigned workers)
{
    // hardware_concurrency() may return 0 when the count is unknown; the clamp turns that into one
    // worker.
    if (workers == 0) workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    m_limit = 2 * size_t{workers};
    // m_workers is declared last, so the members the threads use exist before they start and
    // outlive their join.
    for (unsigned i = 0; i < workers; ++i) m_workers.emplace_back([this] { work(); });
}

PictureEncoder::~PictureEncoder()
{
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_queue.empty() && m_busy == 0; });
        m_stopping = true;
    }
    m_ready.notify_all();
    // The workers join as they go out of scope.
}

void PictureEncoder::encode(render::CairoPainter::Surface picture, std::filesystem::path file)
{
    {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [this] { return m_queue.size() < m_limit || m_error; });
        rethrow();
        m_queue.emplace_back(std::move(picture), std::move(file));
    }
    m_ready.notify_one();
}

void PictureEncoder::finish()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && m_busy == 0; });
    rethrow();
}

void PictureEncoder::rethrow()
{
    // Needs m_mutex held. The exchange clears the error, so it is thrown once.
    if (m_error) std::rethrow_exception(std::exchange(m_error, nullptr));
}

void PictureEncoder::work()
{
    for (;;) {
        render::CairoPainter::Surface picture(nullptr, cairo_surface_destroy);
        std::filesystem::path file;
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
            if (m_queue.empty()) return;
            picture = std::move(m_queue.front().first);
            file = std::move(m_queue.front().second);
            m_queue.pop_front();
            // Raised under the same lock as the pop, so no waiter sees an empty queue and zero
            // busy while this picture is unwritten.
            ++m_busy;
        }
        m_room.notify_one();
        std::exception_ptr error;
        try {
            render::write_png_file(picture.get(), file);
        } catch (...) {
            error = std::current_exception();
        }
        picture.reset();
        {
            std::lock_guard lock(m_mutex);
            if (error && !m_error) m_error = error;
            --m_busy;
        }
        m_idle.notify_all();
        // Lets an encode() blocked on a full queue notice a new error.
        m_room.notify_one();
    }
}

}  // namespace tovrix::app
