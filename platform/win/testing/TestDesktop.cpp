// The test desktop: headless display, virtual clock, injected input, pumping and idle steps.
#include "platform/win/testing/TestDesktop.h"

#include "platform/gdi/Surface.h"
#include "platform/win/Clock.h"
#include "platform/win/ShellApi.h"
#include "platform/win/Windowing.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

// Each call compares the installed display backend's address with the one this desktop made, so
// after a test installs another backend the next call brings back the headless backend, virtual
// time and the idle handler.
TestDesktop& TestDesktop::the()
{
    static TestDesktop s_desktop;
    if (!s_desktop.m_backend || &display_backend() != s_desktop.m_backend)
        s_desktop.install();
    return s_desktop;
}

void TestDesktop::install()
{
    // Ownership of the backend passes to set_display_backend; m_backend keeps only the raw pointer
    // that the() and reset() compare against to notice a replacement.
    auto backend = std::make_unique<HeadlessBackend>();
    m_backend = backend.get();
    set_display_backend(std::move(backend));
    if (!Clock::the().is_virtual())
        Clock::the().use_virtual();
    // The lambda captures this, which stays valid because the instance made in the() is a
    // function-local static.
    set_idle_wait_handler([this] { idle(); });
}

void TestDesktop::reset()
{
    reset_windowing();
    clear_shell_execute_log();
    m_steps.clear();
    m_failed = false;
    m_pending_work = nullptr;
    m_idle_limit_ms = 600'000;
    // The idle limit is counted from here, so idle time from a previous test does not count
    // against the next one.
    m_progress_at = Clock::the().now_ms();
    if (!m_backend || &display_backend() != m_backend)
        install();
    // Set again even when no reinstall happened, replacing any idle handler a test put in place.
    set_idle_wait_handler([this] { idle(); });
    m_backend->set_screen_size({ 1920, 1080 });
    m_backend->set_work_area({ 0, 0, 1920, 1040 });
    m_backend->set_iconifies(true);
    // Polling into a throwaway vector drops input that was injected but never pumped, so it cannot
    // reach the next test's windows.
    std::vector<InputEvent> stale;
    m_backend->poll_events(stale);
}

HeadlessBackend& TestDesktop::backend()
{
    return *m_backend;
}

void TestDesktop::set_screen_size(int width, int height)
{
    m_backend->set_screen_size({ width, height });
}

void TestDesktop::set_work_area(RECT area)
{
    m_backend->set_work_area(area);
}

void TestDesktop::set_double_click_time(UINT ms)
{
    platform::set_double_click_time(ms);
}

void TestDesktop::inject(InputEvent event)
{
    m_backend->inject(event);
}

namespace {

    InputEvent mouse_event(InputEvent::Kind kind, POINT screen, InputEvent::Button button)
    {
        InputEvent event;
        event.kind = kind;
        event.x = screen.x;
        event.y = screen.y;
        event.button = button;
        return event;
    }

} // namespace

void TestDesktop::mouse_move(POINT screen)
{
    inject(mouse_event(InputEvent::Kind::MouseMove, screen, InputEvent::Button::None));
}

void TestDesktop::mouse_down(POINT screen, Button button)
{
    inject(mouse_event(InputEvent::Kind::MouseDown, screen, button));
}

void TestDesktop::mouse_up(POINT screen, Button button)
{
    inject(mouse_event(InputEvent::Kind::MouseUp, screen, button));
}

void TestDesktop::click(POINT screen, Button button)
{
    mouse_move(screen);
    mouse_down(screen, button);
    mouse_up(screen, button);
}

void TestDesktop::double_click(POINT screen)
{
    click(screen);
    click(screen);
}

void TestDesktop::wheel(POINT screen, int delta)
{
    InputEvent event = mouse_event(InputEvent::Kind::MouseWheel, screen, InputEvent::Button::None);
    event.wheel_delta = delta;
    inject(event);
}

void TestDesktop::key_down(UINT virtual_key, KeyModifiers modifiers)
{
    InputEvent event;
    event.kind = InputEvent::Kind::KeyDown;
    event.virtual_key = virtual_key;
    event.alt = modifiers.alt;
    event.control = modifiers.control;
    event.shift = modifiers.shift;
    inject(event);
}

void TestDesktop::key_up(UINT virtual_key, KeyModifiers modifiers)
{
    InputEvent event;
    event.kind = InputEvent::Kind::KeyUp;
    event.virtual_key = virtual_key;
    event.alt = modifiers.alt;
    event.control = modifiers.control;
    event.shift = modifiers.shift;
    inject(event);
}

void TestDesktop::key(UINT virtual_key, KeyModifiers modifiers)
{
    key_down(virtual_key, modifiers);
    key_up(virtual_key, modifiers);
}

void TestDesktop::alt_f4()
{
    key(VK_F4, KeyModifiers { true, false, false });
}

void TestDesktop::close_request(HWND top_level)
{
    // The close is posted, not sent, so it arrives only when a pump or the application's loop next
    // retrieves messages.
    PostMessageW(top_level, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void TestDesktop::run_until_idle()
{
    MSG msg;
    for (long count = 0; PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++count) {
        // A pass that retrieves more than a million messages is treated as endless and fails
        // instead of hanging the test.
        if (count > 1'000'000) {
            fail("run_until_idle: the queue never empties (a message keeps posting itself?)");
            return;
        }
        // WM_QUIT, including the one fail() posts, is removed and dropped here so this pump keeps
        // draining the queue.
        if (msg.message == WM_QUIT)
            continue;
        // A filter that returns true has consumed the message, which is then neither translated
        // nor dispatched.
        if (auto const& filter = pre_dispatch_filter(); filter && filter(msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void TestDesktop::advance(std::uint64_t ms)
{
    auto& clock = Clock::the();
    // The target is taken before any pumping. Example: at 1000 with ms 250 and timers due at 1100
    // and 1300, the clock steps to 1100 and pumps, stops because 1300 > 1250, then sets 1250 and
    // pumps once more.
    std::uint64_t const target = clock.now_ms() + ms;
    run_until_idle();
    for (;;) {
        auto deadline = next_timer_deadline();
        if (!deadline || *deadline > target)
            break;
        clock.set_virtual_now(*deadline);
        run_until_idle();
    }
    clock.set_virtual_now(target);
    run_until_idle();
}

std::uint64_t TestDesktop::now() const
{
    return Clock::the().now_ms();
}

void TestDesktop::on_idle(std::function<bool()> step)
{
    m_steps.push_back(std::move(step));
}

void TestDesktop::set_failure_handler(std::function<void(const std::string&)> handler)
{
    m_failure_handler = std::move(handler);
}

void TestDesktop::set_pending_work_probe(std::function<bool()> probe, int real_wait_ms)
{
    m_pending_work = std::move(probe);
    m_pending_wait_ms = real_wait_ms;
}

void TestDesktop::fail(const std::string& message)
{
    // PostQuitMessage runs on every call so each nested loop still gets a quit, but only the first
    // failure reaches the handler or aborts; if a handler returns, the test carries on with
    // failed() true.
    bool const first = !m_failed;
    m_failed = true;
    PostQuitMessage(1);
    if (!first)
        return;
    if (m_failure_handler) {
        m_failure_handler(message);
        return;
    }
    std::fprintf(stderr, "TestDesktop: %s\n", message.c_str());
    std::abort();
}

// Called by the application's loop when nothing is queued.
void TestDesktop::idle()
{
    auto& clock = Clock::the();
    if (m_failed) {
        PostQuitMessage(1);
        return;
    }
    if (!m_steps.empty()) {
        // The step is popped before it runs, so steps it adds with on_idle queue behind it; an
        // unfinished step goes back to the front and keeps its turn.
        auto step = std::move(m_steps.front());
        m_steps.pop_front();
        if (step()) {
            m_progress_at = clock.now_ms();
            return;
        }
        m_steps.push_front(std::move(step));
        // If the step left messages queued, return so the loop dispatches them before virtual time
        // moves.
        if (!queue_is_idle())
            return;
    }
    if (m_pending_work && m_pending_work()) {
        // Waits in real time for another thread's post; any event or queued message ends this idle
        // so the loop can dispatch it. If the probe reports nothing pending after the wait, the
        // timer jump below goes ahead.
        if (m_backend->wait_events(m_pending_wait_ms) || !queue_is_idle())
            return;
        if (m_pending_work()) {
            fail("background work posted nothing within the real-time limit");
            return;
        }
    }
    auto deadline = next_timer_deadline();
    if (!deadline) {
        fail(m_steps.empty() ? "the message loop is idle with no step left, no timer and nothing "
                               "queued (did the test forget to close a window?)"
                             : "an idle step waits for something, but no timer runs and nothing "
                               "is queued");
        return;
    }
    // Example: the last step finished at 0 with the default limit of 600000, so a next timer due
    // at 700000 fails the test instead of being jumped to.
    if (*deadline > m_progress_at + m_idle_limit_ms) {
        fail("the message loop idled past the idle time limit with "
            + std::to_string(m_steps.size()) + " step(s) left");
        return;
    }
    // Jumping the clock makes that timer due, so the next retrieval delivers it.
    clock.set_virtual_now(*deadline);
}

std::shared_ptr<Surface> TestDesktop::capture_window(HWND hwnd)
{
    return compose_window(hwnd);
}

std::shared_ptr<Surface> TestDesktop::capture_screen()
{
    return compose_screen();
}

std::uint32_t TestDesktop::screen_pixel(POINT screen)
{
    auto surface = compose_screen();
    // A missing surface yields 0, the same value as a fully transparent black pixel.
    return surface ? surface->pixel(screen.x, screen.y) : 0;
}

bool TestDesktop::save_png(HWND hwnd, const std::string& path)
{
    // A null hwnd captures the whole screen; false when nothing could be composed or the PNG could
    // not be written.
    auto surface = hwnd ? compose_window(hwnd) : compose_screen();
    return surface && surface->write_png(path);
}

CursorKind TestDesktop::cursor() const
{
    return current_cursor();
}

} // namespace platform
