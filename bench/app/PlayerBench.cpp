// The player as the user meets it: the largest shipped lesson played from the home window, its
// hint overlay over the movie. One case step is one change of the cartoon's frame: the movie
// draws what changed and repaints, and the window is presented with the overlay over it.
#include "HomeWindow.h"
#include "platform/flash/control/MovieControl.h"
#include "platform/win/testing/TestDesktop.h"

#include <benchmark/benchmark.h>

namespace {

using app_bench::HomeWindow;

// The hints of a fresh player and of full screen go after five seconds; past that the overlay
// stays, with nothing of it showing, as it does for almost all of a lesson.
constexpr std::uint64_t kPastTheHints = 6000;

enum class Steps {
    Jumps, // between two frames a third of the lesson apart: most of the picture changes
    InOrder, // one frame after another, as the lesson plays (some frames change nothing)
};

void play_frames(benchmark::State& state, bool full_screen, Steps steps = Steps::Jumps)
{
    HomeWindow home;
    CCartoonPlayDlg* player = home.play(app_bench::kLargestLesson);
    if (!player) {
        state.SkipWithError("the player did not show");
        return;
    }
    auto& desktop = platform::TestDesktop::the();
    if (full_screen) {
        desktop.key(VK_RETURN);
        HomeWindow::pump();
    }
    auto* movie = dynamic_cast<platform::MovieControl*>(player->m_pFlash);
    if (!movie) {
        state.SkipWithError("no movie");
        return;
    }
    // A lesson waits on its first frame for the start button.
    movie->play();
    desktop.advance(kPastTheHints);
    const LONG total = movie->total_frames();
    const LONG jumps[] = { total / 3, 2 * total / 3 };
    LONG step = 0;
    for (auto _ : state) {
        movie->set_frame(steps == Steps::Jumps ? jumps[step % 2] : 1 + step % (total - 2));
        HomeWindow::pump();
        ++step;
    }
    state.counters["renders"] = movie->render_count();
}

void BM_PlayerFrame(benchmark::State& state)
{
    play_frames(state, false);
}
BENCHMARK(BM_PlayerFrame)->Unit(benchmark::kMillisecond);

void BM_PlayerFrameFullScreen(benchmark::State& state)
{
    play_frames(state, true);
}
BENCHMARK(BM_PlayerFrameFullScreen)->Unit(benchmark::kMillisecond);

void BM_PlayerFramesInOrder(benchmark::State& state)
{
    play_frames(state, false, Steps::InOrder);
}
BENCHMARK(BM_PlayerFramesInOrder)->Unit(benchmark::kMillisecond);

void BM_PlayerFramesInOrderFullScreen(benchmark::State& state)
{
    play_frames(state, true, Steps::InOrder);
}
BENCHMARK(BM_PlayerFramesInOrderFullScreen)->Unit(benchmark::kMillisecond);

} // namespace
