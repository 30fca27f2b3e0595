// The home window as the user meets it: the real main window on its lesson page, with the shipped
// catalogue, thumbnails and pictures. Each case is one paint the user causes, from the message to
// the pixels handed to the display.
#include "HomeWindow.h"
#include "app/Resource.h"
#include "platform/win/testing/TestDesktop.h"

#include <benchmark/benchmark.h>

namespace {

using app_bench::HomeWindow;

// Client points in the middle of the first two tiles' pictures, at scroll position 0.
constexpr POINT kFirstTile { 120, 250 };
constexpr POINT kSecondTile { 342, 250 };

// The whole client area invalidated and painted (a size change or an uncovered window).
void BM_MainWindowFullRepaint(benchmark::State& state)
{
    HomeWindow home;
    for (auto _ : state) {
        InvalidateRect(home.hwnd(), nullptr, TRUE);
        UpdateWindow(home.hwnd());
    }
}
BENCHMARK(BM_MainWindowFullRepaint)->Unit(benchmark::kMillisecond);

// One tick of the logo timer: the next frame and the paint of its area.
void BM_LogoTick(benchmark::State& state)
{
    HomeWindow home;
    for (auto _ : state) {
        SendMessageW(home.hwnd(), WM_TIMER, IDT_LOGO, 0);
        UpdateWindow(home.hwnd());
    }
}
BENCHMARK(BM_LogoTick)->Unit(benchmark::kMillisecond);

// The pointer moves from one tile to its neighbour: the hover frame leaves one and lights the
// other.
void BM_TileHover(benchmark::State& state)
{
    HomeWindow home;
    auto& desktop = platform::TestDesktop::the();
    bool first = true;
    for (auto _ : state) {
        const POINT at = first ? kFirstTile : kSecondTile;
        desktop.mouse_move(home.screen(at.x, at.y));
        HomeWindow::pump();
        first = !first;
    }
}
BENCHMARK(BM_TileHover)->Unit(benchmark::kMillisecond);

// One wheel notch down, then one up: the whole grid scrolls and repaints.
void BM_WheelStep(benchmark::State& state)
{
    HomeWindow home;
    auto& desktop = platform::TestDesktop::the();
    int delta = -1;
    for (auto _ : state) {
        desktop.wheel(home.screen(kFirstTile.x, kFirstTile.y), delta);
        HomeWindow::pump();
        delta = -delta;
    }
}
BENCHMARK(BM_WheelStep)->Unit(benchmark::kMillisecond);

} // namespace
