// CWnd, the class library's window object: a C++ object bound to one HWND whose window procedure
// sends every message through the virtual WindowProc and then the class's message map.
// [X] m_hWnd set on the window's first message (before WM_NCCREATE/WM_CREATE handlers run) and
//     NULL after WM_NCDESTROY; FromHandle (temporary wrappers for foreign windows),
//     FromHandlePermanent
// [X] Create/CreateEx, AfxRegisterWndClass, the default child class (CS_DBLCLKS | CS_HREDRAW |
//     CS_VREDRAW, arrow cursor); the window procedure is a plain WNDPROC, so GWL_WNDPROC
//     subclassing by others keeps working
// [X] WindowProc -> OnWndMsg -> message map -> DefWindowProc; Default() with the message being
//     dispatched; OnCommand by (id, code) with no reflection; OnNotify by (idFrom, code)
// [X] deleting a CWnd whose window exists destroys the window (with the base class's handlers only)
// [X] InvokeHelper forwarding to a hosted control's invoke()
// [ ] CCreateContext, docking, tool tips, DDX, reflection of notifications to child controls
#pragma once

#include "platform/base/CString.h"
#include "platform/base/Types.h"
#include "platform/gdi/CDC.h"
#include "platform/mfc/Dispatch.h"
#include "platform/mfc/Geometry.h"
#include "platform/mfc/MessageMap.h"
#include "platform/win/WinUser.h"

#include <vector>

class CMenu;
class CScrollBar;

namespace platform {
struct WindowBinding;
}

#ifndef LPCTSTR_DEFINED_BY_PLATFORM_MFC
#define LPCTSTR_DEFINED_BY_PLATFORM_MFC
using TCHAR = wchar_t;
using LPCTSTR = const wchar_t*;
using LPTSTR = wchar_t*;
#endif
#ifndef _T
#define _T(text) L##text
#endif

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)

public:
    CWnd() = default;
    // Destroys the window when it still exists; the derived class's handlers do not run then.
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The window handle; a stable member whose address may be kept before the window exists.
    HWND m_hWnd { nullptr };

    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The object bound to `hwnd`, or a temporary wrapper (kept until its window is gone) for a
    // window that no CWnd owns. Null for a null handle.
    static CWnd* FromHandle(HWND hwnd);
    // The object bound to `hwnd`; null when none is.
    static CWnd* FromHandlePermanent(HWND hwnd);
    // Binds an existing window to this object, taking its messages from now on.
    BOOL Attach(HWND hwnd);
    // Unbinds the window (which keeps running on its own procedure) and returns it.
    HWND Detach();

    // A child window (WS_CHILD is added). A null class name means the default child class.
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
        CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
        int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
        LPVOID lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
        const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();

    // Message entry points.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default procedure with the message currently being dispatched to this window.
    LRESULT Default();

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // State and geometry.
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL IsWindowEnabled() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void GetWindowRect(LPRECT lpRect) const;
    void GetClientRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    // Centres over the owner while the owner is visible, else over the work area; the result
    // stays inside the work area. A child is centred in its parent's client area.
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    void BringWindowToTop();
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // Changes style bits only; the next move applies a changed frame. nFlags are ignored.
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL SetLayeredWindowAttributes(COLORREF crKey, BYTE bAlpha, DWORD dwFlags);

    // Relatives, focus and capture.
    CWnd* GetParent() const;
    CWnd* GetTopLevelParent() const;
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();

    // Painting and timers.
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT lpRect);
    void UpdateWindow();
    CDC* GetDC();
    int ReleaseDC(CDC* pDC);
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // Text, icons and the system menu.
    void SetWindowText(LPCTSTR lpszString);
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const;
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    HICON GetIcon(BOOL bBigIcon) const;
    CMenu* GetSystemMenu(BOOL bRevert) const;

    // Automation on a hosted control. Parameters follow pbParamInfo (VTS_I4: int or long read as
    // 32 bits; VTS_BOOL: BOOL; VTS_BSTR: const wchar_t*, may be null). The result goes to pvRet
    // as VT_I4: LONG, VT_BOOL: BOOL, VT_BSTR: CString. A call the control refuses leaves a zero
    // or empty result.
    void InvokeHelper(
        DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo, ...);
    // What a hosted control implements: one property get or put, or one method call. False when
    // the control does not know the dispatch id or the call kind.
    virtual bool invoke(
        DISPID dispid, WORD flags, platform::Variant& result, std::vector<platform::Variant>& args);

    // Called after the window's last message (WM_NCDESTROY) once m_hWnd is NULL; an object that
    // owns itself may delete itself here.
    virtual void PostNcDestroy();

protected:
    // Base handlers: each runs the default processing of the message being dispatched.
    afx_msg int OnCreate(LPCREATESTRUCTW lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg void OnClose();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnMouseHWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);

    // The procedure this window had before the class library took it over.
    WNDPROC m_pfnSuper { nullptr };

private:
    friend struct platform::WindowBinding;
};

// A window class with the given class style, cursor, background brush and icon, whose windows
// are CWnd windows; the same arguments give the same name. The name stays valid for ever.
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr,
    HBRUSH hbrBackground = nullptr, HICON hIcon = nullptr);

class CMenu {
public:
    CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // A wrapper for `menu`, owned by the class library. Null for a null handle.
    static CMenu* FromHandle(HMENU menu);
    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return m_hMenu; }
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);

    HMENU m_hMenu { nullptr };
};

// Scroll bar controls appear only as a handler parameter type.
class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
};

namespace platform {

// Offers `msg` to PreTranslateMessage of its target's CWnd and then of each parent or owner, up
// to and including the application's main window; TRUE when one of them took it.
BOOL walk_pre_translate(MSG* msg);
// Gets one message (waiting while none is queued) and dispatches it after the PreTranslateMessage
// walk. FALSE when the message is WM_QUIT; `msg` holds the message either way.
BOOL pump_message(MSG& msg);
// Pumps with pump_message until nothing is queued (posted messages, input, paints, due timers);
// stops at WM_QUIT, which it leaves posted for the loop outside. For tests and tools that drive
// windows without a loop of their own. Returns the number of messages handled.
int pump_until_idle();
// Drops temporary CWnd wrappers whose windows no longer exist. Loops call it when idle.
void purge_temporary_windows();

// The window procedure of class-library windows whose default processing is DefWindowProcW.
LRESULT afx_window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Hands a message to the CWnd bound to `hwnd`; a window with no CWnd yet binds the one being
// created on this thread, and one with none at all gets `default_proc`, which also becomes the
// bound CWnd's default processing.
LRESULT route_window_message(
    HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, WNDPROC default_proc);

} // namespace platform

#include "platform/mfc/MessageDispatch.h"
