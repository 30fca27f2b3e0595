// Memory while a lesson plays: the home window, then the largest shipped lesson played from it
// and full screen switched on and off ten times, frames playing in between, as a user does. The
// figure is the process's peak resident size (counter peak_rss_mb); run this program on its own,
// since a peak never comes down.
#include "HomeWindow.h"
#include "platform/win/testing/TestDesktop.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

using app_bench::HomeWindow;

constexpr int kSwitches = 10;
constexpr std::uint64_t kPlayBetween = 1000;

double peak_rss_mb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

void BM_PeakMemoryLargestLesson(benchmark::State& state)
{
    double before_play = 0;
    for (auto _ : state) {
        HomeWindow home;
        before_play = peak_rss_mb();
        if (!home.play(app_bench::kLargestLesson)) {
            state.SkipWithError("the player did not show");
            return;
        }
        auto& desktop = platform::TestDesktop::the();
        desktop.advance(kPlayBetween);
        for (int i = 0; i < 2 * kSwitches; ++i) {
            desktop.key(VK_RETURN);
            HomeWindow::pump();
            desktop.advance(kPlayBetween);
        }
    }
    state.counters["home_window_rss_mb"] = before_play;
    state.counters["peak_rss_mb"] = peak_rss_mb();
}
BENCHMARK(BM_PeakMemoryLargestLesson)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
