// The test desktop: the headless backend and the virtual clock, input injected at screen points,
// pumping (run_until_idle, advance), idle steps for applications that run their own modal loops,
// captures of windows and the screen, and a reset between tests. Tests never wait on real time.
// [X] input: moves, presses, releases, clicks, double clicks, wheel, keys (with Alt, Ctrl, Shift),
//     the window manager's close box; all through the backend and the one routing path
// [X] run_until_idle: posted, input, paint and due timers until nothing is left, each offered to
//     the pre-dispatch filter first (the class library's PreTranslateMessage walk)
// [X] advance(ms): virtual time moves; due timers fire in time order with pumping between them
// [X] on_idle steps run when the application's own loop goes idle; with no step left virtual time
//     jumps to the next timer; a loop with nothing to wait for fails the test instead of hanging
// [X] captures (composited, z-ordered, layered windows blended) to surfaces and PNG files
#pragma once

#include "platform/base/Types.h"
#include "platform/win/WinUser.h"
#include "platform/win/backend/HeadlessBackend.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class Surface;

struct KeyModifiers {
    bool alt { false };
    bool control { false };
    bool shift { false };
};

class TestDesktop {
public:
    using Button = InputEvent::Button;

    // The desktop; the first call (and any call after another backend was installed) installs the
    // headless backend, switches the clock to virtual time and takes over idle waiting.
    static TestDesktop& the();

    // Destroys every window, empties the queue, forgets timers, capture, focus, steps and logs,
    // and puts the screen (1920x1080, work area 1920x1040), double-click time (500 ms) and a
    // display that iconifies back.
    // The virtual clock keeps its time (it never runs backwards).
    void reset();
    HeadlessBackend& backend();

    // ---- Settings ----
    void set_screen_size(int width, int height);
    void set_work_area(RECT area);
    void set_double_click_time(UINT ms);

    // ---- Input, at screen points. Queued: delivered by the next pump (run_until_idle, advance,
    // or the application's own loop). ----
    void mouse_move(POINT screen);
    void mouse_down(POINT screen, Button button = Button::Left);
    void mouse_up(POINT screen, Button button = Button::Left);
    // Move, press and release at one point.
    void click(POINT screen, Button button = Button::Left);
    // Two clicks at the same virtual time.
    void double_click(POINT screen);
    // `delta` in multiples of WHEEL_DELTA, positive away from the user.
    void wheel(POINT screen, int delta);
    void key_down(UINT virtual_key, KeyModifiers modifiers = {});
    void key_up(UINT virtual_key, KeyModifiers modifiers = {});
    // Press and release.
    void key(UINT virtual_key, KeyModifiers modifiers = {});
    void alt_f4();
    // The window manager's close box on a top-level window.
    void close_request(HWND top_level);

    // ---- Pumping ----
    // Retrieves and dispatches everything queued (posted, input, paints, due timers).
    void run_until_idle();
    // Moves virtual time forward by `ms`, firing due timers in deadline order and pumping between.
    void advance(std::uint64_t ms);
    std::uint64_t now() const;

    // ---- Steps for an application running its own loop ----
    // Adds a step run when the loop is idle. A step returns true when it is done; false keeps it
    // at the front to be tried again at the next idle, after virtual time moves to the next timer.
    void on_idle(std::function<bool()> step);
    std::size_t pending_steps() const { return m_steps.size(); }
    // Called with a message when the loop can make no progress (no step, no timer, nothing
    // queued) or idles longer than the idle limit. Afterwards every idle posts WM_QUIT so the
    // loops end. Default: print the message and abort the process.
    void set_failure_handler(std::function<void(const std::string&)> handler);
    bool failed() const { return m_failed; }
    // Most virtual time the loop may skip to timers while no step finishes (default 10 minutes).
    void set_idle_time_limit(std::uint64_t ms) { m_idle_limit_ms = ms; }
    // True while other threads may still post (e.g. a worker runs). The idle loop then waits for
    // their post, in real time, up to `real_wait_ms` (default 5 s) before treating it as a failure.
    void set_pending_work_probe(std::function<bool()> probe, int real_wait_ms = 5000);

    // ---- Captures ----
    // A top-level window's whole rectangle, or a child's client area, with layered popups blended.
    std::shared_ptr<Surface> capture_window(HWND hwnd);
    std::shared_ptr<Surface> capture_screen();
    // Un-premultiplied 0xAARRGGBB of the composited screen at a point.
    std::uint32_t screen_pixel(POINT screen);
    bool save_png(HWND hwnd, const std::string& path); // null hwnd: the whole screen

    CursorKind cursor() const;

private:
    TestDesktop() = default;
    void install();
    void inject(InputEvent event);
    void idle();
    void fail(const std::string& message);

    HeadlessBackend* m_backend { nullptr };
    std::deque<std::function<bool()>> m_steps;
    std::function<void(const std::string&)> m_failure_handler;
    std::function<bool()> m_pending_work;
    int m_pending_wait_ms { 5000 };
    bool m_failed { false };
    std::uint64_t m_idle_limit_ms { 600'000 };
    std::uint64_t m_progress_at { 0 }; // virtual time a step last finished
};

} // namespace platform
