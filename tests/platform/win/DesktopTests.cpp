// The test desktop driving an application that runs its own loop: idle steps, time jumps to
// timers, and a clear failure instead of a hang.
#include "WinTestSupport.h"
#include "platform/win/Clock.h"
#include "platform/win/Windowing.h"

#include <atomic>
#include <thread>

using namespace wintest;

namespace {

// Fixture type for these tests.
class Desktop : public WinTest { };

// The application's loop: runs until the window is gone or WM_QUIT arrives.
int run_loop(HWND w)
{
    MSG msg;
    // Checking IsWindow lets the loop end when the window is destroyed, even with no WM_QUIT
    // posted.
    while (IsWindow(w)) {
        // GetMessageW returns 0 for WM_QUIT, and its wParam is the exit code; the failing tests
        // below expect 1.
        if (!GetMessageW(&msg, nullptr, 0, 0))
            return static_cast<int>(msg.wParam);
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

// Idle steps run one at a time each time the loop has nothing queued; the middle step returns
// false until the timer has fired, and meanwhile the desk jumps virtual time to the timer.
TEST_F(Desktop, IdleStepsDriveAnApplicationLoop)
{
    HWND w = make_popup({ 0, 0, 200, 200 });
    std::vector<std::string> trace;
    set_handler(w, [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_LBUTTONDOWN)
            trace.push_back("click");
        if (m == WM_TIMER)
            trace.push_back("timer");
        return std::nullopt;
    });
    // A 5000 ms timer; the elapsed time checked below is exactly 5000, so the clock jumps straight
    // to the deadline instead of ticking.
    SetTimer(w, 1, 5000, nullptr);
    std::uint64_t const start = desk().now();
    desk().on_idle([&] {
        desk().click({ 10, 10 });
        return true;
    });
    // Waits (in virtual time) until the timer has ticked once, then closes the window.
    desk().on_idle([&] { return !trace.empty() && trace.back() == "timer"; });
    desk().on_idle([&] {
        desk().alt_f4();
        return true;
    });
    // Alt+F4 in the last step destroys the window, so the loop ends through the IsWindow check
    // with 0.
    EXPECT_EQ(run_loop(w), 0);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(trace, (std::vector<std::string> { "click", "timer" }));
    EXPECT_EQ(desk().now() - start, 5000u);
    EXPECT_FALSE(desk().failed());
}

// With no idle steps and no timers, the desk reports a failure whose message mentions "idle" and
// ends the loop through WM_QUIT with code 1.
TEST_F(Desktop, ALoopWithNothingToWaitForFailsInsteadOfHanging)
{
    HWND w = make_popup({ 0, 0, 200, 200 });
    std::string failure;
    desk().set_failure_handler([&](const std::string& message) { failure = message; });
    EXPECT_EQ(run_loop(w), 1); // WM_QUIT ends the loop
    EXPECT_TRUE(desk().failed());
    EXPECT_NE(failure.find("idle"), std::string::npos);
}

TEST_F(Desktop, EndlessTimersWithoutStepsHitTheIdleLimit)
{
    HWND w = make_popup({ 0, 0, 200, 200 });
    // A 100 ms timer repeats forever, so without the limit virtual time would keep advancing.
    SetTimer(w, 1, 100, nullptr);
    std::string failure;
    desk().set_failure_handler([&](const std::string& message) { failure = message; });
    // Caps virtual time spent idling at 10 000 ms; reaching it fails with a message mentioning
    // "limit".
    desk().set_idle_time_limit(10'000);
    EXPECT_EQ(run_loop(w), 1);
    EXPECT_NE(failure.find("limit"), std::string::npos);
}

TEST_F(Desktop, TheLoopWaitsForAWorkerWhileThePendingWorkProbeSaysSo)
{
    HWND w = make_popup({ 0, 0, 200, 200 });
    std::atomic<bool> running { true };
    std::atomic<bool> go { false };
    bool received = false;
    set_handler(w, [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_APP + 9) {
            received = true;
            // Destroying the window is what ends run_loop.
            DestroyWindow(h);
        }
        return std::nullopt;
    });
    // While the probe returns true, an empty queue is not treated as a failure, so the loop waits
    // for the worker's post.
    desk().set_pending_work_probe([&] { return running.load(); });
    // The worker spins until the first idle step sets `go`, then posts its message and clears
    // `running`.
    std::thread worker([&] {
        while (!go.load())
            std::this_thread::yield();
        PostMessageW(w, WM_APP + 9, 1, -1);
        running = false;
    });
    desk().on_idle([&] {
        go = true;
        return true;
    });
    run_loop(w);
    worker.join();
    EXPECT_TRUE(received);
    EXPECT_FALSE(desk().failed());
}

TEST_F(Desktop, ScreenAndWorkAreaAreSettable)
{
    desk().set_screen_size(1024, 768);
    desk().set_work_area({ 0, 0, 1024, 728 });
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    RECT area {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    EXPECT_EQ(area, (RECT { 0, 0, 1024, 728 }));
    // reset restores the default metrics: 1920 screen width and 32 icon width.
    desk().reset();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
}

TEST_F(Desktop, MessageBoxIsRecordedAndAnsweredFromTheScript)
{
    HWND w = make_popup({ 0, 0, 200, 200 });
    platform::script_message_box_answer(IDOK);
    platform::script_message_box_answer(IDCANCEL);
    EXPECT_EQ(MessageBoxW(w, L"Already running", L"Tovanel", MB_ICONINFORMATION), IDOK);
    EXPECT_EQ(MessageBoxW(w, L"Second", L"Tovanel", MB_OKCANCEL), IDCANCEL);
    // Each MessageBoxW call is logged with its owner, text, type, shown window and answer.
    auto log = platform::message_box_log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].owner, w);
    EXPECT_EQ(log[0].text, L"Already running");
    EXPECT_EQ(log[0].type, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(log[0].window, nullptr) << "a scripted answer shows no box";
    EXPECT_EQ(log[1].answer, IDCANCEL);
    // Scripted answers create no extra top-level window, so only the popup remains.
    EXPECT_EQ(platform::top_level_windows().size(), 1u);
}

TEST_F(Desktop, TimeFunctionsFollowTheVirtualClock)
{
    DWORD const ticks = GetTickCount();
    __time64_t const seconds = _time64(nullptr);
    desk().advance(3000);
    EXPECT_EQ(GetTickCount() - ticks, 3000u);
    // Both the tick count and _time64 follow the virtual clock: 3000 ms is 3 seconds.
    EXPECT_EQ(_time64(nullptr) - seconds, 3);
}

} // namespace
