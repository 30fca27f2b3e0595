// Repainting a 1140 x 732 window that holds a page of about forty items (picture tiles with
// titles, text links, a scroll bar, tabs and buttons) into a back buffer and onto the window,
// and repainting one item when the mouse moves over it.
#include "items/ImageButton.h"
#include "items/PushButton.h"
#include "items/Scroll.h"
#include "items/Text.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/testing/TestDesktop.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1140;
constexpr int kHeight = 732;

// A picture of `frames` frames of w x h, each frame a different flat colour with a darker band.
Gdiplus::Image* make_picture(int frames, int w, int h, ARGB base)
{
    auto* bitmap = new Gdiplus::Bitmap(w * frames, h);
    Gdiplus::Graphics g(bitmap);
    for (int i = 0; i < frames; ++i) {
        Gdiplus::SolidBrush fill { Gdiplus::Color(base + static_cast<ARGB>(i) * 0x101010) };
        g.FillRectangle(&fill, i * w, 0, w, h);
        Gdiplus::SolidBrush band { Gdiplus::Color(0x80000000) };
        g.FillRectangle(&band, i * w, h / 2, w, h / 6);
    }
    return bitmap;
}

// The page: an owner window that paints its items double-buffered, as the main window does.
class Page {
public:
    Page()
    {
        WNDCLASSW wc {};
        wc.lpfnWndProc = &Page::window_proc;
        wc.lpszClassName = L"ItemsBenchPage";
        RegisterClassW(&wc);
        build_items();
        m_hWnd = CreateWindowExW(0, L"ItemsBenchPage", L"bench", WS_POPUP, 100, 100, kWidth,
            kHeight, nullptr, nullptr, nullptr, this);
        ShowWindow(m_hWnd, SW_SHOW);
        platform::TestDesktop::the().run_until_idle();
    }
    ~Page() { DestroyWindow(m_hWnd); }

    HWND m_hWnd { nullptr };
    std::vector<std::unique_ptr<CItem>> items;
    CImageButton* first_tile { nullptr };

private:
    template<typename T>
    T* add()
    {
        items.push_back(std::make_unique<T>(&m_hWnd));
        return static_cast<T*>(items.back().get());
    }

    void build_items()
    {
        for (int i = 0; i < 2; ++i) {
            auto* tab = add<CPushButton>();
            tab->m_image.m_pImage = make_picture(2, 155, 48, 0xFF305080);
            tab->SetRect(Gdiplus::Rect(6 + 158 * i, 41, 155, 45));
        }
        for (int i = 0; i < 2; ++i) {
            auto* button = add<CImageButton>();
            button->m_image.m_pImage = make_picture(4, 16, 17, 0xFF802020);
            button->SetRect(Gdiplus::Rect(1090 + 22 * i, 8, 16, 17));
        }
        for (int i = 0; i < 16; ++i) {
            const int x = 30 + (i % 4) * 265;
            const int y = 110 + (i / 4) * 150;
            auto* tile = add<CImageButton>();
            tile->m_image.m_pImage = make_picture(4, 200, 110, 0xFF206040);
            tile->SetRect(Gdiplus::Rect(x, y, 200, 110));
            if (!first_tile)
                first_tile = tile;
            auto* title = add<CText>();
            title->m_strText = L"\u7B2C\u4E00\u8BFE Lesson title for the tile";
            title->SetRect(Gdiplus::Rect(x, y + 112, 200, 24));
        }
        for (int i = 0; i < 4; ++i) {
            auto* link = add<CText>();
            link->m_strText = L"www.example.org";
            link->m_dwStyle = TEXT_STYLE_LINK | TEXT_STYLE_UNDERLINE;
            link->m_fFontSize = 10.0f;
            link->SetRect(Gdiplus::Rect(400 + 160 * i, 700, 150, 24));
        }
        auto* bar = add<CScroll>();
        bar->SetRect(Gdiplus::Rect(1118, 101, 10, 590));
        bar->SetContentExtent(1400);
    }

    static LRESULT window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(
                hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<Page*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (message == WM_ERASEBKGND)
            return 1;
        if (message == WM_PAINT && self) {
            self->paint(hwnd);
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    void paint(HWND hwnd)
    {
        PAINTSTRUCT ps {};
        HDC dc = BeginPaint(hwnd, &ps);
        HDC back = CreateCompatibleDC(dc);
        HBITMAP buffer = CreateCompatibleBitmap(dc, kWidth, kHeight);
        HBITMAP old = SelectObject(back, buffer);
        {
            Gdiplus::Graphics g(back);
            const Gdiplus::Rect clip(ps.rcPaint.left, ps.rcPaint.top,
                ps.rcPaint.right - ps.rcPaint.left, ps.rcPaint.bottom - ps.rcPaint.top);
            Gdiplus::SolidBrush background { Gdiplus::Color(0xFFF4F0E8) };
            g.FillRectangle(&background, clip);
            for (auto& item : items)
                item->Draw(&g, clip);
        }
        BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
            ps.rcPaint.bottom - ps.rcPaint.top, back, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
        SelectObject(back, old);
        DeleteObject(buffer);
        DeleteDC(back);
        EndPaint(hwnd, &ps);
    }
};

struct Session {
    Session()
    {
        platform::TestDesktop::the().reset();
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
    }
    ~Session() { Gdiplus::GdiplusShutdown(token); }
    ULONG_PTR token { 0 };
};

// The whole window: every item drawn into the back buffer, copied to the window and presented.
void BM_FullRepaint(benchmark::State& state)
{
    Session session;
    Page page;
    for (auto _ : state) {
        InvalidateRect(page.m_hWnd, nullptr, TRUE);
        UpdateWindow(page.m_hWnd);
    }
    state.counters["items"] = static_cast<double>(page.items.size());
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

// One tile's hover: its state flips, it invalidates itself, and only that area is painted.
void BM_HoverRepaint(benchmark::State& state)
{
    Session session;
    Page page;
    CImageButton* tile = page.first_tile;
    for (auto _ : state) {
        tile->m_nState = tile->m_nState == 1 ? 0 : 1;
        tile->Invalidate();
        UpdateWindow(page.m_hWnd);
    }
}
BENCHMARK(BM_HoverRepaint)->Unit(benchmark::kMicrosecond);

// The items alone, drawn into a back buffer of the window's size (no window, no copy).
void BM_DrawItemsIntoBackBuffer(benchmark::State& state)
{
    Session session;
    Page page;
    Gdiplus::Bitmap back(kWidth, kHeight);
    const Gdiplus::Rect clip(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        Gdiplus::Graphics g(&back);
        for (auto& item : page.items)
            item->Draw(&g, clip);
    }
}
BENCHMARK(BM_DrawItemsIntoBackBuffer)->Unit(benchmark::kMillisecond);

} // namespace
