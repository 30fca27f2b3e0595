// The item tests' owner window, in-memory pictures and input helpers.
#include "Fixtures.h"

#include "ItemPainting.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/kernel/Resource.h"
#include "platform/win/Windowing.h"
#include "platform/win/testing/TestDesktop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace items_test {

namespace {

    constexpr wchar_t kOwnerClass[] = L"ItemsTestOwner";

    void register_owner_class(WNDPROC proc)
    {
        static bool registered = false;
        if (registered)
            return;
        WNDCLASSW wc {};
        // CS_DBLCLKS is what makes the window receive WM_LBUTTONDBLCLK; without it a
        // double_click() would reach the items only as two separate presses.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = proc;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kOwnerClass;
        // The flag is set only when registration succeeds, so a failed RegisterClassW is tried
        // again by the next owner window; once registered, later windows reuse the class with its
        // first procedure.
        registered = RegisterClassW(&wc) != 0;
    }

    POINT point_of(LPARAM lParam)
    {
        // GET_X_LPARAM and GET_Y_LPARAM sign-extend, so a captured drag left of or above the
        // client area gives negative coordinates rather than large positive ones.
        return POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    }

} // namespace

// ---- Owner window -------------------------------------------------------------------------------

OwnerWindow::OwnerWindow(POINT origin, SIZE size)
{
    register_owner_class(&OwnerWindow::window_proc);
    // `this` travels as the creation parameter; window_proc stores it on WM_NCCREATE.
    m_hWnd = CreateWindowExW(0, kOwnerClass, L"items", WS_POPUP, origin.x, origin.y, size.cx,
        size.cy, nullptr, nullptr, nullptr, this);
    ShowWindow(m_hWnd, SW_SHOW);
    UpdateWindow(m_hWnd);
    // Dispatches the first WM_PAINT before the constructor returns, so tests start from a painted
    // window.
    run_until_idle();
}

OwnerWindow::~OwnerWindow()
{
    if (m_hWnd)
        DestroyWindow(m_hWnd);
    // Clears the global capture so a later test never routes input to an item of this window.
    g_pCapturedItem = nullptr;
}

LRESULT CALLBACK OwnerWindow::window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<OwnerWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // m_hWnd is still null until CreateWindowExW returns, so every message sent during creation,
    // WM_NCCREATE included, goes to DefWindowProcW.
    if (!self || self->m_hWnd != hwnd)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

int OwnerWindow::route(int event, UINT flags, POINT pt, int extra, bool captured_first)
{
    int taker = -1;
    // A captured item alone gets the event, whether or not it was added here; taker stays -1 when
    // it is not in m_items or when it declines.
    if (captured_first && g_pCapturedItem) {
        CItem* captured = g_pCapturedItem;
        for (std::size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i] == captured)
                taker = static_cast<int>(i);
        if (!captured->OnMouseEvent(event, flags, &pt, extra))
            taker = -1;
    } else {
        // Otherwise items are asked in the order they were added, and the first to return TRUE
        // takes the event. For example, with two overlapping items at indexes 0 and 1, index 0
        // wins.
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i]->OnMouseEvent(event, flags, &pt, extra)) {
                taker = static_cast<int>(i);
                break;
            }
        }
    }
    // Each routed event is recorded, including those that no item took.
    routed.push_back({ event, taker });
    return taker;
}

LRESULT OwnerWindow::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    const UINT flags = static_cast<UINT>(wParam);
    switch (message) {
    case WM_ERASEBKGND:
        ++erases;
        // Returning 1 reports the background as erased without drawing it; paint() covers the
        // client area from its back buffer.
        return 1;
    case WM_PAINT:
        paint();
        return 0;
    case WM_LBUTTONDOWN:
        if (GetCapture() != m_hWnd)
            SetCapture(m_hWnd);
        route(ITEM_LBUTTONDOWN, flags, point_of(lParam), 0, false);
        return 0;
    case WM_MOUSEMOVE:
        // Moves and releases go to the captured item first, so a drag stays with the item that
        // started it; presses, double clicks and wheels are hit-tested each time.
        route(ITEM_MOUSEMOVE, flags, point_of(lParam), 0, true);
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == m_hWnd)
            ReleaseCapture();
        route(ITEM_LBUTTONUP, flags, point_of(lParam), 0, true);
        return 0;
    case WM_LBUTTONDBLCLK:
        route(ITEM_LBUTTONDBLCLK, flags, point_of(lParam), 0, false);
        return 0;
    case WM_MOUSEWHEEL:
        // WM_MOUSEWHEEL carries screen coordinates, so items get a screen point here, and the
        // wheel delta is passed as `extra`.
        route(ITEM_MOUSEWHEEL, GET_KEYSTATE_WPARAM(wParam), point_of(lParam),
            GET_WHEEL_DELTA_WPARAM(wParam), false);
        return 0;
    case WM_COMMAND:
    case WM_VSCROLL:
    case 0x0807: // the push button's notification
        notifications.push_back({ message, wParam, lParam });
        if (on_notification)
            on_notification(notifications.back());
        return 0;
    default:
        return DefWindowProcW(m_hWnd, message, wParam, lParam);
    }
}

void OwnerWindow::paint()
{
    test_support::paint_items(m_hWnd, m_items, kBackground);
    ++paints;
}

void OwnerWindow::add(CItem* item)
{
    m_items.push_back(item);
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

POINT OwnerWindow::screen(int x, int y) const
{
    POINT pt { x, y };
    ClientToScreen(m_hWnd, &pt);
    return pt;
}

std::uint32_t OwnerWindow::pixel(int x, int y) const
{
    auto surface = platform::window_surface(m_hWnd);
    // No surface has been presented yet, so the pixel reads as 0.
    if (!surface)
        return 0;
    // The surface may include more than the client area, so the client's offset within it is
    // added.
    const RECT client = platform::client_rect_in_surface(m_hWnd);
    return surface->pixel(client.left + x, client.top + y);
}

void OwnerWindow::validate()
{
    ValidateRect(m_hWnd, nullptr);
}

std::optional<RECT> OwnerWindow::update_rect() const
{
    RECT rc {};
    if (!GetUpdateRect(m_hWnd, &rc, FALSE))
        return std::nullopt;
    return rc;
}

} // namespace items_test

// ---- Input --------------------------------------------------------------------------------------

namespace items_test {

namespace {

    platform::TestDesktop& desktop()
    {
        return platform::TestDesktop::the();
    }

    // Every test starts on an empty desktop with no captured item and no test resources.
    class ResetBetweenTests : public testing::EmptyTestEventListener {
        void OnTestStart(const testing::TestInfo&) override
        {
            // Starts GDI+ only when it is not already running, so repeated tests do not start it
            // twice.
            desktop().reset();
            if (!platform::gdiplus_state().running) {
                ULONG_PTR token = 0;
                Gdiplus::GdiplusStartupInput input;
                Gdiplus::GdiplusStartup(&token, &input, nullptr);
            }
            platform::ResourceTable::the().reset_for_testing();
            g_pCapturedItem = nullptr;
        }
    };

    // Runs during static initialization, before any test starts; the listener list receives the
    // listener object.
    const bool s_listener_installed = [] {
        testing::UnitTest::GetInstance()->listeners().Append(new ResetBetweenTests);
        return true;
    }();

    // Moves virtual time past the double-click time.
    void pause()
    {
        // A press a full 1000 ms of virtual time after the previous input is never paired with it
        // into a double click.
        desktop().advance(1000);
    }

} // namespace

void run_until_idle()
{
    desktop().run_until_idle();
}

void mouse_move(POINT screen)
{
    desktop().mouse_move(screen);
    run_until_idle();
}

// Only presses, clicks and double clicks pause first; moves, releases and wheels follow the
// previous input at once.
void mouse_down(POINT screen)
{
    pause();
    desktop().mouse_down(screen);
    run_until_idle();
}

void mouse_up(POINT screen)
{
    desktop().mouse_up(screen);
    run_until_idle();
}

void click(POINT screen)
{
    pause();
    desktop().click(screen);
    run_until_idle();
}

void double_click(POINT screen)
{
    pause();
    desktop().double_click(screen);
    run_until_idle();
}

void wheel(POINT screen, int delta)
{
    desktop().wheel(screen, delta);
    run_until_idle();
}

} // namespace items_test
