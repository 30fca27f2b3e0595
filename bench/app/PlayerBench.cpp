// The player as the user meets it: the largest lesson of the store played from the home window,
// its hint overlay over the movie. One case step is one change of the cartoon's frame: the movie
// draws what changed and repaints, and the window is presented with the overlay over it.
//
// Warm cases jump back and forth between two frames, or play frames in order, one right after the
// other. Cold cases pause between steps (as a child's seeks come, a fraction of a second apart)
// and never go to a frame they have just drawn, so caches and idle threads have gone cold.
#include "HomeWindow.h"
#include "platform/flash/control/MovieControl.h"
#include "platform/win/testing/TestDesktop.h"
#include "player/PlayProgressCtrl.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

using app_bench::HomeWindow;
using SteadyClock = std::chrono::steady_clock;

// The hints of a fresh player and of full screen go after five seconds; past that the overlay
// stays, with nothing of it showing, as it does for almost all of a lesson.
constexpr std::uint64_t kPastTheHints = 6000;
// The pause of a cold step: about the time between two clicks of a child.
constexpr std::chrono::milliseconds kColdPause { 150 };

enum class Steps {
    Jumps, // between two frames a third of the lesson apart: most of the picture changes
    InOrder, // one frame after another, as the lesson plays (some frames change nothing)
    ColdJumps, // to a new place in the lesson each time, after a pause
};

// The largest lesson playing in its player, past its hints, full screen or not.
struct PlayingLesson {
    explicit PlayingLesson(benchmark::State& state, bool full_screen)
        : lesson(app_bench::largest_lesson())
    {
        player = lesson.index >= 0 ? home.play(lesson.index) : nullptr;
        movie = player ? dynamic_cast<platform::MovieControl*>(player->m_pFlash) : nullptr;
        if (!movie) {
            state.SkipWithError("the player did not show its movie");
            return;
        }
        auto& desktop = platform::TestDesktop::the();
        if (full_screen) {
            desktop.key(VK_RETURN);
            HomeWindow::pump();
        }
        // A lesson waits on its first frame for the start button.
        movie->play();
        desktop.advance(kPastTheHints);
        state.counters["lesson"] = lesson.index;
        state.counters["lesson_frames"] = lesson.frames;
        state.counters["lesson_kb"] = static_cast<double>(lesson.bytes) / 1000.0;
    }

    HomeWindow home;
    app_bench::StoredLesson lesson;
    CCartoonPlayDlg* player { nullptr };
    platform::MovieControl* movie { nullptr };
};

// The n-th of a sequence of fractions spread evenly over [0, 1) that never repeats one.
double spread(long n)
{
    constexpr double k_golden = 0.6180339887498949;
    double const x = static_cast<double>(n) * k_golden;
    return x - static_cast<double>(static_cast<long>(x));
}

void play_frames(benchmark::State& state, bool full_screen, Steps steps = Steps::Jumps)
{
    PlayingLesson playing(state, full_screen);
    platform::MovieControl* movie = playing.movie;
    if (!movie)
        return;
    const LONG total = movie->total_frames();
    const LONG jumps[] = { total / 3, 2 * total / 3 };
    long step = 0;
    for (auto _ : state) {
        LONG frame = 0;
        switch (steps) {
        case Steps::Jumps:
            frame = jumps[step % 2];
            break;
        case Steps::InOrder:
            frame = 1 + static_cast<LONG>(step % (total - 2));
            break;
        case Steps::ColdJumps:
            std::this_thread::sleep_for(kColdPause);
            frame = static_cast<LONG>(spread(step + 1) * (total - 1));
            break;
        }
        auto const start = SteadyClock::now();
        movie->set_frame(frame);
        HomeWindow::pump();
        state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - start).count());
        ++step;
    }
    state.counters["renders"] = movie->render_count();
}

void BM_PlayerFrame(benchmark::State& state)
{
    play_frames(state, false);
}
BENCHMARK(BM_PlayerFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PlayerFrameFullScreen(benchmark::State& state)
{
    play_frames(state, true);
}
BENCHMARK(BM_PlayerFrameFullScreen)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PlayerFrameCold(benchmark::State& state)
{
    play_frames(state, false, Steps::ColdJumps);
}
BENCHMARK(BM_PlayerFrameCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_PlayerFramesInOrder(benchmark::State& state)
{
    play_frames(state, false, Steps::InOrder);
}
BENCHMARK(BM_PlayerFramesInOrder)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PlayerFramesInOrderFullScreen(benchmark::State& state)
{
    play_frames(state, true, Steps::InOrder);
}
BENCHMARK(BM_PlayerFramesInOrderFullScreen)->UseManualTime()->Unit(benchmark::kMillisecond);

// A seek as the user makes it: after a pause, a press and release of the left button on the
// progress bar at a new place, to the new frame drawn and presented (and the bar repainted).
void BM_PlayerSeekClick(benchmark::State& state)
{
    PlayingLesson playing(state, false);
    if (!playing.movie)
        return;
    CPlayProgressCtrl* bar = playing.player->m_pProgress;
    CRect track;
    bar->GetWindowRect(&track);
    auto& desktop = platform::TestDesktop::the();
    long step = 0;
    LONG frames_moved = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(kColdPause);
        POINT const at { track.left + static_cast<LONG>(spread(step + 1) * (track.Width() - 1)),
            (track.top + track.bottom) / 2 };
        LONG const before = playing.movie->frame();
        auto const start = SteadyClock::now();
        desktop.mouse_down(at);
        desktop.mouse_up(at);
        HomeWindow::pump();
        state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - start).count());
        frames_moved += playing.movie->frame() != before ? 1 : 0;
        ++step;
    }
    state.counters["seeks_that_moved"] = frames_moved;
    state.counters["renders"] = playing.movie->render_count();
}
BENCHMARK(BM_PlayerSeekClick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace
