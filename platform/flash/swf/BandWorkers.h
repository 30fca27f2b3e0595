// Threads that draw the bands of a frame, started once and kept waiting between frames, so that a
// frame costs no thread creation. One job runs at a time; its caller draws a share of the bands
// too and returns when every band is drawn.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::swf {

class BandWorkers {
public:
    // Up to `helpers` threads, started when a job first needs them.
    explicit BandWorkers(unsigned helpers);
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    // Calls draw(0) .. draw(bands - 1), each once, spread over the caller and the helpers, and
    // returns when all have returned. A job started while another runs (another thread's), or
    // when no helper could be started, is drawn wholly by its caller. `draw` must not throw.
    void run(unsigned bands, const std::function<void(unsigned)>& draw);

    // Threads started so far (they stay until the object goes).
    unsigned started() const;

    // The one set the renderer uses, with a helper per processor beyond the first (at most seven).
    static BandWorkers& shared();

private:
    void start_helpers();
    void helper_loop();
    // Takes and draws bands of the current job until none is left; called with m_mutex held.
    void draw_bands(std::unique_lock<std::mutex>& lock);

    unsigned const m_wanted;
    std::mutex m_job_mutex; // one job at a time
    mutable std::mutex m_mutex;
    std::condition_variable m_job_ready;
    std::condition_variable m_job_done;
    std::vector<std::thread> m_threads;
    bool m_stopping { false };
    // The job in progress: its drawing, its bands, bands handed out so far and bands finished.
    const std::function<void(unsigned)>* m_draw { nullptr };
    unsigned m_bands { 0 };
    unsigned m_next { 0 };
    unsigned m_finished { 0 };
};

} // namespace platform::swf
