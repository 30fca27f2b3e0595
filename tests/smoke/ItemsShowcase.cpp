/*
 * Creates a borderless popup that holds seven items and registers a window class whose procedure
 * finds the showcase through the window's user data. Mouse, wheel, scroll and item notifications
 * are forwarded to the items. Each item holds a pointer to m_hWnd, so it sees the handle once
 * CreateWindowExW fills it in. m_items fixes one order for both routing and painting. Commands
 * from the items update the click text, minimize the window or end the message loop.
 */
#include "ItemsShowcase.h"

#include "ItemPainting.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdiplus/GdiPlus.h"

namespace smoke {
namespace {

    constexpr wchar_t kClassName[] = L"ItemsShowcase";

    // Coordinates are packed as signed 16-bit values, and the GET_ macros keep them negative while
    // the mouse is captured outside the client area.
    POINT point_of(LPARAM lParam)
    {
        return POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    }

} // namespace

ItemsShowcase::ItemsShowcase(POINT origin)
{
    WNDCLASSW wc {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &ItemsShowcase::window_proc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);

    m_tabLessons.m_image.LoadFromResource(L"PNG", 140);
    m_tabLessons.m_nID = 1006;
    m_tabLessons.SetRect(Gdiplus::Rect(6, 41, 155, 45));
    m_tabPoints.m_image.LoadFromResource(L"PNG", 139);
    m_tabPoints.m_nID = 1007;
    m_tabPoints.SetRect(Gdiplus::Rect(164, 41, 155, 45));
    m_close.m_image.LoadFromResource(L"PNG", 142);
    m_close.m_nID = kCloseId;
    // Placed from the right edge: with kWidth 480 the close button spans x 455 to 471, and the
    // minimize button starts at 433.
    m_close.SetRect(Gdiplus::Rect(kWidth - 25, 8, 16, 17));
    m_minimize.m_image.LoadFromResource(L"PNG", 161);
    m_minimize.m_nID = 1023;
    m_minimize.SetRect(Gdiplus::Rect(kWidth - 47, 14, 16, 5));
    m_link.SetText(L"tovanel.example");
    m_link.SetStyle(0x100 | 0x1000);
    m_link.SetTextColor(0xFF0000FF);
    m_link.SetHoverColor(0xFFFF0000);
    m_link.m_fFontSize = 10.0f;
    m_link.m_nID = kLinkId;
    m_link.SetRect(Gdiplus::Rect(20, 120, 200, 24));
    m_clicks.SetText(L"点一点链接");
    m_clicks.SetStyle(0x2);
    m_clicks.SetTextColor(0xFFFFFFFF);
    m_clicks.SetRect(Gdiplus::Rect(20, 160, 200, 40));
    m_scroll.m_nViewSize = 240;
    m_scroll.SetRect(Gdiplus::Rect(kWidth - 11, 50, 10, 240));
    // route offers an event to the items in this order and stops at the first one that takes it,
    // and paint draws them in the same order, so later items cover earlier ones.
    m_items = { &m_tabLessons, &m_tabPoints, &m_close, &m_minimize, &m_link, &m_clicks, &m_scroll };

    m_hWnd = CreateWindowExW(0, kClassName, L"Tovanel items", WS_POPUP, origin.x, origin.y, kWidth,
        kHeight, nullptr, nullptr, nullptr, this);
    // These run once m_hWnd holds the new handle, and they start the window with the Lessons tab
    // latched.
    m_scroll.SetContentExtent(960);
    m_tabLessons.SetCheck(TRUE);
    ShowWindow(m_hWnd, SW_SHOW);
    UpdateWindow(m_hWnd);
}

// If the window is already gone, WM_NCDESTROY has set m_hWnd to null, so it is never destroyed
// twice.
ItemsShowcase::~ItemsShowcase()
{
    if (m_hWnd)
        DestroyWindow(m_hWnd);
    g_pCapturedItem = nullptr;
}

// Messages that come before WM_NCCREATE find no user data, so self is null and they go to
// DefWindowProcW; WM_NCCREATE and WM_NCDESTROY never reach handle.
LRESULT CALLBACK ItemsShowcase::window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<ItemsShowcase*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_NCDESTROY && self)
        self->m_hWnd = nullptr;
    if (!self || message == WM_NCCREATE || message == WM_NCDESTROY)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

// The captured item, when there is one, gets the event even outside its rectangle. Otherwise an
// event that no item claims is dropped.
void ItemsShowcase::route(int event, UINT flags, POINT pt, int extra, bool captured_first)
{
    if (captured_first && g_pCapturedItem) {
        g_pCapturedItem->OnMouseEvent(event, flags, &pt, extra);
        return;
    }
    for (CItem* item : m_items) {
        if (item->OnMouseEvent(event, flags, &pt, extra))
            return;
    }
}

LRESULT ItemsShowcase::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    const UINT flags = static_cast<UINT>(wParam);
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paint();
        return 0;
    case WM_LBUTTONDOWN:
        // Capture keeps the moves and the release coming here after the pointer leaves the window.
        if (GetCapture() != m_hWnd)
            SetCapture(m_hWnd);
        // A press skips the captured item and is hit-tested against every item in order.
        route(ITEM_LBUTTONDOWN, flags, point_of(lParam), 0, false);
        return 0;
    case WM_MOUSEMOVE:
        route(ITEM_MOUSEMOVE, flags, point_of(lParam), 0, true);
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == m_hWnd)
            ReleaseCapture();
        route(ITEM_LBUTTONUP, flags, point_of(lParam), 0, true);
        return 0;
    case WM_MOUSEWHEEL:
        // A wheel notch is 120, so one notch away from the user moves the position back by 60, and
        // one notch toward the user moves it on by 60.
        m_scroll.SetScrollPos(m_scroll.position() - GET_WHEEL_DELTA_WPARAM(wParam) / 2);
        return 0;
    case WM_VSCROLL:
        if (LOWORD(wParam) == SB_THUMBPOSITION)
            m_scroll.SetScrollPos(HIWORD(wParam));
        return 0;
    case WM_PUSHBUTTON_NOTIFY:
        // Only notification value 2 is acted on. Any id other than the Lessons tab's is treated as
        // the Points tab, and one tab is always left latched.
        if (lParam == 2) {
            CPushButton* clicked = wParam == m_tabLessons.m_nID ? &m_tabLessons : &m_tabPoints;
            CPushButton* other = clicked == &m_tabLessons ? &m_tabPoints : &m_tabLessons;
            clicked->SetCheck(TRUE);
            other->SetCheck(FALSE);
        }
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kLinkId && HIWORD(wParam) == BN_CLICKED) {
            ++m_nLinkClicks;
            CString text;
            text.Format(L"链接被点了 %d 次", m_nLinkClicks);
            m_clicks.SetText(text);
        } else if (LOWORD(wParam) == kCloseId) {
            // WM_QUIT makes GetMessageW return 0, which ends the caller's message loop.
            PostQuitMessage(0);
        } else if (LOWORD(wParam) == 1023) {
            ShowWindow(m_hWnd, SW_MINIMIZE);
        }
        return 0;
    default:
        return DefWindowProcW(m_hWnd, message, wParam, lParam);
    }
}

void ItemsShowcase::paint()
{
    test_support::paint_items(m_hWnd, m_items, kBody);
}

} // namespace smoke
