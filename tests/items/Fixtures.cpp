// The item tests' owner window, in-memory pictures and input helpers.
#include "Fixtures.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/kernel/Resource.h"
#include "platform/win/Windowing.h"
#include "platform/win/testing/TestDesktop.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

namespace items_test {

namespace {

    void put_be32(std::vector<BYTE>& out, std::uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<BYTE>(v >> shift));
    }

    void put_chunk(std::vector<BYTE>& out, const char* type, const std::vector<BYTE>& data)
    {
        put_be32(out, static_cast<std::uint32_t>(data.size()));
        std::vector<BYTE> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        put_be32(
            out, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
    }

    constexpr wchar_t kOwnerClass[] = L"ItemsTestOwner";

    void register_owner_class(WNDPROC proc)
    {
        static bool registered = false;
        if (registered)
            return;
        WNDCLASSW wc {};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = proc;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kOwnerClass;
        registered = RegisterClassW(&wc) != 0;
    }

    POINT point_of(LPARAM lParam)
    {
        return POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    }

} // namespace

std::vector<BYTE> make_png(
    int width, int height, const std::function<std::uint32_t(int, int)>& argb)
{
    std::vector<BYTE> raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // filter: none
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = argb(x, y);
            raw.insert(raw.end(),
                { static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c),
                    static_cast<BYTE>(c >> 24) });
        }
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<BYTE> packed(packed_size);
    compress(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(packed_size);

    std::vector<BYTE> png { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    std::vector<BYTE> header;
    put_be32(header, static_cast<std::uint32_t>(width));
    put_be32(header, static_cast<std::uint32_t>(height));
    header.insert(
        header.end(), { 8, 6, 0, 0, 0 }); // 8 bits, RGBA, deflate, no filter, no interlace
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", packed);
    put_chunk(png, "IEND", {});
    return png;
}

std::vector<BYTE> make_strip(int frame_width, int height, const std::vector<std::uint32_t>& colours)
{
    const int frames = static_cast<int>(colours.size());
    return make_png(frame_width * frames, height,
        [&](int x, int) { return colours[static_cast<std::size_t>(x / frame_width)]; });
}

// ---- Owner window -------------------------------------------------------------------------------

OwnerWindow::OwnerWindow(POINT origin, SIZE size)
{
    register_owner_class(&OwnerWindow::window_proc);
    m_hWnd = CreateWindowExW(0, kOwnerClass, L"items", WS_POPUP, origin.x, origin.y, size.cx,
        size.cy, nullptr, nullptr, nullptr, this);
    ShowWindow(m_hWnd, SW_SHOW);
    UpdateWindow(m_hWnd);
    run_until_idle();
}

OwnerWindow::~OwnerWindow()
{
    if (m_hWnd)
        DestroyWindow(m_hWnd);
    g_pCapturedItem = nullptr;
}

LRESULT CALLBACK OwnerWindow::window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<OwnerWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self || self->m_hWnd != hwnd)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

int OwnerWindow::route(int event, UINT flags, POINT pt, int extra, bool captured_first)
{
    int taker = -1;
    if (captured_first && g_pCapturedItem) {
        CItem* captured = g_pCapturedItem;
        for (std::size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i] == captured)
                taker = static_cast<int>(i);
        if (!captured->OnMouseEvent(event, flags, &pt, extra))
            taker = -1;
    } else {
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i]->OnMouseEvent(event, flags, &pt, extra)) {
                taker = static_cast<int>(i);
                break;
            }
        }
    }
    routed.push_back({ event, taker });
    return taker;
}

LRESULT OwnerWindow::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    const UINT flags = static_cast<UINT>(wParam);
    switch (message) {
    case WM_ERASEBKGND:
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
    PAINTSTRUCT ps {};
    HDC dc = BeginPaint(m_hWnd, &ps);
    RECT client {};
    GetClientRect(m_hWnd, &client);
    HDC back = CreateCompatibleDC(dc);
    HBITMAP buffer = CreateCompatibleBitmap(dc, client.right, client.bottom);
    HBITMAP old = SelectObject(back, buffer);
    {
        Gdiplus::Graphics g(back);
        const Gdiplus::Rect clip(ps.rcPaint.left, ps.rcPaint.top,
            ps.rcPaint.right - ps.rcPaint.left, ps.rcPaint.bottom - ps.rcPaint.top);
        Gdiplus::SolidBrush background { Gdiplus::Color(kBackground) };
        g.FillRectangle(&background, clip);
        for (CItem* item : m_items)
            item->Draw(&g, clip);
    }
    BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
        ps.rcPaint.bottom - ps.rcPaint.top, back, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
    SelectObject(back, old);
    DeleteObject(buffer);
    DeleteDC(back);
    EndPaint(m_hWnd, &ps);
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
    if (!surface)
        return 0;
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

    const bool s_listener_installed = [] {
        testing::UnitTest::GetInstance()->listeners().Append(new ResetBetweenTests);
        return true;
    }();

    // Moves virtual time past the double-click time.
    void pause()
    {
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
