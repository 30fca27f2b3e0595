// The movie window's filter: a window procedure installed on the movie control's window that keeps
// the right-button press from it and turns a double click into the player's full-screen switch.
#pragma once

#include "platform/base/Types.h"
#include "platform/win/WinUser.h"

class CFlashMsgFilter {
public:
    CFlashMsgFilter() = default;
    virtual ~CFlashMsgFilter();

    // Installed with SetWindowLongW(GWL_WNDPROC). WM_RBUTTONDOWN: swallowed. WM_LBUTTONDBLCLK:
    // WM_TOGGLE_FULLSCREEN posted to the window's parent. Everything else: the saved procedure.
    static LRESULT CALLBACK FlashWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    // The procedure the movie window had before; one for the program (one player at a time).
    static WNDPROC s_pfnOldWndProc;
};
