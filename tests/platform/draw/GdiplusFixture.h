// A GDI+ session per test, and a bitmap-backed memory DC to draw into.
#pragma once

#include "TestImages.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdiplus/GdiPlus.h"

#include <gtest/gtest.h>

namespace draw_test {

class GdiplusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&m_token, &input, nullptr), Gdiplus::Ok);
    }
    void TearDown() override { Gdiplus::GdiplusShutdown(m_token); }

    ULONG_PTR m_token { 0 };
};

// A memory DC with a bitmap of the given size, filled with `background`.
struct Canvas {
    Canvas(int width, int height, std::uint32_t background = 0xFF000000u)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, width, height);
        previous = SelectObject(dc, bitmap);
        surface = platform::bitmap_surface(bitmap);
        surface->fill(background);
    }
    ~Canvas()
    {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    std::uint32_t at(int x, int y) const { return surface->pixel(x, y); }

    HDC dc;
    HBITMAP bitmap;
    HBITMAP previous;
    std::shared_ptr<platform::Surface> surface;
};

// An Image decoded from `bytes` through a global memory block and a stream, as the system loads
// its pictures.
inline std::unique_ptr<Gdiplus::Image> load_image(const Bytes& bytes)
{
    HGLOBAL memory = GlobalAlloc(GMEM_FIXED, bytes.size());
    if (!bytes.empty())
        std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
    GlobalUnlock(memory);
    IStream* stream = nullptr;
    CreateStreamOnHGlobal(memory, FALSE, &stream);
    std::unique_ptr<Gdiplus::Image> image(new Gdiplus::Image(stream, FALSE));
    stream->Release();
    GlobalFree(memory);
    return image;
}

} // namespace draw_test
