// Default processing of window messages: closing, system commands (the system menu among them),
// painting, text, cursors, activation, the frame (hit test, caption drags, box presses, the icon
// and right clicks that open the system menu) and the mouse wheel's climb to the parent.
#include "platform/base/CString.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WinUser.h"
#include "platform/win/internal/State.h"

#include <algorithm>
#include <cwchar>

using namespace platform::win;

namespace {

LRESULT on_syscommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    switch (wParam & 0xFFF0) {
    case SC_CLOSE:
        SendMessageW(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case SC_MINIMIZE:
        ShowWindow(hwnd, SW_MINIMIZE);
        return 0;
    case SC_RESTORE:
        ShowWindow(hwnd, SW_RESTORE);
        return 0;
    case SC_MOVE: // from the caption (HTCAPTION in the low bits) the window follows the pointer
                  // while the left button is down; from the menu, a move from the keyboard runs
        begin_frame_move(hwnd, (wParam & 0x000F) == 0);
        return 0;
    case SC_KEYMENU: // Alt+Space opens the system menu; there is no menu bar for other keys
        if (lParam == L' ')
            open_system_menu(hwnd, system_menu_origin(hwnd), true);
        return 0;
    case SC_MOUSEMENU:
        open_system_menu(hwnd, system_menu_origin(hwnd), false);
        return 0;
    default: // SC_SIZE, SC_MAXIMIZE and the rest are not offered
        return 0;
    }
}

// A press on the caption starts a drag; a press on a box pushes it until the button is released;
// a press on the icon opens the system menu.
LRESULT on_nc_button_down(HWND hwnd, WPARAM hit, LPARAM lParam)
{
    Window* w = find(hwnd);
    switch (hit) {
    case HTCAPTION:
        SendMessageW(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
        return 0;
    case HTSYSMENU:
        SendMessageW(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | HTSYSMENU, lParam);
        return 0;
    case HTCLOSE:
        if (w && system_command_enabled(*w, SC_CLOSE))
            begin_box_press(hwnd, static_cast<UINT>(hit));
        return 0;
    case HTMINBUTTON:
        begin_box_press(hwnd, static_cast<UINT>(hit));
        return 0;
    default:
        return 0;
    }
}

// A release over the pushed box carries out its command.
LRESULT on_nc_button_up(HWND hwnd, WPARAM hit, LPARAM lParam)
{
    auto const& track = state().frame_track;
    if (track.kind != FrameTrack::Kind::Box || track.hwnd != hwnd || !track.released)
        return 0;
    UINT const box = track.box;
    end_frame_track();
    if (hit != box)
        return 0;
    SendMessageW(hwnd, WM_SYSCOMMAND, box == HTCLOSE ? SC_CLOSE : SC_MINIMIZE, lParam);
    return 0;
}

// A right click on the caption or its icon opens the system menu where it happened; a child's goes
// to its parent.
LRESULT on_context_menu(HWND hwnd, LPARAM lParam)
{
    Window* w = find(hwnd);
    if (!w)
        return 0;
    if (w->is_child())
        return find(w->parent)
            ? SendMessageW(w->parent, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), lParam)
            : 0;
    POINT const at { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    UINT const hit = frame_hit_code(*w, at);
    if (hit == HTCAPTION || hit == HTSYSMENU)
        open_system_menu(hwnd, at, false);
    return 0;
}

LRESULT on_nc_activate(HWND hwnd, WPARAM wParam)
{
    Window* w = find(hwnd);
    if (!w)
        return TRUE;
    bool const active = wParam != FALSE;
    if (w->frame_active != active) {
        w->frame_active = active;
        repaint_frame(hwnd);
    }
    return TRUE;
}

LRESULT on_cancel_mode(HWND hwnd)
{
    if (state().frame_track.hwnd == hwnd)
        end_frame_track(true);
    if (GetCapture() == hwnd)
        ReleaseCapture();
    return 0;
}

LRESULT on_set_cursor(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    Window* w = find(hwnd);
    if (!w)
        return FALSE;
    if (w->is_child() && find(w->parent)) {
        if (SendMessageW(w->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
    }
    w = find(hwnd);
    if (!w || reinterpret_cast<HWND>(wParam) != hwnd)
        return FALSE;
    auto const hit = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)));
    if (hit == HTERROR || hit == HTTRANSPARENT)
        return FALSE;
    HCURSOR cursor = hit == HTCLIENT ? w->window_class->cursor : nullptr;
    SetCursor(cursor ? cursor : LoadCursorW(nullptr, IDC_ARROW));
    return TRUE;
}

LRESULT on_get_text(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    Window* w = find(hwnd);
    auto* buffer = reinterpret_cast<wchar_t*>(lParam);
    if (!w || !buffer || wParam == 0)
        return 0;
    std::size_t count = std::min<std::size_t>(w->text.size(), wParam - 1);
    std::wmemcpy(buffer, w->text.data(), count);
    buffer[count] = L'\0';
    return static_cast<LRESULT>(count);
}

LRESULT on_set_text(HWND hwnd, LPARAM lParam)
{
    Window* w = find(hwnd);
    if (!w)
        return FALSE;
    auto const* text = reinterpret_cast<const wchar_t*>(lParam);
    w->text = text ? text : L"";
    auto& s = state();
    if (!w->is_child() && w->backend_surface && s.backend) {
        s.backend->set_title(w->backend_surface, platform::wide_to_utf8(w->text));
    }
    repaint_frame(hwnd);
    return TRUE;
}

LRESULT on_erase_background(HWND hwnd, WPARAM wParam)
{
    Window* w = find(hwnd);
    if (!w || !w->window_class->background)
        return 0;
    RECT client { 0, 0, w->client_width(), w->client_height() };
    return FillRect(reinterpret_cast<HDC>(wParam), &client, w->window_class->background) ? 1 : 0;
}

} // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = find(hwnd);
    if (!w)
        return 0;
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        return on_syscommand(hwnd, wParam, lParam);
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (lParam & (1 << 29)) != 0)
            SendMessageW(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
        else if (wParam == VK_SPACE && (lParam & (1 << 29)) != 0)
            SendMessageW(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, L' ');
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint {};
        BeginPaint(hwnd, &paint);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return on_erase_background(hwnd, wParam);
    case WM_SETCURSOR:
        return on_set_cursor(hwnd, wParam, lParam);
    case WM_SETTEXT:
        return on_set_text(hwnd, lParam);
    case WM_GETTEXT:
        return on_get_text(hwnd, wParam, lParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !w->iconic()) {
            HWND focus = GetFocus();
            if (!focus || GetAncestor(focus, GA_ROOT) != hwnd)
                SetFocus(hwnd);
        }
        return 0;
    case WM_MOUSEACTIVATE:
        if (w->is_child() && find(w->parent)) {
            LRESULT answer = SendMessageW(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (answer)
                return answer;
        }
        return MA_ACTIVATE;
    case WM_CANCELMODE:
        return on_cancel_mode(hwnd);
    case WM_NCACTIVATE:
        return on_nc_activate(hwnd, wParam);
    case WM_NCLBUTTONDOWN:
        return on_nc_button_down(hwnd, wParam, lParam);
    case WM_NCLBUTTONUP:
        return on_nc_button_up(hwnd, wParam, lParam);
    case WM_NCRBUTTONUP:
        return SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), lParam);
    case WM_CONTEXTMENU:
        return on_context_menu(hwnd, lParam);
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        if (w->is_child() && find(w->parent))
            return SendMessageW(w->parent, message, wParam, lParam);
        return 0;
    case WM_SETICON: {
        int index = wParam == ICON_SMALL ? 0 : 1;
        HICON old = w->icons[index];
        w->icons[index] = reinterpret_cast<HICON>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(w->icons[wParam == ICON_SMALL ? 0 : 1]);
    case WM_NCHITTEST:
        return frame_hit_code(*w, { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
    default:
        return 0;
    }
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!proc)
        return 0;
    return proc(hwnd, message, wParam, lParam);
}
