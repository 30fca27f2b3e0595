// CWnd: binding objects to windows, the window procedure, message-map dispatch, the
// PreTranslateMessage walk and the thin wrappers over the windowing API.
#include "platform/mfc/Wnd.h"

#include "platform/mfc/ControlHost.h"
#include "platform/mfc/WinApp.h"
#include "platform/win/Windowing.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

// The message being dispatched to a CWnd on this thread; Default() replays it.
struct CurrentMessage {
    HWND hwnd { nullptr };
    UINT message { 0 };
    WPARAM wParam { 0 };
    LPARAM lParam { 0 };
    // Tells Default whether a message is being dispatched; outside any dispatch Default returns 0.
    bool active { false };
};

// Thread-local so each thread replays its own message; dispatch saves and restores it around each
// call, so a message sent from inside a handler leaves the outer one intact for Default.
thread_local CurrentMessage t_current;
// The CWnd whose window CreateWindowExW is making on this thread; its window's first message
// binds it.
thread_local CWnd* t_creating = nullptr;

// UI-thread tables.
std::unordered_map<HWND, CWnd*>& permanent_windows()
{
    // Windows bound to a CWnd that the caller owns, through creation or Attach; the map never
    // deletes these objects.
    static std::unordered_map<HWND, CWnd*> s_windows;
    return s_windows;
}

std::unordered_map<HWND, std::unique_ptr<CWnd>>& temporary_windows()
{
    // Owned wrappers that FromHandle makes for windows with no bound CWnd; purge_temporary_windows
    // deletes those whose window is gone.
    static std::unordered_map<HWND, std::unique_ptr<CWnd>> s_windows;
    return s_windows;
}

std::unordered_map<HMENU, std::unique_ptr<CMenu>>& menus()
{
    // Menu wrappers from CMenu::FromHandle, one object per handle; nothing in this file erases
    // entries, so they last for the program's life.
    static std::unordered_map<HMENU, std::unique_ptr<CMenu>> s_menus;
    return s_menus;
}

// A window procedure installed on windows that were made outside the class library and
// bound later (Attach, or a class that is not ours).
LRESULT subclass_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The window's earlier procedure is called through m_pfnSuper once a CWnd is bound;
    // DefWindowProcW here serves only a window that no object is bound to.
    return platform::route_window_message(hwnd, message, wParam, lParam, &DefWindowProcW);
}

void store_result(VARTYPE type, void* out, const platform::Variant* value)
{
    // Writes the result in the caller's type; a null value (refused call) writes 0, FALSE or an
    // empty string, and an unknown type leaves out untouched.
    if (!out)
        return;
    switch (type) {
    case VT_I4:
        *static_cast<LONG*>(out) = value ? value->as_long() : 0;
        break;
    case VT_BOOL:
        *static_cast<BOOL*>(out) = (value && value->as_bool()) ? TRUE : FALSE;
        break;
    case VT_BSTR:
        *static_cast<CString*>(out) = CString(value ? value->as_text() : std::wstring());
        break;
    default:
        break;
    }
}

} // namespace

namespace platform {

struct WindowBinding {
    static void bind(CWnd& wnd, HWND hwnd, WNDPROC default_proc)
    {
        // The initialiser of a function-local static runs once, so the pre-dispatch filter is
        // installed on the first bind only.
        static bool const s_filter_installed = [] {
            platform::set_pre_dispatch_filter(
                [](MSG& msg) { return platform::walk_pre_translate(&msg) != FALSE; });
            return true;
        }();
        (void)s_filter_installed;
        // A temporary wrapper for this handle is dropped first, so from now on FromHandle returns
        // the bound object.
        temporary_windows().erase(hwnd);
        // Replaces any earlier binding for the handle.
        permanent_windows()[hwnd] = &wnd;
        wnd.m_hWnd = hwnd;
        wnd.m_pfnSuper = default_proc;
    }

    static void unbind(CWnd& wnd)
    {
        auto& windows = permanent_windows();
        auto found = windows.find(wnd.m_hWnd);
        // Erases only an entry that points at this object, so unbinding a stale object leaves
        // another object's binding in place.
        if (found != windows.end() && found->second == &wnd)
            windows.erase(found);
        wnd.m_hWnd = nullptr;
    }

    static LRESULT dispatch(CWnd& wnd, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Saved and restored so that a message sent from inside a handler does not replace the one
        // that Default replays for the outer handler.
        CurrentMessage saved = t_current;
        t_current = { hwnd, message, wParam, lParam, true };
        LRESULT result = 0;
        // Control events go to fire_control_event with lParam as its one long argument, bypassing
        // WindowProc; the result stays 0.
        if (message == WM_PLATFORM_CONTROL_EVENT)
            fire_control_event(wnd, static_cast<DISPID>(wParam),
                { Variant::from_long(static_cast<LONG>(lParam)) });
        else
            result = wnd.WindowProc(message, wParam, lParam);
        t_current = saved;
        // After the last message the object lets go of the window; the object may be gone
        // already when a handler deleted it.
        if (message == WM_NCDESTROY && CWnd::FromHandlePermanent(hwnd) == &wnd) {
            // Unbinding before PostNcDestroy lets PostNcDestroy delete the object: its destructor
            // then sees a null m_hWnd and does not destroy the window again.
            unbind(wnd);
            wnd.PostNcDestroy();
        }
        return result;
    }
};

LRESULT afx_window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return route_window_message(hwnd, message, wParam, lParam, &DefWindowProcW);
}

LRESULT route_window_message(
    HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, WNDPROC default_proc)
{
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    // A window that CreateEx is making binds its waiting object on whatever message comes first;
    // exchange clears t_creating, so windows created later, such as children made in a handler, do
    // not bind to it.
    if (!wnd && t_creating && !t_creating->m_hWnd) {
        wnd = std::exchange(t_creating, nullptr);
        WindowBinding::bind(*wnd, hwnd, default_proc);
    }
    if (!wnd)
        return CallWindowProcW(default_proc, hwnd, message, wParam, lParam);
    return WindowBinding::dispatch(*wnd, hwnd, message, wParam, lParam);
}

BOOL walk_pre_translate(MSG* msg)
{
    // Offers the message to each bound window from the target up the GetParent chain, and the
    // first that returns TRUE consumes it; the walk stops after the main window, or at the top
    // when there is none. E.g. edit, dialog, main window: three offers, unbound ones skipped.
    CWnd* main = AfxGetMainWnd();
    HWND stop = main ? main->m_hWnd : nullptr;
    for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
        CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
        if (wnd && wnd->PreTranslateMessage(msg))
            return TRUE;
        if (hwnd == stop)
            break;
    }
    return FALSE;
}

BOOL pump_message(MSG& msg)
{
    // GetMessageW returns 0 for WM_QUIT, which ends the loop with msg holding the quit code, and
    // -1 on error, which is passed over so the loop goes on.
    BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0)
        return FALSE;
    if (got == -1)
        return TRUE;
    // A message that a PreTranslateMessage consumed is neither translated nor dispatched.
    if (!walk_pre_translate(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return TRUE;
}

int pump_until_idle()
{
    // Pumps while queue_is_idle reports work; a WM_QUIT taken here is posted again with its code,
    // so the caller's own loop still ends. Returns the number of messages handled, WM_QUIT not
    // counted.
    int handled = 0;
    MSG msg {};
    while (queue_is_idle() == false) {
        if (!pump_message(msg)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        ++handled;
    }
    // Wrappers are purged after draining, since handlers may have destroyed windows.
    purge_temporary_windows();
    return handled;
}

void purge_temporary_windows()
{
    auto& windows = temporary_windows();
    // Erases while iterating by taking the iterator erase returns; wrappers of live windows are
    // kept.
    for (auto it = windows.begin(); it != windows.end();) {
        if (::IsWindow(it->first)) {
            ++it;
            continue;
        }
        it->second->m_hWnd = nullptr; // a wrapper never destroys the window it wraps
        it = windows.erase(it);
    }
}

} // namespace platform

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

CWnd::~CWnd()
{
    // A bound object that is deleted destroys its window; the WM_NCDESTROY this sends unbinds it
    // through dispatch, so the second check is left for a bound handle whose window is already
    // gone.
    if (m_hWnd && CWnd::FromHandlePermanent(m_hWnd) == this && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    if (m_hWnd && CWnd::FromHandlePermanent(m_hWnd) == this)
        platform::WindowBinding::unbind(*this);
    // An object deleted during its own CreateWindowExW must not be bound by a later message.
    if (t_creating == this)
        t_creating = nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    auto& windows = permanent_windows();
    auto found = windows.find(hwnd);
    return found == windows.end() ? nullptr : found->second;
}

CWnd* CWnd::FromHandle(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    if (CWnd* wnd = FromHandlePermanent(hwnd))
        return wnd;
    // operator[] inserts an empty slot for a new handle, which is then filled, so repeated calls
    // for one handle return the same wrapper until the purge deletes it. The wrapper is not bound,
    // so messages never reach it.
    auto& slot = temporary_windows()[hwnd];
    if (!slot) {
        slot = std::make_unique<CWnd>();
        slot->m_hWnd = hwnd;
    }
    return slot.get();
}

BOOL CWnd::Attach(HWND hwnd)
{
    // Refuses when this object already has a window, the handle is not a window, or another object
    // is bound to it.
    if (m_hWnd || !::IsWindow(hwnd) || FromHandlePermanent(hwnd))
        return FALSE;
    // The current procedure becomes m_pfnSuper before subclass_proc takes over; binding first
    // means the very next message already finds this object.
    auto previous = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
    platform::WindowBinding::bind(*this, hwnd, previous ? previous : &DefWindowProcW);
    ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&subclass_proc));
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hwnd = m_hWnd;
    if (!hwnd)
        return nullptr;
    // The old procedure is put back only while subclass_proc is still installed; a procedure
    // installed later is left alone.
    if (m_pfnSuper
        && reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hwnd, GWLP_WNDPROC)) == &subclass_proc)
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    platform::WindowBinding::unbind(*this);
    m_pfnSuper = nullptr;
    return hwnd;
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
    CWnd* pParentWnd, UINT nID, void* pContext)
{
    // Create always adds WS_CHILD and passes no extended style.
    return CreateEx(
        0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // Converts the rectangle to position and size: {10,20,110,70} gives x 10, y 20, width 100,
    // height 50. The control id travels in the HMENU argument, as child windows expect.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
        rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
    int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    // An object that is already bound cannot create a second window.
    if (m_hWnd)
        return FALSE;
    // Without a class name, a class with double-click messages, redraw on resize and the arrow
    // cursor is used; its procedure is afx_window_proc.
    if (!lpszClassName)
        lpszClassName = AfxRegisterWndClass(
            CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursorW(nullptr, IDC_ARROW));
    // Restoring the previous value rather than clearing keeps nested creation correct, and it also
    // clears the marker when no message arrived.
    CWnd* previous = std::exchange(t_creating, this);
    HWND hwnd = ::CreateWindowExW(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, nWidth,
        nHeight, hWndParent, nIDorHMenu, nullptr, lpParam);
    t_creating = previous;
    if (m_hWnd && !::IsWindow(m_hWnd))
        platform::WindowBinding::unbind(*this); // creation failed after the first message
    if (hwnd && !m_hWnd)
        Attach(hwnd); // a class whose procedure is not ours: its creation messages went by
    // TRUE only when this object ended up bound to the new window; if Attach refuses, the window
    // exists but the result is FALSE.
    return (hwnd && m_hWnd == hwnd) ? TRUE : FALSE;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // Unhandled messages fall to DefWindowProc, so an override of WindowProc that skips the base
    // bypasses the message map.
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT result = 0;
    BOOL handled = FALSE;
    // WM_COMMAND and WM_NOTIFY have their own routing and never reach the plain lookup; other
    // messages are looked up by message alone, with code and id 0.
    if (message == WM_COMMAND) {
        handled = OnCommand(wParam, lParam);
    } else if (message == WM_NOTIFY) {
        handled = OnNotify(wParam, lParam, &result);
    } else if (const auto* entry = platform::find_message_entry(GetMessageMap(), message, 0, 0)) {
        result = entry->thunk(this, wParam, lParam);
        handled = TRUE;
    }
    // pResult is written only for handled messages; otherwise the caller's value is left
    // unchanged.
    if (handled && pResult)
        *pResult = result;
    return handled;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM)
{
    // wParam packs the id into the low word and the notification code into the high word, which is
    // 0 for menu commands.
    UINT id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    if (route_command(id, code))
        return TRUE;
    // Menu and accelerator commands the window does not take go on to the application.
    CWinApp* app = AfxGetApp();
    // Only code 0 with a non-zero id goes on to the application's route_command.
    return (code == 0 && id != 0 && app) ? app->route_command(id, code) : FALSE;
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    // lParam points to an NMHDR; the entry is matched by notification code and sender id, and its
    // thunk receives lParam with wParam 0.
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header)
        return FALSE;
    const auto* entry = platform::find_message_entry(
        GetMessageMap(), WM_NOTIFY, header->code, static_cast<UINT>(header->idFrom));
    if (!entry)
        return FALSE;
    LRESULT result = entry->thunk(this, 0, lParam);
    if (pResult)
        *pResult = result;
    return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // m_pfnSuper is the procedure the window had before binding; for windows of afx_window_proc it
    // is DefWindowProcW.
    if (m_pfnSuper)
        return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // Outside a dispatch there is no message to replay, so the result is 0; inside one, the
    // current message's original parameters are forwarded, not the values a handler received.
    if (!t_current.active)
        return 0;
    return DefWindowProc(t_current.message, t_current.wParam, t_current.lParam);
}

void CWnd::PostNcDestroy()
{
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    return ::ShowWindow(m_hWnd, nCmdShow);
}
BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}
BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}
BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}
BOOL CWnd::EnableWindow(BOOL bEnable)
{
    return ::EnableWindow(m_hWnd, bEnable);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    if (!lpRect)
        return;
    // Converts corners to size: {0,0,300,200} moves to 0,0 with width 300 and height 200.
    MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
        lpRect->bottom - lpRect->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    return ::SetWindowPos(
        m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}

void CWnd::GetWindowRect(LPRECT lpRect) const
{
    ::GetWindowRect(m_hWnd, lpRect);
}
void CWnd::GetClientRect(LPRECT lpRect) const
{
    ::GetClientRect(m_hWnd, lpRect);
}
void CWnd::ClientToScreen(LPPOINT lpPoint) const
{
    ::ClientToScreen(m_hWnd, lpPoint);
}
void CWnd::ScreenToClient(LPPOINT lpPoint) const
{
    ::ScreenToClient(m_hWnd, lpPoint);
}

void CWnd::ClientToScreen(LPRECT lpRect) const
{
    // Maps the two corners one POINT at a time; in a RECT, left and top, then right and bottom,
    // are laid out as POINTs.
    if (!lpRect)
        return;
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(&lpRect->left), 1);
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(&lpRect->right), 1);
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left), 1);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right), 1);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    if (!m_hWnd)
        return;
    // Child windows, and calls with no owner that has a window, are centred by
    // platform::center_window.
    if (!pAlternateOwner || !pAlternateOwner->m_hWnd || (GetStyle() & WS_CHILD)) {
        platform::center_window(m_hWnd);
        return;
    }
    // Centres over the owner when it is visible and not minimised, otherwise over the work area,
    // then clamps into the work area. E.g. a window 400 wide over an owner at left 1700, width
    // 400, in a work area 1920 wide: x is 1700, clamped to 1520.
    CRect window, work, area;
    ::GetWindowRect(m_hWnd, &window);
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    area = work;
    if (::IsWindowVisible(pAlternateOwner->m_hWnd) && !::IsIconic(pAlternateOwner->m_hWnd))
        ::GetWindowRect(pAlternateOwner->m_hWnd, &area);
    int x = area.left + (area.Width() - window.Width()) / 2;
    int y = area.top + (area.Height() - window.Height()) / 2;
    // min before max: a window wider than the work area keeps its left edge at the work area's
    // left.
    x = std::max(
        static_cast<int>(work.left), std::min(x, static_cast<int>(work.right) - window.Width()));
    y = std::max(
        static_cast<int>(work.top), std::min(y, static_cast<int>(work.bottom) - window.Height()));
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::BringWindowToTop()
{
    ::BringWindowToTop(m_hWnd);
}
DWORD CWnd::GetStyle() const
{
    return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE));
}
DWORD CWnd::GetExStyle() const
{
    return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE));
}

namespace {

BOOL modify_bits(HWND hwnd, int index, DWORD remove, DWORD add, UINT flags)
{
    if (!hwnd)
        return FALSE;
    // Returns FALSE without calling SetWindowPos when the bits would not change, e.g. removing a
    // style the window lacks.
    auto old_bits = static_cast<DWORD>(::GetWindowLongPtrW(hwnd, index));
    DWORD new_bits = (old_bits & ~remove) | add;
    if (new_bits == old_bits)
        return FALSE;
    ::SetWindowLongPtrW(hwnd, index, static_cast<LONG_PTR>(new_bits));
    // Non-zero flags force the frame to be recalculated, with the caller's flags added; zero flags
    // only store the bits.
    if (flags)
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
            SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | flags);
    return TRUE;
}

} // namespace

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return modify_bits(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return modify_bits(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::SetLayeredWindowAttributes(COLORREF crKey, BYTE bAlpha, DWORD dwFlags)
{
    return ::SetLayeredWindowAttributes(m_hWnd, crKey, bAlpha, dwFlags);
}

CWnd* CWnd::GetParent() const
{
    // A parent with no bound object comes back as a temporary wrapper, valid only until the next
    // purge.
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::GetTopLevelParent() const
{
    if (!m_hWnd)
        return nullptr;
    // GA_ROOT climbs parents only, not owners, to the top-level window.
    return FromHandle(::GetAncestor(m_hWnd, GA_ROOT));
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}
int CWnd::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(m_hWnd);
}
CWnd* CWnd::SetFocus()
{
    // Returns the window that had focus before, possibly as a temporary wrapper.
    return FromHandle(::SetFocus(m_hWnd));
}
CWnd* CWnd::GetFocus()
{
    return FromHandle(::GetFocus());
}
CWnd* CWnd::SetCapture()
{
    return FromHandle(::SetCapture(m_hWnd));
}
CWnd* CWnd::GetCapture()
{
    return FromHandle(::GetCapture());
}

void CWnd::Invalidate(BOOL bErase)
{
    ::InvalidateRect(m_hWnd, nullptr, bErase);
}
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase)
{
    ::InvalidateRect(m_hWnd, lpRect, bErase);
}
void CWnd::ValidateRect(LPCRECT lpRect)
{
    ::ValidateRect(m_hWnd, lpRect);
}
void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}
CDC* CWnd::GetDC()
{
    return CDC::FromHandle(::GetDC(m_hWnd));
}

int CWnd::ReleaseDC(CDC* pDC)
{
    // A null pDC releases nothing and returns 0.
    return pDC ? ::ReleaseDC(m_hWnd, pDC->GetSafeHdc()) : 0;
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    return ::KillTimer(m_hWnd, nIDEvent);
}
void CWnd::SetWindowText(LPCTSTR lpszString)
{
    ::SetWindowTextW(m_hWnd, lpszString);
}

void CWnd::GetWindowText(CString& rString) const
{
    // The buffer holds length+1 so GetWindowTextW has room for its terminator; the count actually
    // copied then sets the size, dropping the terminator.
    int length = ::GetWindowTextLengthW(m_hWnd);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    int copied = ::GetWindowTextW(m_hWnd, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    rString = CString(std::move(text));
}

int CWnd::GetWindowTextLength() const
{
    return ::GetWindowTextLengthW(m_hWnd);
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    // The reply is the icon previously set for that size.
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const
{
    return reinterpret_cast<HICON>(
        ::SendMessageW(m_hWnd, WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const
{
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert));
}

void CWnd::InvokeHelper(
    DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo, ...)
{
    std::vector<platform::Variant> args;
    va_list list;
    va_start(list, pbParamInfo);
    bool readable = true;
    // pbParamInfo is a zero-terminated list of VT codes, one for each variadic argument; {VT_I4,
    // VT_BSTR, 0} reads an int, then a const wchar_t*. VT_BOOL is read as int because variadic
    // arguments are promoted.
    for (const BYTE* type = pbParamInfo; type && *type && readable; ++type) {
        switch (*type) {
        case VT_I4:
            args.push_back(platform::Variant::from_long(static_cast<LONG>(va_arg(list, int))));
            break;
        case VT_BOOL:
            args.push_back(platform::Variant::from_bool(va_arg(list, int) != 0));
            break;
        case VT_BSTR:
            args.push_back(platform::Variant::from_string(va_arg(list, const wchar_t*)));
            break;
        default:
            readable = false; // an unknown type: the rest of the list cannot be read
            break;
        }
    }
    va_end(list);
    platform::Variant result;
    // A list with an unknown type is never invoked; a refusal is reported on stderr, and a
    // requested result receives its type's zero value.
    bool done = readable && invoke(dwDispID, wFlags, result, args);
    if (!done)
        std::fprintf(stderr, "InvokeHelper: dispatch id %d refused\n", static_cast<int>(dwDispID));
    if (vtRet != VT_EMPTY)
        store_result(vtRet, pvRet, done ? &result : nullptr);
}

bool CWnd::invoke(DISPID, WORD, platform::Variant&, std::vector<platform::Variant>&)
{
    // The base class refuses every dispatch call.
    return false;
}

// ---- Base handlers ------------------------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCTW)
{
    // Each base handler replays the message being dispatched to DefWindowProc, so a derived
    // handler calls the base to get default processing; the arguments passed to the handler are
    // ignored.
    return static_cast<int>(Default());
}
void CWnd::OnDestroy()
{
    Default();
}
void CWnd::OnPaint()
{
    Default();
}
void CWnd::OnClose()
{
    Default();
}
void CWnd::OnSize(UINT, int, int)
{
    Default();
}
void CWnd::OnMove(int, int)
{
    Default();
}
void CWnd::OnTimer(UINT_PTR)
{
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*)
{
    // The replayed result carries the default procedure's answer on whether the background was
    // erased.
    return static_cast<BOOL>(Default());
}
void CWnd::OnSysCommand(UINT, LPARAM)
{
    Default();
}
HCURSOR CWnd::OnQueryDragIcon()
{
    return reinterpret_cast<HCURSOR>(Default());
}
void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}
void CWnd::OnMouseLeave()
{
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    return static_cast<BOOL>(Default());
}
void CWnd::OnMouseHWheel(UINT, short, CPoint)
{
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*)
{
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return static_cast<BOOL>(Default());
}

// ---- Window classes and menus -------------------------------------------------------------------

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    // Names live in a static set, so the returned pointer stays valid; equal arguments give the
    // same name, and the class is registered only once.
    static std::set<std::wstring> s_names;
    wchar_t buffer[96];
    std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"Afx:%x:%p:%p:%p", nClassStyle,
        static_cast<void*>(hCursor), static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    const std::wstring& name = *s_names.insert(buffer).first;
    WNDCLASSW existing {};
    // An already registered class of that name is reused as it is.
    if (::GetClassInfoW(nullptr, name.c_str(), &existing))
        return name.c_str();
    WNDCLASSW wc {};
    wc.style = nClassStyle;
    wc.lpfnWndProc = &platform::afx_window_proc;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.hIcon = hIcon;
    wc.lpszClassName = name.c_str();
    ::RegisterClassW(&wc);
    return name.c_str();
}

CMenu* CMenu::FromHandle(HMENU menu)
{
    if (!menu)
        return nullptr;
    // As with windows, the slot is filled on first use, so each handle keeps one wrapper.
    auto& slot = menus()[menu];
    if (!slot) {
        slot = std::make_unique<CMenu>();
        slot->m_hMenu = menu;
    }
    return slot.get();
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    return ::AppendMenuW(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}
