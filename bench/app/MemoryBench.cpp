// Memory while a lesson plays: the home window, then the largest lesson of the store played from
// it from its first frame to its last, with full screen switched on and off ten times along the
// way, as a user does. It runs on the real display when there is one (DISPLAY set: the display's
// window surfaces count), on the virtual clock so that the whole lesson plays in a few seconds.
// Counters: home_window_rss_mb, the resident size with the home window open (before the lesson);
// peak_rss_mb, the process's peak; display, 1 when the real display was used. Run this program on
// its own, since a peak never comes down.
#include "HomeWindow.h"
#include "content/Messages.h"
#include "platform/flash/control/MovieControl.h"
#include "platform/win/Clock.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using app_bench::HomeWindow;
using app_bench::Timing;

constexpr int kSwitches = 10;
// The splash's time and a little more.
constexpr std::uint64_t kStartUpMs = 5000;
// Virtual time moves in steps this long, each followed by the messages it makes due.
constexpr std::uint64_t kStepMs = 5;

double peak_rss_mb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

double current_rss_mb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE))
        / (1024.0 * 1024.0);
}

void advance(std::uint64_t ms)
{
    for (std::uint64_t done = 0; done < ms; done += kStepMs) {
        platform::Clock::the().advance(kStepMs);
        HomeWindow::pump();
    }
}

void BM_PeakMemoryLargestLesson(benchmark::State& state)
{
    const app_bench::StoredLesson lesson = app_bench::largest_lesson();
    double home_window = 0;
    std::int64_t frames_played = 0;
    bool real_display = false;
    LONG last_frame = 0;
    for (auto _ : state) {
        HomeWindow home(Timing::Display);
        real_display = std::strcmp(HomeWindow::display_name(), "sdl") == 0;
        advance(kStartUpMs);
        home_window = current_rss_mb();
        CCartoonPlayDlg* player = home.play(lesson.index);
        auto* movie = player ? dynamic_cast<platform::MovieControl*>(player->m_pFlash) : nullptr;
        if (!movie) {
            state.SkipWithError("the player did not show its movie");
            return;
        }
        // A lesson waits on its first frame for the start button.
        movie->play();
        const std::uint64_t lesson_ms
            = static_cast<std::uint64_t>(movie->total_frames()) * movie->frame_interval_ms();
        const std::uint64_t between = lesson_ms / (2 * kSwitches + 1);
        for (int i = 0; i < 2 * kSwitches; ++i) {
            advance(between);
            player->PostMessage(WM_TOGGLE_FULLSCREEN, 0, 0);
            HomeWindow::pump();
        }
        advance(lesson_ms - 2 * kSwitches * between + 1000);
        frames_played = movie->render_count();
        last_frame = movie->frame();
    }
    state.counters["lesson"] = lesson.index;
    state.counters["lesson_frames"] = lesson.frames;
    state.counters["renders"] = static_cast<double>(frames_played);
    state.counters["last_frame"] = last_frame;
    state.counters["display"] = real_display ? 1 : 0;
    state.counters["home_window_rss_mb"] = home_window;
    state.counters["peak_rss_mb"] = peak_rss_mb();
}
BENCHMARK(BM_PeakMemoryLargestLesson)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
