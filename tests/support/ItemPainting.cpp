/*
 * Paints only the invalid rectangle into an off-screen bitmap the size of the client area. It
 * fills the rectangle with the background, draws each item clipped to it, and copies that
 * rectangle to the screen in one BitBlt.
 */
#include "ItemPainting.h"

#include "items/Item.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/win/WinUser.h"

namespace test_support {

void paint_items(HWND hwnd, const std::vector<CItem*>& items, std::uint32_t background)
{
    PAINTSTRUCT ps {};
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client {};
    GetClientRect(hwnd, &client);
    HDC back = CreateCompatibleDC(dc);
    HBITMAP buffer = CreateCompatibleBitmap(dc, client.right, client.bottom);
    HBITMAP old = SelectObject(back, buffer);
    {
        Gdiplus::Graphics g(back);
        const Gdiplus::Rect clip(ps.rcPaint.left, ps.rcPaint.top,
            ps.rcPaint.right - ps.rcPaint.left, ps.rcPaint.bottom - ps.rcPaint.top);
        Gdiplus::SolidBrush fill { Gdiplus::Color(background) };
        g.FillRectangle(&fill, clip);
        for (CItem* item : items)
            item->Draw(&g, clip);
    }
    BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
        ps.rcPaint.bottom - ps.rcPaint.top, back, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
    // The buffer is selected out before it is deleted.
    SelectObject(back, old);
    DeleteObject(buffer);
    DeleteDC(back);
    EndPaint(hwnd, &ps);
}

} // namespace test_support
