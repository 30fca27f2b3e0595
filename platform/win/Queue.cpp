// The UI thread's message queue: posted messages (any thread), routed input, synthesized WM_PAINT
// and WM_TIMER, the retrieval and dispatch calls, timers and the drop log.
#include "platform/base/WinError.h"
#include "platform/win/Clock.h"
#include "platform/win/WinUser.h"
#include "platform/win/internal/State.h"

#include <algorithm>
#include <climits>

namespace platform::win {
namespace {

    // A 0,0 pair means no filter; otherwise the bounds are inclusive.
    bool in_range(UINT message, UINT min, UINT max)
    {
        if (min == 0 && max == 0)
            return true;
        return message >= min && message <= max;
    }

    // A null filter matches everything, -1 matches only messages with no window, and any other
    // handle matches that window and its descendants.
    bool window_matches(HWND filter, HWND hwnd)
    {
        if (!filter)
            return true;
        if (filter == reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)))
            return hwnd == nullptr;
        return hwnd == filter || IsChild(filter, hwnd);
    }

    // Stamped with the current tick count and cursor position.
    MSG make_message(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        return MSG { hwnd, message, wParam, lParam, GetTickCount(), state().cursor_pos };
    }

    // Windows to paint, parents before their children, lower top-level windows first.
    void paint_candidates(HWND hwnd, std::vector<HWND>& out)
    {
        Window* w = find(hwnd);
        if (!w || !w->visible() || (!w->is_child() && w->iconic()))
            return;
        out.push_back(hwnd);
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
            paint_candidates(*it, out);
    }

    // Scans the posts in order under the lock, since other threads post. Posts for windows no
    // longer live are moved to the drop log, but only those met before the first match. A pending
    // quit comes after every matching post, as a windowless message; with remove false it stays
    // pending.
    std::optional<MSG> take_posted(HWND filter, UINT min, UINT max, bool remove)
    {
        auto& s = state();
        std::lock_guard lock(s.queue_mutex);
        for (auto it = s.posted.begin(); it != s.posted.end();) {
            if (it->hwnd && !s.live.count(key(it->hwnd))) {
                s.dropped.push_back(platform::DroppedMessage { it->hwnd, it->message, it->wParam,
                    it->lParam, platform::DroppedMessage::Reason::WindowDestroyed });
                it = s.posted.erase(it);
                continue;
            }
            if (window_matches(filter, it->hwnd) && in_range(it->message, min, max)) {
                MSG msg = *it;
                if (remove)
                    s.posted.erase(it);
                return msg;
            }
            ++it;
        }
        if (s.quit_posted && in_range(WM_QUIT, min, max)) {
            MSG msg { nullptr, WM_QUIT, static_cast<WPARAM>(s.quit_code), 0, 0, {} };
            if (remove)
                s.quit_posted = false;
            return msg;
        }
        return std::nullopt;
    }

    void pull_backend_input()
    {
        auto& s = state();
        std::vector<InputEvent> events;
        display_backend().poll_events(events);
        for (auto& event : events)
            s.raw_input.push_back(placed_on_screen(event));
    }

    // Raw events are routed one at a time, only until a routed message exists. Only the front
    // routed message is examined, so input keeps its order. On removal the target is checked again
    // and sent WM_SETCURSOR first, with the hit test in the low word and the mouse message in the
    // high word.
    std::optional<MSG> take_input(HWND filter, UINT min, UINT max, bool remove)
    {
        auto& s = state();
        pull_backend_input();
        for (;;) {
            // Input routed to a window destroyed since then is forgotten.
            while (!s.input_messages.empty() && s.input_messages.front().msg.hwnd
                && !find(s.input_messages.front().msg.hwnd))
                s.input_messages.pop_front();
            if (!s.input_messages.empty() || s.raw_input.empty())
                break;
            InputEvent event = s.raw_input.front();
            s.raw_input.pop_front();
            route_input(event);
        }
        if (s.input_messages.empty())
            return std::nullopt;
        InputMessage input = s.input_messages.front();
        if (!window_matches(filter, input.msg.hwnd) || !in_range(input.msg.message, min, max))
            return std::nullopt;
        if (!remove)
            return input.msg;
        s.input_messages.pop_front();
        if (input.msg.hwnd && !find(input.msg.hwnd))
            return std::nullopt;
        if (input.set_cursor) {
            call_proc(input.msg.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(input.msg.hwnd),
                MAKELPARAM(
                    static_cast<WORD>(input.hit_test), static_cast<WORD>(input.msg.message)));
        }
        return input.msg;
    }

    // Never removes anything: a window keeps being offered until its update region is cleared,
    // which DispatchMessageW enforces.
    std::optional<MSG> take_paint(HWND filter, UINT min, UINT max)
    {
        if (!in_range(WM_PAINT, min, max))
            return std::nullopt;
        auto& s = state();
        std::vector<HWND> candidates;
        for (auto it = s.top_levels.rbegin(); it != s.top_levels.rend(); ++it)
            paint_candidates(*it, candidates);
        for (HWND hwnd : candidates) {
            Window* w = find(hwnd);
            if (w && w->has_update && window_matches(filter, hwnd))
                return make_message(hwnd, WM_PAINT, 0, 0);
        }
        return std::nullopt;
    }

    // Picks the overdue timer with the earliest deadline, ties going to the older timer. Removal
    // reschedules from now rather than from the old deadline, so several missed periods yield a
    // single message. The lParam carries the timer's procedure.
    std::optional<MSG> take_timer(HWND filter, UINT min, UINT max, bool remove)
    {
        if (!in_range(WM_TIMER, min, max))
            return std::nullopt;
        auto& s = state();
        std::uint64_t const now = Clock::the().now_ms();
        Timer* due = nullptr;
        for (auto& timer : s.timers) {
            if (timer.deadline > now || !window_matches(filter, timer.hwnd))
                continue;
            if (!due || timer.deadline < due->deadline
                || (timer.deadline == due->deadline && timer.order < due->order))
                due = &timer;
        }
        if (!due)
            return std::nullopt;
        MSG msg = make_message(due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc));
        if (remove)
            due->deadline = now + due->period_ms;
        return msg;
    }

    // Priority: posts, then input, then posts again, then paint, then timers.
    std::optional<MSG> next_message(HWND filter, UINT min, UINT max, bool remove)
    {
        if (auto msg = take_posted(filter, min, max, remove))
            return msg;
        if (auto msg = take_input(filter, min, max, remove))
            return msg;
        // Routing the display's events may have posted (a close or restore request).
        if (auto msg = take_posted(filter, min, max, remove))
            return msg;
        if (auto msg = take_paint(filter, min, max))
            return msg;
        return take_timer(filter, min, max, remove);
    }

    // Freed only when no window procedure is running.
    void free_graveyard()
    {
        auto& s = state();
        if (s.proc_depth == 0)
            s.graveyard.clear();
    }

    // Nothing is queued: let the idle handler make progress, or wait on the backend until input, a
    // post from another thread, or the next timer deadline.
    void wait_for_work()
    {
        auto& s = state();
        if (s.idle_wait_handler) {
            auto handler = s.idle_wait_handler;
            handler();
            return;
        }
        auto deadline = next_timer_deadline();
        auto& clock = Clock::the();
        if (clock.is_virtual() && deadline) {
            clock.set_virtual_now(*deadline);
            return;
        }
        int timeout = -1;
        if (deadline) {
            std::uint64_t now = clock.now_ms();
            std::uint64_t wait = *deadline > now ? *deadline - now : 0;
            timeout = static_cast<int>(std::min<std::uint64_t>(wait, INT_MAX));
        }
        display_backend().wait_events(timeout);
    }

    // Counts nested retrieval calls for message_loop_depth.
    struct LoopDepth {
        LoopDepth() { ++state().loop_depth; }
        ~LoopDepth() { --state().loop_depth; }
    };

} // namespace

// Only posts aimed at exactly this handle are dropped, and each is logged as WindowDestroyed.
void drop_messages_for(HWND hwnd)
{
    auto& s = state();
    std::lock_guard lock(s.queue_mutex);
    for (auto it = s.posted.begin(); it != s.posted.end();) {
        if (it->hwnd != hwnd) {
            ++it;
            continue;
        }
        s.dropped.push_back(platform::DroppedMessage { it->hwnd, it->message, it->wParam,
            it->lParam, platform::DroppedMessage::Reason::WindowDestroyed });
        it = s.posted.erase(it);
    }
}

void kill_timers_for(HWND hwnd)
{
    auto& timers = state().timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                     [hwnd](const Timer& timer) { return timer.hwnd == hwnd; }),
        timers.end());
}

} // namespace platform::win

using namespace platform::win;

// A null handle is accepted as a thread message. A post to a window that is not live is logged and
// fails; otherwise the backend is woken so a blocked wait returns.
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& s = state();
    {
        std::lock_guard lock(s.queue_mutex);
        if (hwnd && !s.live.count(key(hwnd))) {
            s.dropped.push_back(platform::DroppedMessage { hwnd, message, wParam, lParam,
                platform::DroppedMessage::Reason::PostedToInvalidWindow });
        } else {
            s.posted.push_back(MSG { hwnd, message, wParam, lParam, GetTickCount(), {} });
            if (s.backend)
                s.backend->wake();
            return TRUE;
        }
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

// Runs the procedure directly and synchronously; the queue is not involved.
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return call_proc(hwnd, message, wParam, lParam);
}

// Blocks until a message arrives; returns FALSE only for WM_QUIT and -1 for a null pointer. The
// message is kept for GetMessageTime and GetMessagePos.
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max)
{
    if (!msg)
        return -1;
    LoopDepth depth;
    free_graveyard();
    for (;;) {
        if (auto next = next_message(hwnd, filter_min, filter_max, true)) {
            *msg = *next;
            state().last_message = *msg;
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        wait_for_work();
    }
}

// The last message is recorded only when the message is removed.
BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove)
{
    if (!msg)
        return FALSE;
    LoopDepth depth;
    free_graveyard();
    auto next = next_message(hwnd, filter_min, filter_max, (remove & PM_REMOVE) != 0);
    if (!next)
        return FALSE;
    *msg = *next;
    if ((remove & PM_REMOVE) != 0)
        state().last_message = *msg;
    return TRUE;
}

// queue_is_idle peeks, so routing and dropping happen while waiting.
BOOL WaitMessage()
{
    LoopDepth depth;
    while (platform::queue_is_idle())
        wait_for_work();
    return TRUE;
}

// Generates no character messages; it only reports whether the message is a key message.
BOOL TranslateMessage(const MSG* msg)
{
    if (!msg)
        return FALSE;
    return msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST ? TRUE : FALSE;
}

// A timer with a procedure calls it with the message time, bypassing the window procedure. For
// WM_PAINT the window is looked up again after the call, since the procedure may destroy it, and
// it is validated if BeginPaint was never called.
LRESULT DispatchMessageW(const MSG* msg)
{
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    Window* w = find(msg->hwnd);
    if (!w)
        return 0;
    if (msg->message != WM_PAINT)
        return call_proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    // A window procedure that neither paints nor validates would be asked again for ever; its
    // update region is dropped instead.
    int const painted = w->begin_paint_count;
    LRESULT result = call_proc(msg->hwnd, WM_PAINT, msg->wParam, msg->lParam);
    w = find(msg->hwnd);
    if (w && w->begin_paint_count == painted)
        ValidateRect(msg->hwnd, nullptr);
    map_when_painted(msg->hwnd);
    return result;
}

// A flag, not a queued entry: a second call overwrites the code, and the quit is delivered only
// after all posts.
void PostQuitMessage(int exit_code)
{
    auto& s = state();
    std::lock_guard lock(s.queue_mutex);
    s.quit_posted = true;
    s.quit_code = exit_code;
    if (s.backend)
        s.backend->wake();
}

DWORD GetMessageTime()
{
    return state().last_message.time;
}

// Each coordinate is cut to 16 bits, x in the low word.
DWORD GetMessagePos()
{
    POINT pt = state().last_message.pt;
    return MAKELONG(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
}

// A timer with no window gets a new id from a counter starting at 0x7F01, whatever id is given.
// Periods below USER_TIMER_MINIMUM are raised. A repeated window and id pair resets that timer in
// place and keeps its order. An id of 0 is reported as 1.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc)
{
    auto& s = state();
    if (hwnd && !find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (!hwnd) {
        static UINT_PTR s_next_id = 0x7F00;
        id = ++s_next_id;
    }
    UINT const period = std::max<UINT>(elapse_ms, USER_TIMER_MINIMUM);
    std::uint64_t const deadline = platform::Clock::the().now_ms() + period;
    for (auto& timer : s.timers) {
        if (timer.hwnd == hwnd && timer.id == id) {
            timer.period_ms = period;
            timer.proc = proc;
            timer.deadline = deadline;
            return id == 0 ? 1 : id;
        }
    }
    s.timers.push_back(Timer { hwnd, id, period, proc, deadline, s.next_timer_order++ });
    return id == 0 ? 1 : id;
}

// Removes the single timer matching both window and id.
BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    auto& timers = state().timers;
    auto it = std::find_if(timers.begin(), timers.end(),
        [&](const Timer& timer) { return timer.hwnd == hwnd && timer.id == id; });
    if (it == timers.end())
        return FALSE;
    timers.erase(it);
    return TRUE;
}

namespace platform {

// Returns a copy taken under the lock.
std::vector<DroppedMessage> dropped_messages()
{
    auto& s = state();
    std::lock_guard lock(s.queue_mutex);
    return s.dropped;
}

void clear_dropped_messages()
{
    auto& s = state();
    std::lock_guard lock(s.queue_mutex);
    s.dropped.clear();
}

// Peeking without removal still routes pending raw input and drops posts to dead windows.
bool queue_is_idle()
{
    MSG msg;
    return !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
}

// Covers every timer whatever its window; empty when none exist.
std::optional<std::uint64_t> next_timer_deadline()
{
    std::optional<std::uint64_t> earliest;
    for (auto const& timer : state().timers) {
        if (!earliest || timer.deadline < *earliest)
            earliest = timer.deadline;
    }
    return earliest;
}

namespace {
    // Unlike state(), this static survives resets.
    std::function<bool(MSG&)>& pre_dispatch_filter_slot()
    {
        static std::function<bool(MSG&)>
            s_filter; // a process-wide registration, kept across resets
        return s_filter;
    }
} // namespace

void set_pre_dispatch_filter(std::function<bool(MSG&)> filter)
{
    pre_dispatch_filter_slot() = std::move(filter);
}

const std::function<bool(MSG&)>& pre_dispatch_filter()
{
    return pre_dispatch_filter_slot();
}

void set_idle_wait_handler(std::function<void()> handler)
{
    state().idle_wait_handler = std::move(handler);
}

int message_loop_depth()
{
    return state().loop_depth;
}

} // namespace platform
