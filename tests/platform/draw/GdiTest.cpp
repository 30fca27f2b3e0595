// GDI: memory DCs and bitmaps, block transfers, fills, bitmap and icon resources, surface DCs.
#include "platform/gdi/Gdi.h"

#include "TestImages.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Surface.h"
#include "platform/kernel/Resource.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace draw_test;

namespace {

// A memory DC with its own bitmap, released at the end of the test.
struct MemoryDc {
    // The bitmap is selected into the DC so that blits through `dc` reach it, and the previous
    // bitmap is kept so the destructor can put it back.
    MemoryDc(int width, int height)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, width, height);
        previous = SelectObject(dc, bitmap);
        surface = platform::bitmap_surface(bitmap);
    }
    // The previous bitmap goes back in before DeleteObject, because a bitmap still selected into a
    // DC cannot be deleted, as MemoryDcAndCompatibleBitmapRoundTrip shows.
    ~MemoryDc()
    {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HBITMAP previous;
    std::shared_ptr<platform::Surface> surface;
};

// Every pixel distinct: x in red, y in green, and a fixed blue.
std::uint32_t pattern(int x, int y)
{
    // For example, (3, 2) gives 0xFF1E1440. The values stay distinct only while x * 10 and y * 10
    // fit in a byte, so for coordinates up to 25; the surfaces here are at most 20 wide.
    return 0xFF000040u | (static_cast<std::uint32_t>(x * 10) << 16)
        | (static_cast<std::uint32_t>(y * 10) << 8);
}

void fill_pattern(platform::Surface& surface)
{
    // Raw words are written through row(), with no conversion; this is exact because the pattern
    // is opaque.
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            surface.row(y)[x] = pattern(x, y);
}

} // namespace

TEST(Surface, CreateRefusesBadSizesAndReadsBackUnpremultiplied)
{
    // A zero width, a negative height and a size too large to allocate are all refused with null
    // rather than a surface.
    EXPECT_EQ(platform::Surface::create(0, 5), nullptr);
    EXPECT_EQ(platform::Surface::create(5, -1), nullptr);
    EXPECT_EQ(platform::Surface::create(100000, 100000), nullptr);
    auto surface = platform::Surface::create(4, 3);
    ASSERT_NE(surface, nullptr);
    // Four pixels of four bytes need at least 16 bytes per row; the stride may be padded beyond
    // that.
    EXPECT_GE(surface->stride(), 16);
    // fill takes straight ARGB. pixel() must give it back within 1 per channel after rounding,
    // while the raw word keeps alpha 0x80.
    surface->fill(0x80FF0000u);
    EXPECT_TRUE(near_colour(surface->pixel(3, 2), 0x80FF0000u, 1));
    EXPECT_EQ(surface->pixels()[0] >> 24, 0x80u);
    // Reads one past the right edge or left of zero return 0 instead of touching memory.
    EXPECT_EQ(surface->pixel(4, 0), 0u);
    EXPECT_EQ(surface->pixel(-1, 0), 0u);
    ASSERT_TRUE(surface->resize(8, 9));
    EXPECT_EQ(surface->width(), 8);
    EXPECT_EQ(surface->height(), 9);
    // A refused resize leaves the surface at its previous size, here still 8 wide.
    EXPECT_FALSE(surface->resize(0, 9));
    EXPECT_EQ(surface->width(), 8);
}

// Small buffers come from the heap, large ones (a window's) are mapped on their own: both start
// transparent, draw through Cairo and keep their pixels across a resize to either kind.
TEST(Surface, SmallAndWindowSizedBuffersStartClearAndDrawAlike)
{
    struct Size {
        int width;
        int height;
    };
    // The sizes pair 255 with 256 and include window-sized buffers, so both kinds of allocation
    // are exercised.
    for (Size const size : { Size { 3, 2 }, Size { 255, 255 }, Size { 256, 256 },
             Size { 1316, 988 }, Size { 1920, 1080 } }) {
        SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
        auto surface = platform::Surface::create(size.width, size.height);
        ASSERT_NE(surface, nullptr);
        // Both the first and the last word are checked, so the whole buffer must start at zero,
        // whichever way it was allocated.
        EXPECT_EQ(surface->pixels()[0], 0u);
        EXPECT_EQ(surface->row(size.height - 1)[size.width - 1], 0u);
        cairo_t* cr = cairo_create(surface->cairo_surface());
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
        // Cairo's opaque blue reads back as 0xFF0000FF, which fixes the channel order shared by
        // Cairo and the surface.
        EXPECT_EQ(surface->pixel(size.width - 1, size.height - 1), 0xFF0000FFu);
        // The surface first shrinks to 2 x 2 and then grows to 1024 x 768, so each buffer is
        // resized into the other kind.
        for (Size const next : { Size { 2, 2 }, Size { 1024, 768 } }) {
            ASSERT_TRUE(surface->resize(next.width, next.height));
            surface->fill(0xFF00FF00u);
            EXPECT_EQ(surface->pixel(next.width - 1, next.height - 1), 0xFF00FF00u);
        }
    }
}

TEST(Gdi, BitBltCopiesPixelsExactlyAndStaysInsideBothBitmaps)
{
    MemoryDc source(20, 20);
    MemoryDc dest(20, 20);
    fill_pattern(*source.surface);
    // A half-transparent source pixel must be copied, not blended.
    source.surface->row(3)[2] = platform::premultiply(0x80336699u);
    dest.surface->fill(0xFF000000u);

    // The 10 x 10 block at source (2, 3) lands at dest (5, 5), so dest (5 + x, 5 + y) must equal
    // source (2 + x, 3 + y).
    ASSERT_TRUE(BitBlt(dest.dc, 5, 5, 10, 10, source.dc, 2, 3, SRCCOPY));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(dest.surface->row(5 + y)[5 + x], source.surface->row(3 + y)[2 + x])
                << x << "," << y;
    // These are the pixels just left of, just right of and just below the copied block; each must
    // keep its black.
    EXPECT_EQ(dest.surface->pixel(4, 5), 0xFF000000u);
    EXPECT_EQ(dest.surface->pixel(15, 14), 0xFF000000u);
    EXPECT_EQ(dest.surface->pixel(5, 15), 0xFF000000u);

    // Running off either bitmap copies only the part that exists on both.
    dest.surface->fill(0xFF000000u);
    // The destination spans x 15..44 and y -3..26. Rows above 0 are dropped, so dest row 0 takes
    // source row 3, and only columns 15..19 fit, taking source columns 0..4.
    ASSERT_TRUE(BitBlt(dest.dc, 15, -3, 30, 30, source.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dest.surface->row(0)[15], source.surface->row(3)[0]);
    // Dest row 16 takes the last source row, 19, so dest row 17 has nothing left to copy and stays
    // black.
    EXPECT_EQ(dest.surface->row(16)[19], source.surface->row(19)[4]);
    EXPECT_EQ(dest.surface->pixel(14, 0), 0xFF000000u);
    EXPECT_EQ(dest.surface->pixel(15, 17), 0xFF000000u);
}

TEST(Gdi, BitBltWithinOneBitmapReadsTheOriginalPixels)
{
    MemoryDc dc(10, 1);
    fill_pattern(*dc.surface);
    // Source and destination overlap, shifted one to the right. A plain left-to-right copy would
    // smear pixel 0 across the row, but each x must hold the original x - 1.
    ASSERT_TRUE(BitBlt(dc.dc, 1, 0, 9, 1, dc.dc, 0, 0, SRCCOPY));
    for (int x = 1; x < 10; ++x)
        EXPECT_EQ(dc.surface->row(0)[x], pattern(x - 1, 0));
}

TEST(Gdi, StretchBltMirrorsScalesAndIgnoresZeroWidth)
{
    // Each source pixel carries a letter in its low byte, so a destination row reads back as a
    // string.
    struct Case {
        const char* name;
        int x, width; // destination span on row 0
        int source_x, source_width;
        std::string
            expected; // destination columns 0..9, letters = source columns a.., '.' untouched
    };
    // For "halved", destination pixel centres 0.5 and 1.5 map to source 1.0 and 3.0, giving b and
    // d. A width of -4 at x 6 covers columns 2..5, reversed.
    Case const cases[] = {
        { "one to one", 2, 4, 0, 4, "..abcd...." },
        { "mirrored", 6, -4, 0, 4, "..dcba...." },
        { "doubled", 0, 8, 0, 4, "aabbccdd.." },
        { "halved, sampling pixel centres", 1, 2, 0, 4, ".bd......." },
        { "zero width", 3, 0, 0, 4, ".........." },
        { "clipped at the left", -2, 4, 0, 4, "cd........" },
    };
    for (auto const& c : cases) {
        MemoryDc source(4, 1);
        MemoryDc dest(10, 2);
        for (int x = 0; x < 4; ++x)
            source.surface->row(0)[x] = 0xFF000000u | static_cast<std::uint32_t>('a' + x);
        dest.surface->fill(0xFF000000u | '.');
        ASSERT_TRUE(StretchBlt(
            dest.dc, c.x, 0, c.width, 1, source.dc, c.source_x, 0, c.source_width, 1, SRCCOPY))
            << c.name;
        std::string row;
        for (int x = 0; x < 10; ++x)
            row += static_cast<char>(dest.surface->pixel(x, 0) & 0xFF);
        EXPECT_EQ(row, c.expected) << c.name;
        // The blit is one row high, so row 1 must never change.
        EXPECT_EQ(dest.surface->pixel(0, 1) & 0xFF, static_cast<std::uint32_t>('.')) << c.name;
    }
}

TEST(Gdi, FillSolidRectFillsOpaqueAndClipsToTheBitmap)
{
    // The same operations run here through the CDC and CBitmap wrappers instead of raw handles.
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 10, 10));
    auto* old = dc.SelectObject(&bitmap);
    ASSERT_NE(old, nullptr);
    auto surface = platform::bitmap_surface(bitmap);
    surface->fill(0);
    // RECT right and bottom are exclusive: {2, 2, 5, 4} covers x 2..4 and y 2..3, which is why (5,
    // 3) and (4, 4) stay clear.
    dc.FillSolidRect(RECT { 2, 2, 5, 4 }, RGB(255, 0, 255));
    // This overload takes x, y, width and height, so 10 x 10 at (8, 8) is cut to the last two
    // columns and rows of the bitmap.
    dc.FillSolidRect(8, 8, 10, 10, RGB(1, 2, 3));
    EXPECT_EQ(surface->pixel(2, 2), 0xFFFF00FFu);
    EXPECT_EQ(surface->pixel(4, 3), 0xFFFF00FFu);
    EXPECT_EQ(surface->pixel(5, 3), 0u);
    EXPECT_EQ(surface->pixel(4, 4), 0u);
    // RGB(1, 2, 3) must come out as opaque 0xFF010203: red moves from the COLORREF low byte into
    // the ARGB high byte.
    EXPECT_EQ(surface->pixel(9, 9), 0xFF010203u);
    EXPECT_EQ(surface->pixel(7, 9), 0u);
    dc.SelectObject(old);
}

TEST(Gdi, MemoryDcAndCompatibleBitmapRoundTrip)
{
    auto window = platform::Surface::create(30, 20);
    window->fill(0xFF000000u);
    // The window DC has its origin at the surface's (0, 0) and its clip covering the whole
    // surface.
    HDC window_dc = platform::create_surface_dc(window, POINT { 0, 0 }, RECT { 0, 0, 30, 20 });
    {
        CDC memory;
        ASSERT_TRUE(memory.CreateCompatibleDC(CDC::FromHandle(window_dc)));
        CBitmap back;
        ASSERT_TRUE(back.CreateCompatibleBitmap(CDC::FromHandle(window_dc), 30, 20));
        BITMAP info {};
        // On success GetBitmap returns the number of bytes it wrote, which is the full BITMAP.
        ASSERT_EQ(back.GetBitmap(&info), static_cast<int>(sizeof(BITMAP)));
        EXPECT_EQ(info.bmWidth, 30);
        EXPECT_EQ(info.bmHeight, 20);
        CBitmap* old = memory.SelectObject(&back);
        ASSERT_NE(old, nullptr);
        // A bitmap selected into a DC cannot be deleted, nor selected into a second DC.
        EXPECT_FALSE(DeleteObject(static_cast<HBITMAP>(back)));
        HDC other = CreateCompatibleDC(nullptr);
        EXPECT_EQ(SelectObject(other, static_cast<HBITMAP>(back)), nullptr);
        DeleteDC(other);

        memory.FillSolidRect(0, 0, 30, 20, RGB(0, 128, 255));
        // The yellow square covers x 10..13 and y 5..8, so the window checks at (11, 6) and (14,
        // 6) fall just inside and just outside it.
        memory.FillSolidRect(10, 5, 4, 4, RGB(255, 255, 0));
        ASSERT_TRUE(CDC::FromHandle(window_dc)->BitBlt(0, 0, 30, 20, &memory, 0, 0, SRCCOPY));
        // The old bitmap goes back into `memory` so that `back` is free again for the probe DC and
        // for its deletion at the end.
        memory.SelectObject(old);
        // A CBitmap passes straight to the GDI calls as its handle.
        HDC probe = CreateCompatibleDC(nullptr);
        EXPECT_NE(SelectObject(probe, back), nullptr);
        // Getting `back` returned when the old bitmap is selected proves the probe held `back`
        // itself.
        EXPECT_EQ(SelectObject(probe, old->operator HBITMAP()), static_cast<HBITMAP>(back));
        DeleteDC(probe);
        EXPECT_TRUE(back.DeleteObject());
    }
    // The wrappers are gone by now, but the window surface keeps what was blitted into it: the
    // blue RGB(0, 128, 255) reads as 0xFF0080FF.
    EXPECT_EQ(window->pixel(0, 0), 0xFF0080FFu);
    EXPECT_EQ(window->pixel(11, 6), 0xFFFFFF00u);
    EXPECT_EQ(window->pixel(14, 6), 0xFF0080FFu);
    platform::release_surface_dc(window_dc);
}

TEST(Gdi, StaleAndForeignHandlesAreRefused)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);
    // After the first DeleteDC, the handle is refused by every later call, a second delete
    // included.
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(SelectObject(dc, bitmap), nullptr);
    // This bitmap was never selected, so it can be deleted once; after that, both DeleteObject and
    // GetObject refuse it.
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_FALSE(DeleteObject(bitmap));
    EXPECT_EQ(GetObject(bitmap, sizeof(BITMAP), nullptr), 0);
    EXPECT_EQ(CDC::FromHandle(dc), nullptr);
    // A value that was never handed out as a handle must be refused as well.
    EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(std::uintptr_t { 12345 })));
}

TEST(Gdi, SurfaceDcHonoursOriginAndClip)
{
    auto surface = platform::Surface::create(50, 50);
    surface->fill(0xFF000000u);
    // The DC's (0,0) is at (10,10); only (10,10)-(30,25) may change.
    HDC dc = platform::create_surface_dc(surface, POINT { 10, 10 }, RECT { 10, 10, 30, 25 });
    ASSERT_NE(dc, nullptr);
    // A rectangle far larger than the DC is cut to the 20 x 15 clip, so exactly 300 pixels change.
    platform::fill_dc_rect(dc, RECT { -100, -100, 100, 100 }, RGB(255, 255, 255));
    EXPECT_EQ(count_differing(*surface, 0, 0, 50, 50, 0xFF000000u), 20 * 15);
    EXPECT_EQ(surface->pixel(10, 10), 0xFFFFFFFFu);
    EXPECT_EQ(surface->pixel(29, 24), 0xFFFFFFFFu);
    EXPECT_EQ(surface->pixel(30, 24), 0xFF000000u);

    surface->fill(0xFF000000u);
    MemoryDc source(5, 5);
    source.surface->fill(0xFF00FF00u);
    // DC (1, 2) maps to surface (11, 12), so the 5 x 5 block covers surface 11..15 and 12..16.
    ASSERT_TRUE(BitBlt(dc, 1, 2, 5, 5, source.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(surface->pixel(11, 12), 0xFF00FF00u);
    EXPECT_EQ(surface->pixel(15, 16), 0xFF00FF00u);
    EXPECT_EQ(surface->pixel(10, 12), 0xFF000000u);
    // DC (18, 12) maps to surface (28, 22). The block would reach (32, 26), but the clip stops it
    // at (29, 24).
    ASSERT_TRUE(BitBlt(dc, 18, 12, 5, 5, source.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(surface->pixel(29, 24), 0xFF00FF00u);
    EXPECT_EQ(count_differing(*surface, 30, 0, 50, 50, 0xFF000000u), 0);
    EXPECT_EQ(count_differing(*surface, 0, 25, 50, 50, 0xFF000000u), 0);
    platform::release_surface_dc(dc);
    // After release, the handle no longer resolves to any surface.
    EXPECT_FALSE(platform::dc_target(dc).has_value());
}

TEST(Gdi, LoadBitmapReadsUncompressedBmpResources)
{
    // The colours are listed in top-down row order, so pixel (x, y) must equal rgb[y * 3 + x]
    // whatever row order a case stores.
    std::vector<std::uint32_t> const rgb
        = { 0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x010203 };
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // At 24 bits, a row of 3 pixels is 9 bytes, padded to 12 in the file.
    Case const cases[] = {
        { "24-bit bottom-up with padded rows", encode_bmp(3, 2, 24, rgb) },
        { "32-bit", encode_bmp(3, 2, 32, rgb) },
        { "24-bit top-down", encode_bmp(3, 2, 24, rgb, true) },
        { "bare DIB", encode_bmp(3, 2, 24, rgb, false, false) },
    };
    for (auto const& c : cases) {
        platform::ResourceTable::the().add_for_testing(L"BITMAP", 9133, c.bytes);
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadBitmap(9133)) << c.name;
        BITMAP info {};
        bitmap.GetBitmap(&info);
        EXPECT_EQ(info.bmWidth, 3) << c.name;
        EXPECT_EQ(info.bmHeight, 2) << c.name;
        auto surface = platform::bitmap_surface(bitmap);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(surface->pixel(x, y), 0xFF000000u | rgb[y * 3 + x])
                    << c.name << " " << x << "," << y;
    }
    platform::ResourceTable::the().reset_for_testing();
}

TEST(Gdi, LoadBitmapRefusesMalformedData)
{
    // At 24 bits, 90 pixels are 270 bytes, padded to 272 per row. The file header is 14 bytes, so
    // 14 + n is offset n in the info header.
    auto const good = encode_bmp(90, 13, 24, std::vector<std::uint32_t>(90 * 13, 0x123456));
    auto truncated = good;
    truncated.resize(good.size() - 1);
    auto eight_bit = good;
    // Offset 14 of the info header is the bit count, and offset 16 is the compression field.
    eight_bit[14 + 14] = 8;
    auto compressed = good;
    compressed[14 + 16] = 1;
    auto huge = good;
    // Width is offset 4 of the info header; these bytes set it to 0x7FFFFFFF.
    huge[14 + 4] = 0xFF;
    huge[14 + 5] = 0xFF;
    huge[14 + 6] = 0xFF;
    huge[14 + 7] = 0x7F;
    auto bad_offset = good;
    // File offset 10 holds the offset of the pixel data, pushed here far past the end.
    bad_offset[10] = 0xFF;
    bad_offset[11] = 0xFF;
    bad_offset[12] = 0xFF;
    auto zero_width = good;
    std::memset(zero_width.data() + 14 + 4, 0, 4);
    Bytes const cases[] = { truncated, eight_bit, compressed, huge, bad_offset, zero_width,
        Bytes { 'B', 'M' }, Bytes {} };
    // Each malformed case gets its own id, starting at 9200.
    int id = 9200;
    for (auto const& bytes : cases) {
        platform::ResourceTable::the().add_for_testing(L"BITMAP", static_cast<unsigned>(id), bytes);
        CBitmap bitmap;
        EXPECT_FALSE(bitmap.LoadBitmap(static_cast<UINT>(id))) << id;
        // A failed load must leave the CBitmap without a handle.
        EXPECT_EQ(bitmap.GetSafeHandle(), nullptr);
        ++id;
    }
    CBitmap missing;
    EXPECT_FALSE(missing.LoadBitmap(9999));
    platform::ResourceTable::the().reset_for_testing();
    // The unmodified image does decode, so each failure above comes from its own change.
    EXPECT_NE(platform::decode_bmp(good.data(), good.size()), nullptr);
}

TEST(Gdi, IconsComeFromPngResourcesAndDrawWithAlpha)
{
    std::vector<std::uint32_t> argb(4 * 4, 0x00000000u);
    argb[0] = 0xFFFF0000u;
    // Index 0 is pixel (0, 0), opaque red; index 5 is pixel (1, 1), half-transparent white. The
    // rest is fully transparent.
    argb[5] = 0x80FFFFFFu;
    platform::ResourceTable::the().add_for_testing(L"ICON", 128, encode_png(4, 4, argb));
    HICON icon = LoadIcon(nullptr, MAKEINTRESOURCEW(128));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIcon(nullptr, MAKEINTRESOURCEW(129)), nullptr);
    // The stock application icon must load without any resource having been added.
    EXPECT_NE(LoadIcon(nullptr, IDI_APPLICATION), nullptr);
    MemoryDc dc(10, 10);
    dc.surface->fill(0xFF000000u);
    ASSERT_TRUE(DrawIcon(dc.dc, 2, 3, icon));
    // The icon's (0, 0) lands at (2, 3). Its (1, 1), half white over black, reads near 0x808080,
    // and its transparent (2, 2) leaves (4, 5) black.
    EXPECT_EQ(dc.surface->pixel(2, 3), 0xFFFF0000u);
    EXPECT_TRUE(near_colour(dc.surface->pixel(3, 4), 0xFF808080u));
    EXPECT_EQ(dc.surface->pixel(4, 5), 0xFF000000u);
    EXPECT_TRUE(DestroyIcon(icon));
    // A destroyed icon is refused.
    EXPECT_FALSE(DrawIcon(dc.dc, 0, 0, icon));
    platform::ResourceTable::the().reset_for_testing();
}
