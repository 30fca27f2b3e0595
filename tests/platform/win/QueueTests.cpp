// The message queue: posting order and priority, other threads, dropped messages, timers in
// virtual time, nested loops and WM_QUIT.
#include "WinTestSupport.h"
#include "platform/win/Clock.h"
#include "platform/win/Windowing.h"

#include <thread>

using namespace wintest;

namespace {

// Tests of the platform's message queue driven through the Win32 calls. Each test makes a popup
// with make_popup and then posts, sends or sets timers. It pumps with desk().run_until_idle() or
// moves virtual time with desk().advance(), and reads what arrived through calls_of and
// messages_for. Time only moves when a test advances the Clock or desk(), so timer deadlines can
// be checked as exact millisecond values. Where a test calls calls().clear() after its first pump,
// creation and first-paint traffic drop out and only the test's own messages are counted.
constexpr UINT k_app = WM_APP + 1;

class Queue : public WinTest { };

TEST_F(Queue, PostedMessagesComeBeforePaintAndTimers)
{
    HWND w = make_popup({ 0, 0, 100, 100 });
    desk().run_until_idle();
    calls().clear();
    SetTimer(w, 7, 100, nullptr);
    // Advancing the clock without pumping makes the timer due while the paint and both posts are
    // still waiting, so the single pump below shows the queue's priority rather than the order of
    // the calls.
    platform::Clock::the().advance(100);
    InvalidateRect(w, nullptr, FALSE);
    PostMessageW(w, k_app, 1, 0);
    PostMessageW(w, k_app, 2, 0);
    desk().run_until_idle();
    auto order = messages_for(w, { k_app, WM_PAINT, WM_TIMER });
    // Posts keep their FIFO order and come first, and WM_PAINT still comes before WM_TIMER
    // although the timer was set before the invalidation.
    EXPECT_EQ(order, (std::vector<UINT> { k_app, k_app, WM_PAINT, WM_TIMER }));
    auto posted = calls_of(k_app);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].wParam, 1u);
    EXPECT_EQ(posted[1].wParam, 2u);
}

TEST_F(Queue, SendMessageRunsTheHandlerBeforeReturning)
{
    HWND w = make_popup({ 0, 0, 10, 10 });
    set_handler(w, [](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == k_app)
            return static_cast<LRESULT>(wp * 2);
        return std::nullopt;
    });
    // The handler doubles wParam, so 21 comes back as 42 directly from SendMessageW.
    EXPECT_EQ(SendMessageW(w, k_app, 21, 0), 42);
    // A handle that make_popup never returned gives 0, with no handler result to pass back.
    EXPECT_EQ(SendMessageW(reinterpret_cast<HWND>(0x1234560), k_app, 21, 0), 0);
}

TEST_F(Queue, PostsFromAnotherThreadArriveInOrder)
{
    HWND w = make_popup({ 0, 0, 10, 10 });
    // The worker only posts and never pumps, so all 200 messages wait in the queue until the test
    // thread runs run_until_idle after join.
    std::thread worker([w] {
        for (WPARAM i = 0; i < 200; ++i) {
            if (IsWindow(w))
                PostMessageW(w, k_app, i, static_cast<LPARAM>(i) * 3);
        }
    });
    worker.join();
    desk().run_until_idle();
    auto posted = calls_of(k_app);
    ASSERT_EQ(posted.size(), 200u);
    for (WPARAM i = 0; i < 200; ++i) {
        EXPECT_EQ(posted[i].wParam, i);
        // Each lParam is three times its wParam, so message 7 must carry 21; this shows every
        // payload stays with its own message.
        EXPECT_EQ(posted[i].lParam, static_cast<LPARAM>(i) * 3);
    }
}

TEST_F(Queue, GetMessageWakesForAPostFromAnotherThread)
{
    // Real-time wait without an idle handler: the post's wake ends the backend wait.
    HWND w = make_popup({ 0, 0, 10, 10 });
    desk().run_until_idle();
    // With the idle handler cleared, GetMessageW waits in real time instead of stepping virtual
    // time, so only the worker's post can end the wait.
    platform::set_idle_wait_handler(nullptr);
    std::thread worker([w] { PostMessageW(w, k_app, 5, -1); });
    MSG msg {};
    // Anything that arrives before the k_app post is dispatched, and the loop stops as soon as
    // that post is fetched.
    while (GetMessageW(&msg, nullptr, 0, 0) && msg.message != k_app)
        DispatchMessageW(&msg);
    worker.join();
    EXPECT_EQ(msg.message, static_cast<UINT>(k_app));
    EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(Queue, MessagesForADestroyedWindowAreDroppedAndLogged)
{
    HWND w = make_popup({ 0, 0, 10, 10 });
    int payload = 0;
    // The pointer travels only as a wParam value; the drop record below must hold it unchanged.
    PostMessageW(w, k_app, reinterpret_cast<WPARAM>(&payload), 77);
    // Destroying the window while a post is still queued is what produces the WindowDestroyed
    // entry.
    DestroyWindow(w);
    // Posting to the dead handle fails at once; the queued message is logged first and this one
    // second.
    EXPECT_FALSE(PostMessageW(w, k_app, 9, 10));
    desk().run_until_idle();
    EXPECT_TRUE(calls_of(k_app).empty());
    auto dropped = platform::dropped_messages();
    ASSERT_EQ(dropped.size(), 2u);
    EXPECT_EQ(dropped[0].hwnd, w);
    EXPECT_EQ(dropped[0].message, static_cast<UINT>(k_app));
    EXPECT_EQ(dropped[0].wParam, reinterpret_cast<WPARAM>(&payload));
    EXPECT_EQ(dropped[0].lParam, 77);
    EXPECT_EQ(dropped[0].reason, platform::DroppedMessage::Reason::WindowDestroyed);
    EXPECT_EQ(dropped[1].wParam, 9u);
    EXPECT_EQ(dropped[1].reason, platform::DroppedMessage::Reason::PostedToInvalidWindow);
}

TEST_F(Queue, TimersFireInDeadlineOrderInVirtualTime)
{
    HWND w = make_popup({ 0, 0, 10, 10 });
    std::vector<std::pair<UINT_PTR, std::uint64_t>> ticks;
    set_handler(w, [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_TIMER)
            ticks.emplace_back(wp, platform::Clock::the().now_ms());
        return std::nullopt;
    });
    std::uint64_t const t0 = desk().now();
    SetTimer(w, 1, 100, nullptr);
    SetTimer(w, 2, 250, nullptr);
    // One advance of 500 ms fires every deadline in time order; at t0 + 500 both timers are due,
    // and the expected list has timer 1 first.
    desk().advance(500);
    std::vector<std::pair<UINT_PTR, std::uint64_t>> expected { { 1, t0 + 100 }, { 1, t0 + 200 },
        { 2, t0 + 250 }, { 1, t0 + 300 }, { 1, t0 + 400 }, { 1, t0 + 500 }, { 2, t0 + 500 } };
    EXPECT_EQ(ticks, expected);
}

TEST_F(Queue, SettingAnExistingTimerRestartsItsPeriodAndKillingStopsIt)
{
    HWND w = make_popup({ 0, 0, 10, 10 });
    std::vector<std::uint64_t> ticks;
    set_handler(w, [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_TIMER)
            ticks.push_back(platform::Clock::the().now_ms());
        return std::nullopt;
    });
    std::uint64_t const t0 = desk().now();
    SetTimer(w, 2, 5000, nullptr);
    desk().advance(3000);
    SetTimer(w, 2, 5000, nullptr); // restarts: the next tick is 5000 ms from now
    desk().advance(4999);
    EXPECT_TRUE(ticks.empty());
    desk().advance(1);
    // 3000 + 5000 = 8000; the tick that the first SetTimer would have fired at t0 + 5000 never
    // happens, because the reset replaced its deadline.
    EXPECT_EQ(ticks, (std::vector<std::uint64_t> { t0 + 8000 }));
    EXPECT_TRUE(KillTimer(w, 2));
    EXPECT_FALSE(KillTimer(w, 99)); // unknown id: harmless
    // After the kill, even 20000 more milliseconds bring no further tick.
    desk().advance(20000);
    EXPECT_EQ(ticks.size(), 1u);
}

TEST_F(Queue, TimersEndWithTheirWindow)
{
    HWND w = make_popup({ 0, 0, 10, 10 });
    SetTimer(w, 1, 100, nullptr);
    ASSERT_TRUE(platform::next_timer_deadline().has_value());
    DestroyWindow(w);
    // No deadline is left, so the window's timers are removed when it is destroyed, not merely
    // skipped when they fall due.
    EXPECT_FALSE(platform::next_timer_deadline().has_value());
    desk().advance(1000);
    EXPECT_TRUE(calls_of(WM_TIMER).empty());
}

TEST_F(Queue, NestedLoopsShareTheQueueAndQuitEndsTheInnerOne)
{
    HWND w = make_popup({ 0, 0, 10, 10 });
    std::vector<WPARAM> seen;
    set_handler(w, [&](HWND h, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m != k_app)
            return std::nullopt;
        seen.push_back(wp);
        if (wp == 1) {
            // A nested loop, as a modal dialog runs, that sees the next posts.
            PostMessageW(h, k_app, 2, 0);
            PostQuitMessage(3);
            MSG msg;
            // The inner loop dispatches the post of 2 back into this same handler, which re-enters
            // it. The loop ends when it fetches WM_QUIT, whose wParam is the 3 given to
            // PostQuitMessage.
            while (GetMessageW(&msg, nullptr, 0, 0))
                DispatchMessageW(&msg);
            EXPECT_EQ(msg.wParam, 3u);
        }
        return 0;
    });
    PostMessageW(w, k_app, 1, 0);
    desk().run_until_idle();
    // The inner loop consumes the quit, so the outer pump carries on normally, and each value is
    // seen exactly once: 1, then 2.
    EXPECT_EQ(seen, (std::vector<WPARAM> { 1, 2 }));
}

TEST_F(Queue, PeekWithoutRemovingLeavesTheMessage)
{
    HWND w = make_popup({ 0, 0, 10, 10 });
    desk().run_until_idle();
    PostMessageW(w, k_app, 4, 0);
    // A pending post makes the queue non-idle until the post is removed.
    EXPECT_FALSE(platform::queue_is_idle());
    MSG msg {};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(k_app));
    // PM_NOREMOVE left the message in place, so this second peek fetches the same post and removes
    // it.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 4u);
    EXPECT_TRUE(platform::queue_is_idle());
}

} // namespace
