// The kept band threads: a job is a band count and a drawing function; helpers and the caller take
// bands one at a time under the lock and draw them outside it.
#include "platform/flash/swf/BandWorkers.h"

#include <algorithm>
#include <system_error>

namespace platform::swf {

namespace {

    // With the caller drawing too, at most eight threads share a job.
    constexpr unsigned k_max_helpers = 7;

    void draw_alone(unsigned bands, const std::function<void(unsigned)>& draw)
    {
        for (unsigned i = 0; i < bands; ++i)
            draw(i);
    }

} // namespace

BandWorkers::BandWorkers(unsigned helpers)
    : m_wanted(std::min(helpers, k_max_helpers))
{
}

BandWorkers::~BandWorkers()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_job_ready.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

BandWorkers& BandWorkers::shared()
{
    // hardware_concurrency() may report 0; the max makes that, like a single processor, give no
    // helpers, while 8 processors give 7.
    static BandWorkers s_workers(std::max(1u, std::thread::hardware_concurrency()) - 1);
    return s_workers;
}

unsigned BandWorkers::started() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<unsigned>(m_threads.size());
}

void BandWorkers::start_helpers()
{
    // Called from run with m_mutex held, so no helper can see the thread list change mid-job.
    while (m_threads.size() < m_wanted) {
        try {
            m_threads.emplace_back([this] { helper_loop(); });
        } catch (const std::system_error&) {
            return; // no more threads to be had: the ones started share the work
        }
    }
}

void BandWorkers::run(unsigned bands, const std::function<void(unsigned)>& draw)
{
    // try_to_lock means a second concurrent job never waits for the first. Fewer than two bands
    // gain nothing from helpers.
    std::unique_lock job(m_job_mutex, std::try_to_lock);
    if (bands < 2 || !job.owns_lock()) {
        draw_alone(bands, draw);
        return;
    }
    std::unique_lock lock(m_mutex);
    if (m_threads.size() < m_wanted)
        start_helpers();
    if (m_threads.empty()) {
        lock.unlock();
        draw_alone(bands, draw);
        return;
    }
    // The job is published under m_mutex before waking helpers, so a woken helper sees a complete
    // job.
    m_draw = &draw;
    m_bands = bands;
    m_next = 0;
    m_finished = 0;
    m_job_ready.notify_all();
    draw_bands(lock);
    // The caller's own bands are done, but helpers may still be drawing; wait until every band is
    // counted.
    m_job_done.wait(lock, [this] { return m_finished == m_bands; });
    // Cleared so that no helper takes a band from `draw` after run returns.
    m_draw = nullptr;
    m_bands = 0;
}

void BandWorkers::helper_loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // The predicate also covers spurious wakeups and a job whose bands are all handed out.
        m_job_ready.wait(lock, [this] { return m_stopping || (m_draw && m_next < m_bands); });
        if (m_stopping)
            return;
        draw_bands(lock);
    }
}

void BandWorkers::draw_bands(std::unique_lock<std::mutex>& lock)
{
    while (m_draw && m_next < m_bands) {
        // The band is claimed under the lock so each is drawn once; drawing happens unlocked so
        // others can claim theirs.
        unsigned const band = m_next++;
        const std::function<void(unsigned)>& draw = *m_draw;
        lock.unlock();
        draw(band);
        lock.lock();
        // Whichever thread finishes the last band wakes run.
        if (++m_finished == m_bands)
            m_job_done.notify_all();
    }
}

} // namespace platform::swf
