// Message map entries, one macro per message family, and the thunk that unpacks each message for
// a handler of the signature the class library gives it. A handler of the wrong signature is a
// compile error that names the entry. Included by platform/mfc/Wnd.h.
// [X] ON_WM_CREATE DESTROY PAINT CLOSE SIZE MOVE TIMER ERASEBKGND SYSCOMMAND QUERYDRAGICON
// [X] ON_WM_LBUTTONDOWN/UP/DBLCLK RBUTTONDOWN MOUSEMOVE MOUSELEAVE MOUSEWHEEL MOUSEHWHEEL VSCROLL
//     KEYDOWN SETCURSOR; ON_MESSAGE, ON_NOTIFY, ON_COMMAND, ON_BN_CLICKED, ON_BN_DOUBLECLICKED
// [ ] other message families, command ranges, ON_UPDATE_COMMAND_UI
#pragma once

#include "platform/mfc/Geometry.h"
#include "platform/mfc/MessageMap.h"
#include "platform/mfc/Wnd.h"
#include "platform/win/WinUser.h"

namespace platform::thunk {

// The class that declares the member function F, taken from the pointer's type; the handler is
// called on an object of that class.
template<auto F>
using HandlerClass = typename MemberFunction<decltype(F)>::Class;

template<auto F>
HandlerClass<F>* self(CCmdTarget* target)
{
    // The downcast is unchecked: it relies on the thunk being reached only through the map of an
    // object whose class is, or derives from, the handler's class.
    return static_cast<HandlerClass<F>*>(target);
}

template<auto F>
LRESULT no_arguments(CCmdTarget* target, WPARAM, LPARAM)
{
    // The assertion fires when the thunk is instantiated, which happens where a map entry takes
    // its address, so a wrong signature fails to compile at that entry.
    static_assert(is_handler<F, void>, "this entry needs: afx_msg void Handler()");
    (self<F>(target)->*F)();
    return 0;
}

template<auto F>
LRESULT on_create(CCmdTarget* target, WPARAM, LPARAM lParam)
{
    static_assert(
        is_handler<F, int, LPCREATESTRUCTW>, "ON_WM_CREATE needs: int OnCreate(LPCREATESTRUCT)");
    // The handler's int becomes the message result; under Win32 a -1 from WM_CREATE makes window
    // creation fail.
    return (self<F>(target)->*F)(reinterpret_cast<LPCREATESTRUCTW>(lParam));
}

template<auto F>
LRESULT on_size(CCmdTarget* target, WPARAM wParam, LPARAM lParam)
{
    static_assert(
        is_handler<F, void, UINT, int, int>, "ON_WM_SIZE needs: void OnSize(UINT, int, int)");
    (self<F>(target)->*F)(static_cast<UINT>(wParam), LOWORD(static_cast<std::uintptr_t>(lParam)),
        HIWORD(static_cast<std::uintptr_t>(lParam)));
    return 0;
}

template<auto F>
LRESULT on_move(CCmdTarget* target, WPARAM, LPARAM lParam)
{
    static_assert(is_handler<F, void, int, int>, "ON_WM_MOVE needs: void OnMove(int, int)");
    (self<F>(target)->*F)(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    return 0;
}

template<auto F>
LRESULT on_timer(CCmdTarget* target, WPARAM wParam, LPARAM)
{
    static_assert(is_handler<F, void, UINT_PTR>, "ON_WM_TIMER needs: void OnTimer(UINT_PTR)");
    (self<F>(target)->*F)(static_cast<UINT_PTR>(wParam));
    return 0;
}

template<auto F>
LRESULT on_erase_background(CCmdTarget* target, WPARAM wParam, LPARAM)
{
    static_assert(is_handler<F, BOOL, CDC*>, "ON_WM_ERASEBKGND needs: BOOL OnEraseBkgnd(CDC*)");
    // The device context handle travels in wParam, and the handler's BOOL is returned as the
    // message result.
    return (self<F>(target)->*F)(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
}

template<auto F>
LRESULT on_sys_command(CCmdTarget* target, WPARAM wParam, LPARAM lParam)
{
    static_assert(is_handler<F, void, UINT, LPARAM>,
        "ON_WM_SYSCOMMAND needs: void OnSysCommand(UINT, LPARAM)");
    (self<F>(target)->*F)(static_cast<UINT>(wParam), lParam);
    return 0;
}

template<auto F>
LRESULT on_query_drag_icon(CCmdTarget* target, WPARAM, LPARAM)
{
    static_assert(is_handler<F, HCURSOR>, "ON_WM_QUERYDRAGICON needs: HCURSOR OnQueryDragIcon()");
    // The cursor handle is returned as the message result, cast to LRESULT.
    return reinterpret_cast<LRESULT>((self<F>(target)->*F)());
}

// Button presses, releases and moves: key flags and the client point.
template<auto F>
LRESULT on_mouse(CCmdTarget* target, WPARAM wParam, LPARAM lParam)
{
    static_assert(
        is_handler<F, void, UINT, CPoint>, "this mouse entry needs: void Handler(UINT, CPoint)");
    (self<F>(target)->*F)(static_cast<UINT>(wParam), CPoint(lParam));
    return 0;
}

// Wheels: key flags in the low word, the signed delta in the high word, the screen point.
template<auto F>
LRESULT on_mouse_wheel(CCmdTarget* target, WPARAM wParam, LPARAM lParam)
{
    static_assert(is_handler<F, BOOL, UINT, short, CPoint>,
        "ON_WM_MOUSEWHEEL needs: BOOL OnMouseWheel(UINT, short, CPoint)");
    // The delta is the signed high word: a high word of 0xFF88 gives -120. The handler's BOOL is
    // returned.
    return (self<F>(target)->*F)(LOWORD(wParam), GET_WHEEL_DELTA_WPARAM(wParam), CPoint(lParam));
}

template<auto F>
LRESULT on_mouse_hwheel(CCmdTarget* target, WPARAM wParam, LPARAM lParam)
{
    static_assert(is_handler<F, void, UINT, short, CPoint>,
        "ON_WM_MOUSEHWHEEL needs: void OnMouseHWheel(UINT, short, CPoint)");
    (self<F>(target)->*F)(LOWORD(wParam), GET_WHEEL_DELTA_WPARAM(wParam), CPoint(lParam));
    return 0;
}

// The scroll code in the low word, the 16-bit position in the high word; the scroll bar is the
// CScrollBar bound to lParam's window, or null.
template<auto F>
LRESULT on_scroll(CCmdTarget* target, WPARAM wParam, LPARAM lParam)
{
    static_assert(is_handler<F, void, UINT, UINT, CScrollBar*>,
        "ON_WM_VSCROLL needs: void OnVScroll(UINT, UINT, CScrollBar*)");
    // This yields a window only if an object is already bound to the handle.
    CWnd* bar = CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam));
    (self<F>(target)->*F)(LOWORD(wParam), HIWORD(wParam), dynamic_cast<CScrollBar*>(bar));
    return 0;
}

template<auto F>
LRESULT on_key(CCmdTarget* target, WPARAM wParam, LPARAM lParam)
{
    static_assert(is_handler<F, void, UINT, UINT, UINT>,
        "ON_WM_KEYDOWN needs: void OnKeyDown(UINT, UINT, UINT)");
    // Under Win32, the low word is the repeat count and the high word carries the scan code and
    // key flags; both go to the handler as they are.
    auto bits = static_cast<std::uintptr_t>(lParam);
    (self<F>(target)->*F)(static_cast<UINT>(wParam), LOWORD(bits), HIWORD(bits));
    return 0;
}

template<auto F>
LRESULT on_set_cursor(CCmdTarget* target, WPARAM wParam, LPARAM lParam)
{
    static_assert(is_handler<F, BOOL, CWnd*, UINT, UINT>,
        "ON_WM_SETCURSOR needs: BOOL OnSetCursor(CWnd*, UINT, UINT)");
    auto bits = static_cast<std::uintptr_t>(lParam);
    // wParam is the window under the cursor, the low word of lParam is the hit-test code and the
    // high word is the mouse message.
    return (self<F>(target)->*F)(
        CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(bits), HIWORD(bits));
}

template<auto F>
LRESULT on_message(CCmdTarget* target, WPARAM wParam, LPARAM lParam)
{
    static_assert(is_handler<F, LRESULT, WPARAM, LPARAM>,
        "ON_MESSAGE needs: LRESULT Handler(WPARAM, LPARAM)");
    // No unpacking is done; the handler's LRESULT is returned as is.
    return (self<F>(target)->*F)(wParam, lParam);
}

// lParam is the notification record; what the handler writes to the result is returned.
template<auto F>
LRESULT on_notify(CCmdTarget* target, WPARAM, LPARAM lParam)
{
    static_assert(
        is_handler<F, void, NMHDR*, LRESULT*>, "ON_NOTIFY needs: void Handler(NMHDR*, LRESULT*)");
    // Starting at 0 means a handler that never writes the result returns 0.
    LRESULT result = 0;
    (self<F>(target)->*F)(reinterpret_cast<NMHDR*>(lParam), &result);
    return result;
}

template<auto F>
LRESULT on_command(CCmdTarget* target, WPARAM, LPARAM)
{
    // wParam and lParam are ignored, because the notification code and control id were already
    // matched against the entry.
    static_assert(is_handler<F, void>, "ON_COMMAND and ON_BN_* need: void Handler()");
    (self<F>(target)->*F)();
    return 0;
}

} // namespace platform::thunk

// Plain window entries have code 0 and an id range of 0 to 0, so they match only when the lookup
// passes code 0 and id 0. The trailing comma lets entries follow one another inside the table.
#define PLATFORM_WINDOW_ENTRY(message, thunk) { static_cast<UINT>(message), 0, 0, 0, thunk },

// ThisClass is the alias that BEGIN_MESSAGE_MAP declares, so these macros compile only between
// BEGIN_MESSAGE_MAP and END_MESSAGE_MAP.
#define ON_WM_CREATE()                                                                             \
    PLATFORM_WINDOW_ENTRY(WM_CREATE, &platform::thunk::on_create<&ThisClass::OnCreate>)
#define ON_WM_DESTROY()                                                                            \
    PLATFORM_WINDOW_ENTRY(WM_DESTROY, &platform::thunk::no_arguments<&ThisClass::OnDestroy>)
#define ON_WM_PAINT()                                                                              \
    PLATFORM_WINDOW_ENTRY(WM_PAINT, &platform::thunk::no_arguments<&ThisClass::OnPaint>)
#define ON_WM_CLOSE()                                                                              \
    PLATFORM_WINDOW_ENTRY(WM_CLOSE, &platform::thunk::no_arguments<&ThisClass::OnClose>)
#define ON_WM_SIZE() PLATFORM_WINDOW_ENTRY(WM_SIZE, &platform::thunk::on_size<&ThisClass::OnSize>)
#define ON_WM_MOVE() PLATFORM_WINDOW_ENTRY(WM_MOVE, &platform::thunk::on_move<&ThisClass::OnMove>)
#define ON_WM_TIMER()                                                                              \
    PLATFORM_WINDOW_ENTRY(WM_TIMER, &platform::thunk::on_timer<&ThisClass::OnTimer>)
#define ON_WM_ERASEBKGND()                                                                         \
    PLATFORM_WINDOW_ENTRY(                                                                         \
        WM_ERASEBKGND, &platform::thunk::on_erase_background<&ThisClass::OnEraseBkgnd>)
#define ON_WM_SYSCOMMAND()                                                                         \
    PLATFORM_WINDOW_ENTRY(WM_SYSCOMMAND, &platform::thunk::on_sys_command<&ThisClass::OnSysCommand>)
#define ON_WM_QUERYDRAGICON()                                                                      \
    PLATFORM_WINDOW_ENTRY(                                                                         \
        WM_QUERYDRAGICON, &platform::thunk::on_query_drag_icon<&ThisClass::OnQueryDragIcon>)
#define ON_WM_LBUTTONDOWN()                                                                        \
    PLATFORM_WINDOW_ENTRY(WM_LBUTTONDOWN, &platform::thunk::on_mouse<&ThisClass::OnLButtonDown>)
#define ON_WM_LBUTTONUP()                                                                          \
    PLATFORM_WINDOW_ENTRY(WM_LBUTTONUP, &platform::thunk::on_mouse<&ThisClass::OnLButtonUp>)
#define ON_WM_LBUTTONDBLCLK()                                                                      \
    PLATFORM_WINDOW_ENTRY(WM_LBUTTONDBLCLK, &platform::thunk::on_mouse<&ThisClass::OnLButtonDblClk>)
#define ON_WM_RBUTTONDOWN()                                                                        \
    PLATFORM_WINDOW_ENTRY(WM_RBUTTONDOWN, &platform::thunk::on_mouse<&ThisClass::OnRButtonDown>)
#define ON_WM_MOUSEMOVE()                                                                          \
    PLATFORM_WINDOW_ENTRY(WM_MOUSEMOVE, &platform::thunk::on_mouse<&ThisClass::OnMouseMove>)
#define ON_WM_MOUSELEAVE()                                                                         \
    PLATFORM_WINDOW_ENTRY(WM_MOUSELEAVE, &platform::thunk::no_arguments<&ThisClass::OnMouseLeave>)
#define ON_WM_MOUSEWHEEL()                                                                         \
    PLATFORM_WINDOW_ENTRY(WM_MOUSEWHEEL, &platform::thunk::on_mouse_wheel<&ThisClass::OnMouseWheel>)
#define ON_WM_MOUSEHWHEEL()                                                                        \
    PLATFORM_WINDOW_ENTRY(                                                                         \
        WM_MOUSEHWHEEL, &platform::thunk::on_mouse_hwheel<&ThisClass::OnMouseHWheel>)
#define ON_WM_VSCROLL()                                                                            \
    PLATFORM_WINDOW_ENTRY(WM_VSCROLL, &platform::thunk::on_scroll<&ThisClass::OnVScroll>)
#define ON_WM_KEYDOWN()                                                                            \
    PLATFORM_WINDOW_ENTRY(WM_KEYDOWN, &platform::thunk::on_key<&ThisClass::OnKeyDown>)
#define ON_WM_SETCURSOR()                                                                          \
    PLATFORM_WINDOW_ENTRY(WM_SETCURSOR, &platform::thunk::on_set_cursor<&ThisClass::OnSetCursor>)

// `memberFxn` is written `&Class::Handler`.
#define ON_MESSAGE(message, memberFxn)                                                             \
    PLATFORM_WINDOW_ENTRY(message, &platform::thunk::on_message<memberFxn>)
// The first and last ids are the same, so the entry covers exactly one control.
#define ON_NOTIFY(code, id, memberFxn)                                                             \
    { WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id),            \
        &platform::thunk::on_notify<memberFxn> },
// Like ON_NOTIFY, this covers a single id, and it also matches on the notification code.
#define ON_CONTROL(code, id, memberFxn)                                                            \
    { WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id),           \
        &platform::thunk::on_command<memberFxn> },
// Code 0 means the entry matches only WM_COMMAND lookups whose notification code is 0.
#define ON_COMMAND(id, memberFxn) ON_CONTROL(0, id, memberFxn)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
