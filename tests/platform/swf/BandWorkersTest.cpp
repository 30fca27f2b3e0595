// The kept band threads: every band of a job drawn exactly once, jobs from several threads at
// once, no new thread after the first job.
#include "platform/flash/swf/BandWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using platform::swf::BandWorkers;

namespace {

// Runs a job of `bands` and returns how many times each band was drawn.
std::vector<int> draw_counts(BandWorkers& workers, unsigned bands)
{
    // Bands may be drawn at once on helper threads, so each band has an atomic counter. The vector
    // is sized at construction because atomics cannot be copied in. at() throws if a band index is
    // ever out of range.
    std::vector<std::atomic<int>> counts(bands);
    workers.run(bands, [&counts](unsigned band) { counts.at(band).fetch_add(1); });
    std::vector<int> result;
    for (auto& count : counts)
        result.push_back(count.load());
    return result;
}

} // namespace

TEST(BandWorkers, EveryBandIsDrawnOnceWhateverTheHelpersAndBands)
{
    struct Case {
        unsigned helpers;
        unsigned bands;
    };
    // The cases cover zero helpers, a single band, more helpers than bands, and many bands per
    // helper.
    for (Case const c : { Case { 0, 5 }, Case { 1, 1 }, Case { 1, 8 }, Case { 3, 2 }, Case { 7, 8 },
             Case { 7, 40 }, Case { 20, 8 } }) {
        SCOPED_TRACE(::testing::Message() << c.helpers << " helpers, " << c.bands << " bands");
        BandWorkers workers(c.helpers);
        for (int job = 0; job < 50; ++job)
            ASSERT_EQ(draw_counts(workers, c.bands), std::vector<int>(c.bands, 1)) << job;
        // Thread starts are expected to stay within the helpers asked for and never pass 7. With
        // 20 helpers and 8 bands, at most 7 threads may start.
        EXPECT_LE(workers.started(), std::min(c.helpers, 7u));
    }
}

TEST(BandWorkers, HelpersStartOnceAndStayBetweenJobs)
{
    BandWorkers workers(3);
    EXPECT_EQ(workers.started(), 0u) << "no thread before a job needs one";
    draw_counts(workers, 1);
    EXPECT_EQ(workers.started(), 0u) << "one band is drawn by its caller";
    // Four bands is the first job here big enough to need helper threads.
    draw_counts(workers, 4);
    unsigned const first = workers.started();
    EXPECT_GT(first, 0u);
    for (int job = 0; job < 20; ++job)
        draw_counts(workers, 4);
    EXPECT_EQ(workers.started(), first);
}

TEST(BandWorkers, JobsFromSeveralThreadsEachGetAllTheirBands)
{
    BandWorkers workers(4);
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t) {
        // Four callers share one pool at the same time. A failure is counted atomically and
        // checked after the joins, instead of asserting inside the threads.
        callers.emplace_back([&] {
            for (int job = 0; job < 100; ++job) {
                if (draw_counts(workers, 6) != std::vector<int>(6, 1))
                    wrong.fetch_add(1);
            }
        });
    }
    for (auto& caller : callers)
        caller.join();
    EXPECT_EQ(wrong.load(), 0);
}
