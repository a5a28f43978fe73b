#include "report/picture_encoder.h"

#include <algorithm>
#include <optional>

#if defined(__linux__)
#include <sched.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "render/png_writer.h"

namespace tovrix::app {

unsigned default_picture_workers()
{
    unsigned cores = std::thread::hardware_concurrency();
#if defined(__linux__)
    // Where the process is held to some cores (taskset), only those.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) cores = static_cast<unsigned>(CPU_COUNT(&set));
#endif
    return std::clamp(cores, 1u, 32u);
}

namespace {

// Each picture's painting and encoding takes megabytes and gives them back
// (the encoder's state, the painter's scratch), on every worker at once.
// glibc would hand the top of each thread's heap back to the system every
// time and fault it in again, each time at a cost in every thread's address
// translation; it keeps a few megabytes over instead.
void keep_heaps_padded()
{
#if defined(__GLIBC__)
    static const bool padded = mallopt(M_TOP_PAD, 4 << 20) != 0;
    (void)padded;
#endif
}

}  // namespace

PictureEncoder::PictureEncoder(unsigned workers, render::PreparedImages* images, InOrder in_order)
    : m_images(images), m_in_order(std::move(in_order))
{
    keep_heaps_padded();
    if (workers == 0) workers = default_picture_workers();
    m_count = workers;
    m_limit = 2 * size_t{workers};
    m_list_limit = 4 * m_limit;
    for (unsigned i = 0; i < workers; ++i) m_workers.emplace_back([this, i] { work(i); });
}

PictureEncoder::~PictureEncoder()
{
    {
        std::lock_guard lock(m_mutex);
        m_paintings.clear();
        m_encodings.clear();
        m_painted.clear();
        m_stopping = true;
    }
    m_ready.notify_all();
    // The workers join as they go out of scope, each once its work in hand is done.
}

size_t PictureEncoder::pictures() const
{
    return m_encodings.size() + m_painted.size() + m_busy + (m_ordering ? 1 : 0);
}

bool PictureEncoder::can_paint() const
{
    // The next picture in order is always painted: those after it wait for it.
    return !m_paintings.empty() && (pictures() < m_limit || m_paintings.front().index == m_next);
}

void PictureEncoder::changed()
{
    m_ready.notify_all();
    m_room.notify_all();
    m_idle.notify_all();
}

void PictureEncoder::encode(render::CairoPainter::Surface picture, std::filesystem::path file)
{
    {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [this] { return pictures() < m_limit || m_error; });
        rethrow();
        m_encodings.emplace_back(std::move(picture), std::move(file));
    }
    m_ready.notify_one();
}

void PictureEncoder::paint(host::DisplayList list, std::filesystem::path file)
{
    {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [this] { return m_paintings.size() < m_list_limit || m_error; });
        rethrow();
        m_paintings.push_back({m_given++, std::move(list), std::move(file)});
    }
    m_ready.notify_one();
}

void PictureEncoder::painted(render::CairoPainter::Surface picture)
{
    {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [this] { return pictures() < m_limit || m_error; });
        rethrow();
        const size_t index = m_given++;
        deliver(lock, index, {std::move(picture), nullptr});
        rethrow();
    }
    changed();
}

void PictureEncoder::queue(render::CairoPainter::Surface picture, std::filesystem::path file)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_error || m_stopping) return;
        m_encodings.emplace_back(std::move(picture), std::move(file));
    }
    m_ready.notify_one();
}

bool PictureEncoder::keep(render::CairoPainter::Surface& picture)
{
    if (m_error || m_stopping || pictures() + m_spare.size() >= m_limit) return false;
    m_spare.push_back(std::move(picture));
    return true;
}

void PictureEncoder::recycle(render::CairoPainter::Surface picture)
{
    {
        std::lock_guard lock(m_mutex);
        if (keep(picture)) return;
    }
    picture.reset();
}

void PictureEncoder::ordered()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_ordering && (m_next == m_given || m_error); });
    rethrow();
}

void PictureEncoder::finish()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] {
        return !m_ordering && (m_next == m_given || m_error) && m_paintings.empty() && m_encodings.empty() &&
               m_busy == 0;
    });
    rethrow();
}

void PictureEncoder::fail(std::exception_ptr error)
{
    if (!m_error) m_error = std::move(error);
    // The run has failed: nothing more of it is worth making.
    m_paintings.clear();
    m_encodings.clear();
    m_painted.clear();
    m_spare.clear();
}

void PictureEncoder::rethrow()
{
    if (m_error) std::rethrow_exception(m_error);
}

void PictureEncoder::deliver(std::unique_lock<std::mutex>& lock, size_t index, Done done)
{
    if (m_error || m_stopping) return;
    m_painted.emplace(index, std::move(done));
    if (m_ordering) return;  // that thread hands this one on too, once it is next
    m_ordering = true;
    for (auto next = m_painted.find(m_next); next != m_painted.end() && !m_error && !m_stopping;
         next = m_painted.find(m_next)) {
        Done picture = std::move(next->second);
        m_painted.erase(next);
        const size_t at = m_next++;
        lock.unlock();
        std::exception_ptr error = picture.error;
        if (!error) {
            try {
                m_in_order(at, std::move(picture.picture));
            } catch (...) {
                error = std::current_exception();
            }
        }
        picture.picture.reset();
        lock.lock();
        if (error) fail(error);
    }
    m_ordering = false;
}

void PictureEncoder::work(size_t number)
{
    std::optional<render::CairoPainter> painter;  // this thread's, made at its first painting
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_ready.wait(lock, [this] { return !m_encodings.empty() || can_paint() || m_stopping; });
        if (!m_encodings.empty()) {
            // Encodings first: each done frees a picture.
            auto [picture, file] = std::move(m_encodings.front());
            m_encodings.pop_front();
            ++m_busy;
            lock.unlock();
            std::exception_ptr error;
            try {
                render::write_png_file(picture.get(), file);
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            --m_busy;
            if (error) fail(error);
            if (!keep(picture)) {
                lock.unlock();
                picture.reset();
                lock.lock();
            }
        } else if (can_paint()) {
            Paint job = std::move(m_paintings.front());
            m_paintings.pop_front();
            ++m_busy;
            render::CairoPainter::Surface onto(nullptr, cairo_surface_destroy);
            if (!m_spare.empty()) {
                onto = std::move(m_spare.back());
                m_spare.pop_back();
            }
            lock.unlock();
            Done done;
            try {
                if (!painter) {
                    painter.emplace(*m_images);
                    // Among the first lists, which the workers begin on
                    // together: each makes its share of the bitmaps first.
                    if (job.index < m_count) painter->prepare(job.list, number, m_count);
                }
                done.picture = painter->draw(job.list, 1.0, job.file, std::move(onto));
            } catch (...) {
                done.error = std::current_exception();
            }
            lock.lock();
            --m_busy;
            deliver(lock, job.index, std::move(done));
        } else {
            return;  // stopping, nothing left
        }
        changed();
    }
}

}  // namespace tovrix::app
