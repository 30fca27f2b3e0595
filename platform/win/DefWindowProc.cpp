// Default processing of window messages: closing, system commands, painting, text, cursors,
// activation and the mouse wheel's climb to the parent.
#include "platform/gdi/Gdi.h"
#include "platform/base/CString.h"
#include "platform/win/WinUser.h"
#include "platform/win/internal/State.h"

#include <algorithm>
#include <cwchar>

using namespace platform::win;

namespace {

LRESULT on_syscommand(HWND hwnd, WPARAM wParam)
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
    default: // SC_MOVE, SC_SIZE and the rest need an interactive loop the stand-in does not run
        return 0;
    }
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
    if (!w || LOWORD(static_cast<std::uintptr_t>(lParam)) != HTCLIENT)
        return FALSE;
    if (reinterpret_cast<HWND>(wParam) != hwnd)
        return FALSE;
    HCURSOR cursor = w->window_class->cursor;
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
        return on_syscommand(hwnd, wParam);
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (lParam & (1 << 29)) != 0)
            SendMessageW(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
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
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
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
    case WM_NCHITTEST: {
        POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        RECT window;
        GetWindowRect(hwnd, &window);
        if (!PtInRect(&window, p))
            return HTNOWHERE;
        ScreenToClient(hwnd, &p);
        RECT client;
        GetClientRect(hwnd, &client);
        return PtInRect(&client, p) ? HTCLIENT : HTCAPTION;
    }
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
