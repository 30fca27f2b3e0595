// The movie window's filter procedure.
#include "player/FlashMsgFilter.h"

#include "content/Messages.h"

// Null until the previous procedure is stored here; while it stays null, FlashWndProc passes
// unhandled messages to DefWindowProcW instead.
WNDPROC CFlashMsgFilter::s_pfnOldWndProc = nullptr;

CFlashMsgFilter::~CFlashMsgFilter() = default;

LRESULT CALLBACK CFlashMsgFilter::FlashWndProc(
    HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Returning 0 without calling the saved procedure means the movie control never sees the
    // press.
    if (message == WM_RBUTTONDOWN)
        return 0;
    // Posted rather than sent, so the parent handles the toggle after this message has returned.
    if (message == WM_LBUTTONDBLCLK) {
        ::PostMessageW(::GetParent(hWnd), WM_TOGGLE_FULLSCREEN, 0, 0);
        return 0;
    }
    if (!s_pfnOldWndProc)
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    return ::CallWindowProcW(s_pfnOldWndProc, hWnd, message, wParam, lParam);
}
