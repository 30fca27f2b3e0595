// The home window left alone on the real clock, as it runs on a desktop: the logo animates five
// times a second and nothing else happens. The figure is the share of one core the whole process
// uses meanwhile (counter cpu_percent); the display is the headless one, so presenting costs a
// copy into memory and no display server time is counted.
#include "HomeWindow.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

using app_bench::HomeWindow;
using app_bench::Timing;

constexpr UINT kSpellMs = 2000;

double seconds(clockid_t clock)
{
    timespec ts {};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Runs the message loop, as the modal loop does, for `ms` of real time.
void run_loop_for(UINT ms)
{
    const UINT_PTR timer
        = SetTimer(nullptr, 0, ms, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); });
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    KillTimer(nullptr, timer);
}

void BM_HomeWindowIdle(benchmark::State& state)
{
    HomeWindow home(Timing::Real);
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double cpu_start = seconds(CLOCK_PROCESS_CPUTIME_ID);
        const double wall_start = seconds(CLOCK_MONOTONIC);
        run_loop_for(kSpellMs);
        const double spell = seconds(CLOCK_MONOTONIC) - wall_start;
        cpu += seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu_start;
        wall += spell;
        state.SetIterationTime(spell);
    }
    state.counters["cpu_percent"] = wall > 0 ? 100.0 * cpu / wall : 0.0;
}
BENCHMARK(BM_HomeWindowIdle)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
