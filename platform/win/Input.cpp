// Input routing: backend events become mouse and key messages through one path (hit testing by
// WM_NCHITTEST, client and non-client messages, capture, disabled windows, double clicks, mouse
// leave, caption drags and box presses, wheel and keys to the focus window), plus capture, cursor
// and key-state calls.
#include "platform/win/Clock.h"
#include "platform/win/WinUser.h"
#include "platform/win/internal/State.h"

#include <cstdlib>

namespace platform::win {
namespace {

    using Button = InputEvent::Button;
    using Kind = InputEvent::Kind;

    // The index into s.buttons. Other buttons give -1, and route_mouse leaves button state alone
    // for them.
    int button_index(Button button)
    {
        switch (button) {
        case Button::Left:
            return 0;
        case Button::Right:
            return 1;
        case Button::Middle:
            return 2;
        default:
            return -1;
        }
    }

    UINT button_message(Button button, bool down)
    {
        switch (button) {
        case Button::Left:
            return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        case Button::Right:
            return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        case Button::Middle:
            return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        default:
            return 0;
        }
    }

    // The button bits come from the stored button state, which route_mouse has already updated for
    // this event. The shift and control bits come from the event itself.
    WPARAM key_flags(const InputEvent& event)
    {
        auto& s = state();
        WPARAM flags = 0;
        if (s.buttons[0])
            flags |= MK_LBUTTON;
        if (s.buttons[1])
            flags |= MK_RBUTTON;
        if (s.buttons[2])
            flags |= MK_MBUTTON;
        if (event.shift)
            flags |= MK_SHIFT;
        if (event.control)
            flags |= MK_CONTROL;
        return flags;
    }

    // Each coordinate is cut to a signed 16-bit word, so negative positions survive. Example: x =
    // -5 is stored as 0xFFFB in the low word.
    LPARAM point_param(POINT p)
    {
        return MAKELPARAM(
            static_cast<WORD>(static_cast<SHORT>(p.x)), static_cast<WORD>(static_cast<SHORT>(p.y)));
    }

    // Surface 0 means the coordinates are already on screen. Otherwise the owning window's
    // top-left corner is added. An unknown surface leaves x and y as given.
    POINT screen_point(const InputEvent& event)
    {
        if (event.surface == 0)
            return { event.x, event.y };
        for (auto& [handle, w] : state().windows) {
            if (w->backend_surface == event.surface)
                return { w->rect.left + event.x, w->rect.top + event.y };
        }
        return { event.x, event.y };
    }

    // Surface 0, or a surface no window owns, falls back to the active window, which may itself be
    // null.
    HWND window_of_surface(SurfaceId surface)
    {
        for (auto& [handle, w] : state().windows) {
            if (surface != 0 && w->backend_surface == surface)
                return w->handle;
        }
        return state().active;
    }

    // Queues one message stamped with the tick count and the screen point. set_cursor and the hit
    // code travel with it for whatever consumes input_messages.
    void push(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT screen, bool set_cursor,
        UINT hit = HTCLIENT)
    {
        InputMessage input;
        input.msg = MSG { hwnd, message, wParam, lParam, GetTickCount(), screen };
        input.set_cursor = set_cursor;
        input.hit_test = hit;
        state().input_messages.push_back(input);
    }

    // The armed window gets one WM_MOUSELEAVE, and the arming is cleared, once the pointer is over
    // another window or over the armed window's non-client part.
    void check_mouse_leave(HWND under, UINT hit)
    {
        auto& s = state();
        if (!s.mouse_leave_window)
            return;
        if (under == s.mouse_leave_window && hit == HTCLIENT)
            return;
        HWND left = s.mouse_leave_window;
        s.mouse_leave_window = nullptr;
        PostMessageW(left, WM_MOUSELEAVE, 0, 0);
    }

    // A press becomes a double click when it repeats the last press of the same button on the
    // same window soon enough and near enough: always in the non-client area, in the client
    // area of CS_DBLCLKS windows.
    UINT press_message(HWND target, UINT message, POINT screen, bool non_client)
    {
        auto& s = state();
        std::uint64_t const now = Clock::the().now_ms();
        auto& last = s.last_press;
        Window* w = find(target);
        bool const wants = w && (non_client || (w->window_class->style & CS_DBLCLKS) != 0);
        int const half_x = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
        int const half_y = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        // Example: if SM_CXDOUBLECLK is 4, the second press may lie at most 2 pixels from the
        // first horizontally.
        bool const repeat = last.valid && last.hwnd == target && last.message == message
            && now - last.time <= s.double_click_ms && std::abs(screen.x - last.point.x) <= half_x
            && std::abs(screen.y - last.point.y) <= half_y;
        if (repeat && wants) {
            // The pair is consumed, so a third quick press starts a new pair instead of a second
            // double click.
            last.valid = false;
            // The offset from DOWN to DBLCLK is the same for all three buttons, in both client and
            // non-client messages.
            return message + (WM_LBUTTONDBLCLK - WM_LBUTTONDOWN);
        }
        last = { target, message, screen, now, true };
        return message;
    }

    // Activates the clicked window's top-level window unless it answers WM_MOUSEACTIVATE with a
    // no-activate code. False when the click is to be eaten.
    bool mouse_activate(HWND target, UINT message, UINT hit)
    {
        auto& s = state();
        HWND root = root_of(target);
        // A click in the already active top-level window, or in one with WS_EX_NOACTIVATE, sends
        // no WM_MOUSEACTIVATE and is delivered.
        if (!root || root == s.active)
            return true;
        Window* r = find(root);
        if (r && (r->ex_style & WS_EX_NOACTIVATE) != 0)
            return true;
        LRESULT answer = SendMessageW(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
            MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
        if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT)
            SetActiveWindow(root);
        // The click is also eaten when the target was destroyed while answering.
        return answer != MA_ACTIVATEANDEAT && answer != MA_NOACTIVATEANDEAT && find(target);
    }

    // The window's own answer to WM_NCHITTEST at a screen point.
    UINT hit_code_at(HWND hwnd, POINT screen)
    {
        if (!find(hwnd))
            return HTNOWHERE;
        return static_cast<UINT>(SendMessageW(hwnd, WM_NCHITTEST, 0, point_param(screen)));
    }

    // HTERROR and HTTRANSPARENT: the window takes no mouse message at that point.
    bool refuses_input(UINT hit)
    {
        return hit == static_cast<UINT>(HTERROR) || hit == static_cast<UINT>(HTTRANSPARENT);
    }

    // The client message for the event; 0 for a button the window system does not know.
    UINT client_message(const InputEvent& event)
    {
        if (event.kind == Kind::MouseMove)
            return WM_MOUSEMOVE;
        return button_message(event.button, event.kind == Kind::MouseDown);
    }

    // A mouse message for `target`: client messages carry key flags and a client point,
    // non-client ones the hit-test code and the screen point.
    void deliver_mouse(const InputEvent& event, HWND target, POINT screen, UINT hit, bool captured)
    {
        UINT message = client_message(event);
        if (message == 0)
            return;
        // Under capture, every message is a client message, even when the pointer is outside the
        // client area. The subtraction maps each client mouse message to its non-client
        // counterpart.
        bool const client = captured || hit == HTCLIENT;
        if (!client)
            message -= WM_MOUSEMOVE - WM_NCMOUSEMOVE;
        if (event.kind == Kind::MouseDown) {
            // Only uncaptured presses ask for activation, and an eaten press ends here.
            if (!captured && !mouse_activate(target, message, hit))
                return;
            message = press_message(target, message, screen, !client);
        }
        Window* w = find(target);
        if (!w)
            return;
        POINT const origin = client_origin_on_screen(*w);
        POINT const client_point { screen.x - origin.x, screen.y - origin.y };
        WPARAM const wParam = client ? key_flags(event) : static_cast<WPARAM>(hit);
        LPARAM const lParam = point_param(client ? client_point : screen);
        // Releases and captured messages do not ask for a cursor update.
        bool const set_cursor = !captured && event.kind != Kind::MouseUp;
        push(target, message, wParam, lParam, screen, set_cursor, hit);
    }

    // A caption drag or a box press runs: the pointer moves the window or pushes the box, the
    // left button's release ends it. Other buttons do nothing meanwhile.
    void route_frame_track(const InputEvent& event, POINT screen)
    {
        auto& track = state().frame_track;
        Window* w = find(track.hwnd);
        // A track whose window is gone, hidden or disabled ends, and a move is put back at its
        // start.
        if (!w || !visible_with_ancestors(*w) || !enabled_with_ancestors(*w)) {
            end_frame_track(true);
            return;
        }
        // A move from the keyboard ends with a click; the press is eaten.
        bool const released = event.kind == Kind::MouseUp
            && (event.button == Button::Left || (track.keyboard && event.button != Button::None));
        if (event.kind != Kind::MouseMove && !released)
            return;
        if (track.kind == FrameTrack::Kind::Move) {
            move_with_pointer(screen);
            if (released)
                end_frame_track();
            return;
        }
        // For a box press, the box shows pushed exactly while the window's own hit test names that
        // box under the pointer.
        UINT const hit = hit_code_at(track.hwnd, screen);
        set_box_pushed(hit == track.box);
        if (!released)
            return;
        if (hit != track.box) {
            end_frame_track();
            return;
        }
        // A release over the box queues WM_NCLBUTTONUP and leaves the track marked released rather
        // than ending it. Anything still marked on the next mouse event is ended in route_mouse.
        track.released = true;
        push(track.hwnd, WM_NCLBUTTONUP, hit, point_param(screen), screen, false, hit);
    }

    void route_wheel(const InputEvent& event, POINT screen)
    {
        auto& s = state();
        // The wheel goes to the focus window, or else the active one, not to the window under the
        // pointer. The key flags fill the low word and the signed delta the high word.
        HWND target = s.focus ? s.focus : s.active;
        Window* w = find(target);
        if (!w || !enabled_with_ancestors(*w))
            return;
        WPARAM wParam = MAKEWPARAM(static_cast<WORD>(key_flags(event)),
            static_cast<WORD>(static_cast<SHORT>(event.wheel_delta)));
        push(target, WM_MOUSEWHEEL, wParam, point_param(screen), screen, false);
    }

    void route_mouse(const InputEvent& event)
    {
        auto& s = state();
        POINT const screen = screen_point(event);
        s.cursor_pos = screen;
        // Button state is updated before any routing, so key_flags and begin_frame_move see this
        // event's button.
        int const index = button_index(event.button);
        if (event.kind == Kind::MouseDown && index >= 0)
            s.buttons[index] = true;
        if (event.kind == Kind::MouseUp && index >= 0)
            s.buttons[index] = false;
        if (event.kind == Kind::MouseWheel) {
            route_wheel(event, screen);
            return;
        }
        // A box released earlier whose WM_NCLBUTTONUP was handled without DefWindowProcW.
        if (s.frame_track.released)
            end_frame_track();
        if (s.frame_track.hwnd) {
            route_frame_track(event, screen);
            return;
        }
        // Order matters here: leave tracking sees the real window under the pointer even while
        // capture redirects the message. Disabled windows and transparent or error hit codes drop
        // uncaptured events.
        HWND const under = hit_test(screen, true);
        UINT const hit = hit_code_at(under, screen);
        check_mouse_leave(under, hit);
        if (s.capture) {
            deliver_mouse(event, s.capture, screen, HTCLIENT, true);
            return;
        }
        Window* w = find(under);
        if (!w || !enabled_with_ancestors(*w) || refuses_input(hit))
            return;
        deliver_mouse(event, under, screen, hit, false);
    }

    void route_key(const InputEvent& event)
    {
        auto& s = state();
        bool const down = event.kind == Kind::KeyDown;
        // was_down marks auto-repeat, which sets the previous-state bit of a key-down.
        bool const was_down = s.keys_down.count(event.virtual_key) != 0;
        if (down)
            s.keys_down.insert(event.virtual_key);
        else
            s.keys_down.erase(event.virtual_key);
        // Keys are eaten while a drag or a box press runs; Escape cancels it. A move from the
        // keyboard takes arrows and Enter too.
        if (s.frame_track.hwnd && !s.frame_track.released) {
            if (s.frame_track.keyboard)
                move_with_key(event.virtual_key, down);
            else if (down && event.virtual_key == VK_ESCAPE)
                end_frame_track(true);
            return;
        }
        HWND target = s.focus ? s.focus : s.active;
        if (!find(target))
            return;
        // Any key with Alt held, and F10 even without Alt, is sent as a system key.
        bool const system = event.alt || event.virtual_key == VK_F10;
        UINT message
            = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
        // The repeat count is 1, bit 29 means Alt, bit 30 the previous state, and bit 31 the
        // transition. Example: a first Alt+F4 press gives 0x20000001, and its release gives
        // 0xE0000001.
        std::uint32_t lParam = 1;
        if (event.alt)
            lParam |= 1u << 29;
        if (!down)
            lParam |= (1u << 30) | (1u << 31);
        else if (was_down)
            lParam |= 1u << 30;
        push(target, message, event.virtual_key, static_cast<LPARAM>(lParam), s.cursor_pos, false);
    }

} // namespace

void route_input(const InputEvent& event)
{
    auto& s = state();
    // The event's modifier flags are stored for every event so GetKeyState can report them.
    s.alt_down = event.alt;
    s.control_down = event.control;
    s.shift_down = event.shift;
    switch (event.kind) {
    case Kind::MouseMove:
    case Kind::MouseUp:
    case Kind::MouseWheel:
        route_mouse(event);
        return;
    case Kind::MouseDown:
        // A press on any window of the program gives the program the keyboard back, wherever
        // another program left the display's focus.
        route_mouse(event);
        // Focus is taken after routing, so window code run for the press comes first.
        focus_active_surface();
        return;
    case Kind::KeyDown:
    case Kind::KeyUp:
        route_key(event);
        return;
    case Kind::CloseRequest:
        // A close request from the display becomes SC_CLOSE, leaving the window procedure to
        // decide whether the window closes.
        if (HWND hwnd = window_of_surface(event.surface))
            PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    case Kind::Expose:
        if (Window* w = find(window_of_surface(event.surface)))
            present(*w, nullptr);
        return;
    case Kind::Minimize:
        if (HWND hwnd = window_of_surface(event.surface))
            on_surface_iconified(hwnd);
        return;
    case Kind::Restore:
        // A restore is posted only for a window that is iconic.
        if (HWND hwnd = window_of_surface(event.surface); hwnd && IsIconic(hwnd))
            PostMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        return;
    case Kind::Quit:
        PostQuitMessage(0);
        return;
    }
}

// True for a key held when a keyboard move began. Its release is consumed and removes it from
// held, so later presses of that key count.
bool is_held_key_event(std::set<UINT>& held, UINT virtual_key, bool down)
{
    if (held.count(virtual_key) == 0)
        return false;
    if (!down)
        held.erase(virtual_key);
    return true;
}

// The capture owner and the double-click time are not touched here.
void reset_input_state()
{
    auto& s = state();
    s.raw_input.clear();
    s.input_messages.clear();
    s.cursor_pos = {};
    s.cursor = nullptr;
    s.cursor_kind = CursorKind::Arrow;
    s.mouse_leave_window = nullptr;
    s.last_mouse_window = nullptr;
    s.buttons[0] = s.buttons[1] = s.buttons[2] = false;
    s.keys_down.clear();
    s.alt_down = s.control_down = s.shift_down = false;
    s.last_press = {};
    s.frame_track = {};
}

void forget_window_in_input(HWND hwnd)
{
    auto& s = state();
    if (s.mouse_leave_window == hwnd)
        s.mouse_leave_window = nullptr;
    if (s.last_press.hwnd == hwnd)
        s.last_press = {};
    if (s.last_mouse_window == hwnd)
        s.last_mouse_window = nullptr;
    // The track is dropped without any messages, since the window is going away. The backend grab
    // is released unless a SetCapture owner still needs it.
    if (s.frame_track.hwnd == hwnd) {
        s.frame_track = {};
        if (!s.capture)
            display_backend().capture_mouse(false);
    }
}

// Converts a surface-relative mouse event to screen coordinates with surface 0, using the window
// positions at the time of the call. screen_point later returns those coordinates unchanged. Key
// and other events are returned as they are.
InputEvent placed_on_screen(const InputEvent& event)
{
    bool const mouse = event.kind == Kind::MouseMove || event.kind == Kind::MouseDown
        || event.kind == Kind::MouseUp || event.kind == Kind::MouseWheel;
    if (!mouse || event.surface == 0)
        return event;
    InputEvent placed = event;
    POINT const screen = screen_point(event);
    placed.surface = 0;
    placed.x = screen.x;
    placed.y = screen.y;
    return placed;
}

} // namespace platform::win

using namespace platform::win;

// A running drag or box press ends first. The backend grab starts only when nothing held capture
// before. The previous holder, if it is another live window, gets WM_CAPTURECHANGED naming the new
// one.
HWND SetCapture(HWND hwnd)
{
    auto& s = state();
    if (!find(hwnd))
        return nullptr;
    end_frame_track();
    HWND const old = s.capture;
    s.capture = hwnd;
    if (!old)
        platform::display_backend().capture_mouse(true);
    if (old && old != hwnd && find(old))
        call_proc(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

// Succeeds even when nothing holds capture. The former holder gets WM_CAPTURECHANGED with a null
// lParam.
BOOL ReleaseCapture()
{
    auto& s = state();
    HWND const old = s.capture;
    if (!old)
        return TRUE;
    s.capture = nullptr;
    platform::display_backend().capture_mouse(false);
    if (find(old))
        call_proc(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    return state().capture;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track)
{
    auto& s = state();
    if (!track)
        return FALSE;
    // A query reports the armed window and never changes the arming.
    if ((track->dwFlags & TME_QUERY) != 0) {
        track->hwndTrack = s.mouse_leave_window;
        track->dwFlags = s.mouse_leave_window ? TME_LEAVE : 0;
        return TRUE;
    }
    if (!find(track->hwndTrack))
        return FALSE;
    if ((track->dwFlags & TME_CANCEL) != 0) {
        if ((track->dwFlags & TME_LEAVE) != 0 && s.mouse_leave_window == track->hwndTrack)
            s.mouse_leave_window = nullptr;
        return TRUE;
    }
    if ((track->dwFlags & TME_LEAVE) == 0)
        return TRUE;
    // When the pointer is already off the window's client area, WM_MOUSELEAVE is posted at once
    // and nothing is armed. Otherwise arming replaces any other armed window, which receives its
    // leave first.
    HWND const under = hit_test(s.cursor_pos, true);
    if (under != track->hwndTrack || hit_code_at(under, s.cursor_pos) != HTCLIENT) {
        PostMessageW(track->hwndTrack, WM_MOUSELEAVE, 0, 0);
        return TRUE;
    }
    if (s.mouse_leave_window && s.mouse_leave_window != track->hwndTrack)
        PostMessageW(s.mouse_leave_window, WM_MOUSELEAVE, 0, 0);
    s.mouse_leave_window = track->hwndTrack;
    return TRUE;
}

BOOL GetCursorPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    *point = state().cursor_pos;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    // Only the stored position changes, and no mouse event is generated.
    state().cursor_pos = { x, y };
    return TRUE;
}

// Only the high "down" bit is ever set; no toggle bit is reported. Mouse buttons come from the
// button state. Alt, Ctrl and Shift also count as down when the last event carried that modifier.
SHORT GetKeyState(int virtual_key)
{
    auto& s = state();
    bool down = s.keys_down.count(static_cast<UINT>(virtual_key)) != 0;
    if (virtual_key == VK_LBUTTON)
        down = s.buttons[0];
    else if (virtual_key == VK_RBUTTON)
        down = s.buttons[1];
    else if (virtual_key == VK_MBUTTON)
        down = s.buttons[2];
    else if (virtual_key == VK_MENU)
        down = down || s.alt_down;
    else if (virtual_key == VK_CONTROL)
        down = down || s.control_down;
    else if (virtual_key == VK_SHIFT)
        down = down || s.shift_down;
    return down ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetAsyncKeyState(int virtual_key)
{
    // The same stored state answers both calls.
    return GetKeyState(virtual_key);
}

UINT GetDoubleClickTime()
{
    return state().double_click_ms;
}
