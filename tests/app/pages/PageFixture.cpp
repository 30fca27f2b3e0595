// The page tests' owner window, in-memory pictures and catalogues, and input helpers.
#include "PageFixture.h"

#include "ItemPainting.h"
#include "app/KPCatalog.h"
#include "app/LessonCatelog.h"
#include "content/Messages.h"
#include "content/MsgPlayData.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/kernel/Resource.h"
#include "platform/win/Windowing.h"
#include "platform/win/testing/TestDesktop.h"

#include <gtest/gtest.h>

namespace pages_test {

namespace {

    constexpr wchar_t kOwnerClass[] = L"PagesTestOwner";

    // Registers the owner class once per process and ignores the procedure passed by later calls.
    // The flag turns true only when RegisterClassW succeeds, so a failed registration is tried
    // again by the next PageOwner.
    void register_owner_class(WNDPROC proc)
    {
        static bool registered = false;
        if (registered)
            return;
        WNDCLASSW wc {};
        // CS_DBLCLKS makes a quick second press arrive as WM_LBUTTONDBLCLK, which handle forwards
        // as ITEM_LBUTTONDBLCLK; without it a double click reaches the items as two presses.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = proc;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kOwnerClass;
        registered = RegisterClassW(&wc) != 0;
    }

    POINT point_of(LPARAM lParam)
    {
        // GET_X_LPARAM and GET_Y_LPARAM sign-extend the 16-bit halves, so a captured drag left of
        // the client gives x = -5 rather than 65531.
        return POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    }

    platform::TestDesktop& desktop()
    {
        return platform::TestDesktop::the();
    }

    // Every test starts on an empty desktop with GDI+ running, no captured item and only the
    // program's own resources.
    class ResetBetweenTests : public testing::EmptyTestEventListener {
        // Runs before each test body, so a test never sees the windows, virtual time, resources or
        // captured item left by the one before it.
        void OnTestStart(const testing::TestInfo&) override
        {
            desktop().reset();
            if (!platform::gdiplus_state().running) {
                // The startup token is thrown away and GDI+ is not shut down here, so once started
                // it stays running for all later tests.
                ULONG_PTR token = 0;
                Gdiplus::GdiplusStartupInput input;
                Gdiplus::GdiplusStartup(&token, &input, nullptr);
            }
            platform::ResourceTable::the().reset_for_testing();
            // Clearing the global keeps a pointer to an item destroyed in an earlier test from
            // receiving the next WM_MOUSEMOVE or WM_LBUTTONUP.
            g_pCapturedItem = nullptr;
        }
    };

    // Runs when this file's statics are initialised, before any test starts; gtest takes ownership
    // of the appended listener. The bool exists only so the lambda runs.
    const bool s_listener_installed = [] {
        testing::UnitTest::GetInstance()->listeners().Append(new ResetBetweenTests);
        return true;
    }();

    // Moves virtual time past the double-click time.
    void pause()
    {
        // Called before presses, clicks and double clicks, but not before moves, releases, wheel
        // turns or keys.
        desktop().advance(1000);
    }

} // namespace

void add_resource(const wchar_t* type, unsigned id, const std::vector<BYTE>& bytes)
{
    // Entries added here are dropped by the reset at the next test's start, so each test installs
    // its own.
    platform::ResourceTable::the().add_for_testing(type, id, bytes);
}

void add_catalogue(const std::string& xml)
{
    // The catalogue goes in as its raw bytes with no terminating zero, so "<a/>" becomes exactly
    // four bytes.
    add_resource(L"XML", 5000, std::vector<BYTE>(xml.begin(), xml.end()));
}

void hide_resource(const wchar_t* type, unsigned id)
{
    // The next test starts from a reset table again, so the hidden resource affects only the
    // current test.
    platform::ResourceTable::the().remove_for_testing(type, id);
}

// ---- Owner window -------------------------------------------------------------------------------

PageOwner::PageOwner()
{
    // The class must exist before CreateWindowExW names it.
    register_owner_class(&PageOwner::window_proc);
    // this travels as the creation parameter for window_proc to store; m_hWnd is still null while
    // CreateWindowExW runs, so messages sent during creation take the default path.
    m_hWnd = CreateWindowExW(0, kOwnerClass, L"pages", WS_POPUP, 100, 50, kClientSize.cx,
        kClientSize.cy, nullptr, nullptr, nullptr, this);
    // Showing, focusing and running the queue before any item is added lets the first WM_PAINT
    // finish and lets keys reach this window.
    ShowWindow(m_hWnd, SW_SHOW);
    SetFocus(m_hWnd);
    UpdateWindow(m_hWnd);
    run_until_idle();
}

PageOwner::~PageOwner()
{
    // m_hWnd stays null when creation failed, and then there is nothing to destroy.
    if (m_hWnd)
        DestroyWindow(m_hWnd);
    // A captured item belongs to one of this owner's pages, which the test may free after the
    // owner, so the global is cleared rather than left pointing at it.
    g_pCapturedItem = nullptr;
}

LRESULT CALLBACK PageOwner::window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_NCCREATE is the first message that carries the CREATESTRUCT, so the owner pointer is
    // stored there for every later message to find.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<PageOwner*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // The m_hWnd check sends messages that arrive before CreateWindowExW has returned to
    // DefWindowProcW, because the stored owner does not know its handle yet.
    if (!self || self->m_hWnd != hwnd)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

void PageOwner::ask_in_order(int event, UINT flags, POINT pt, int extra)
{
    // The walk stops at the first item that returns true, so an item added earlier wins over later
    // ones at the same point.
    for (CItem* item : m_items)
        if (item->OnMouseEvent(event, flags, &pt, extra))
            return;
}

CItem* PageOwner::visible_page() const
{
    // The grid is checked first, so when both pages are visible the grid gets the wheel and
    // WM_VSCROLL.
    if (m_grid && m_grid->m_bVisible)
        return m_grid;
    if (m_points && m_points->m_bVisible)
        return m_points;
    return nullptr;
}

bool PageOwner::key(UINT vk)
{
    // Only Return and the four arrows reach a page; any other key returns false at once.
    if (vk != VK_RETURN && vk != VK_LEFT && vk != VK_UP && vk != VK_RIGHT && vk != VK_DOWN)
        return false;
    // Unlike visible_page, a key also needs the page enabled, so a visible but disabled grid
    // passes the key on to a visible, enabled points page.
    if (m_grid && m_grid->m_bVisible && m_grid->m_bEnabled)
        return m_grid->OnKey(vk);
    if (m_points && m_points->m_bVisible && m_points->m_bEnabled)
        return m_points->OnKey(vk);
    return false;
}

LRESULT PageOwner::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    const UINT flags = static_cast<UINT>(wParam);
    switch (message) {
    case WM_ERASEBKGND:
        // Returning nonzero reports the background as erased, so the only drawing is paint_items
        // over kBackground.
        return 1;
    case WM_PAINT:
        paint();
        return 0;
    case WM_LBUTTONDOWN:
        // Capture is taken on every press so the matching release still arrives when the pointer
        // leaves the window.
        if (GetCapture() != m_hWnd)
            SetCapture(m_hWnd);
        ask_in_order(ITEM_LBUTTONDOWN, flags, point_of(lParam), 0);
        return 0;
    case WM_MOUSEMOVE: {
        POINT pt = point_of(lParam);
        // While an item holds the capture it alone sees moves, even over other items; otherwise
        // the first item in order that takes the move stops the walk.
        if (g_pCapturedItem)
            g_pCapturedItem->OnMouseEvent(ITEM_MOUSEMOVE, flags, &pt, 0);
        else
            ask_in_order(ITEM_MOUSEMOVE, flags, pt, 0);
        return 0;
    }
    case WM_LBUTTONUP: {
        // The window's capture is released before the captured item hears of the release.
        if (GetCapture() == m_hWnd)
            ReleaseCapture();
        POINT pt = point_of(lParam);
        // With no captured item the release reaches no item at all.
        if (g_pCapturedItem)
            g_pCapturedItem->OnMouseEvent(ITEM_LBUTTONUP, flags, &pt, 0);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        ask_in_order(ITEM_LBUTTONDBLCLK, flags, point_of(lParam), 0);
        return 0;
    case WM_MOUSEWHEEL:
        // The page gets the key state as flags and the signed wheel delta as the extra value, e.g.
        // one notch toward the user gives -120.
        if (CItem* page = visible_page()) {
            POINT pt = point_of(lParam);
            page->OnMouseEvent(
                ITEM_MOUSEWHEEL, GET_KEYSTATE_WPARAM(wParam), &pt, GET_WHEEL_DELTA_WPARAM(wParam));
        }
        return 0;
    case WM_VSCROLL:
        // The position is recorded before dispatch, even when no page is visible, so tests see
        // every WM_VSCROLL received.
        scroll_posts.push_back(HIWORD(wParam));
        if (m_grid && m_grid->m_bVisible)
            m_grid->ScrollTo(HIWORD(wParam));
        else if (m_points && m_points->m_bVisible)
            m_points->ScrollTo(HIWORD(wParam));
        return 0;
    case WM_KEYDOWN:
        key(static_cast<UINT>(wParam));
        return 0;
    case WM_COMMAND:
        commands.push_back(wParam);
        return 0;
    case WM_PLAY_LESSON:
    case WM_PLAY_KNOWLEDGE_POINT: {
        // The request is allocated by the sender and freed here after its fields are copied, so
        // the sender must not use it after posting.
        auto* request = reinterpret_cast<CMsgPlayData*>(wParam);
        requests.push_back({ message, request->m_nLessonIndex, request->m_strFilePath.GetString(),
            request->m_strTitle.GetString(), request->m_nStartFrame, request->m_nEndFrame });
        delete request;
        return 0;
    }
    default:
        return DefWindowProcW(m_hWnd, message, wParam, lParam);
    }
}

void PageOwner::paint()
{
    test_support::paint_items(m_hWnd, m_items, kBackground);
    // Counts each WM_PAINT handled, letting tests tell whether an invalidation led to a repaint.
    ++paints;
}

void PageOwner::add(CItem* item)
{
    // Items are kept as plain pointers; the test owns them and must keep them alive while the
    // owner exists. Invalidating and running the queue draws the new item before add returns.
    m_items.push_back(item);
    InvalidateRect(m_hWnd, nullptr, TRUE);
    run_until_idle();
}

void PageOwner::add(CLessonCatelog* grid)
{
    // The page pointer is set before the shared add, so it is already known when that add paints
    // and runs the queue.
    m_grid = grid;
    add(static_cast<CItem*>(grid));
}

void PageOwner::add(CKPCatalog* page)
{
    m_points = page;
    add(static_cast<CItem*>(page));
}

POINT PageOwner::screen(int x, int y) const
{
    POINT pt { x, y };
    ClientToScreen(m_hWnd, &pt);
    return pt;
}

std::uint32_t PageOwner::pixel(int x, int y) const
{
    auto surface = platform::window_surface(m_hWnd);
    // 0 stands for no presented surface.
    if (!surface)
        return 0;
    const RECT client = platform::client_rect_in_surface(m_hWnd);
    // Client coordinates are shifted by the client rectangle's place in the surface, e.g. client
    // (0, 0) reads the surface at client.left, client.top.
    return surface->pixel(client.left + x, client.top + y);
}

void PageOwner::validate()
{
    // Clearing the update region lets a later update_rect show only what the code under test
    // invalidated afterwards.
    ValidateRect(m_hWnd, nullptr);
}

std::optional<RECT> PageOwner::update_rect() const
{
    RECT rc {};
    // bErase is FALSE so asking does not send WM_ERASEBKGND; an empty update region gives nullopt.
    if (!GetUpdateRect(m_hWnd, &rc, FALSE))
        return std::nullopt;
    return rc;
}

// ---- Input --------------------------------------------------------------------------------------

void run_until_idle()
{
    // Each input helper ends here, so messages posted by the input and by the handlers it triggers
    // are all handled before the test checks anything.
    desktop().run_until_idle();
}

void mouse_move(const PageOwner& owner, int x, int y)
{
    desktop().mouse_move(owner.screen(x, y));
    run_until_idle();
}

void mouse_down(const PageOwner& owner, int x, int y)
{
    // The press follows a pause but the matching mouse_up does not, so a down, move, up sequence
    // stays one drag.
    pause();
    desktop().mouse_down(owner.screen(x, y));
    run_until_idle();
}

void mouse_up(const PageOwner& owner, int x, int y)
{
    // No pause here, so the release belongs to the press just made.
    desktop().mouse_up(owner.screen(x, y));
    run_until_idle();
}

void click(const PageOwner& owner, int x, int y)
{
    pause();
    desktop().click(owner.screen(x, y));
    run_until_idle();
}

void double_click(const PageOwner& owner, int x, int y)
{
    // The pause keeps the double click's first press from pairing with the input before it.
    pause();
    desktop().double_click(owner.screen(x, y));
    run_until_idle();
}

void wheel(const PageOwner& owner, int x, int y, int delta)
{
    desktop().wheel(owner.screen(x, y), delta);
    run_until_idle();
}

void key(UINT vk)
{
    desktop().key(vk);
    run_until_idle();
}

} // namespace pages_test
