// GDI+ lifecycle, fills, pies, lines and image copies into DCs and bitmaps.
#include "GdiplusFixture.h"

#include <cstring>

using namespace draw_test;
using namespace Gdiplus;

TEST(GdiplusLifecycle, CallsFailOutsideAStartedSessionAndAreCounted)
{
    // The reset starts the counters and the running flag from zero, whatever earlier tests left
    // behind.
    platform::reset_gdiplus_for_testing();
    {
        // A brush built before startup reports an error status, and its calls are counted in
        // calls_before_startup.
        SolidBrush early(Color(0xFF000000u));
        EXPECT_NE(early.GetLastStatus(), Ok);
    }
    EXPECT_GT(platform::gdiplus_state().calls_before_startup, 0);

    ULONG_PTR token = 0;
    GdiplusStartupInput input;
    ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
    EXPECT_TRUE(platform::gdiplus_state().running);
    Canvas canvas(4, 4);
    // The brush is on the heap so that it can outlive the session; its late deletion is then
    // counted too.
    auto* brush = new SolidBrush(Color(0xFFFF0000u));
    {
        Graphics graphics(canvas.dc);
        EXPECT_EQ(graphics.FillRectangle(brush, 0, 0, 2, 2), Ok);
    }
    EXPECT_EQ(platform::gdiplus_state().calls_after_shutdown, 0);
    GdiplusShutdown(token);
    EXPECT_FALSE(platform::gdiplus_state().running);

    // After shut-down nothing draws, and every call (destruction included) is flagged.
    {
        Graphics late(canvas.dc);
        // Constructing the Graphics, filling and destroying it, and deleting the brush all happen
        // after shutdown, which gives at least the 3 calls checked below.
        EXPECT_NE(late.FillRectangle(brush, 0, 0, 4, 4), Ok);
    }
    delete brush;
    // The late fill must not reach the canvas: (3, 3) stays black, while the 2 x 2 red from inside
    // the session remains at (0, 0).
    EXPECT_EQ(canvas.at(3, 3), 0xFF000000u);
    EXPECT_EQ(canvas.at(0, 0), 0xFFFF0000u);
    EXPECT_GE(platform::gdiplus_state().calls_after_shutdown, 3);

    GdiplusStartupInput wrong_version;
    // An unsupported version is refused, and the session stays stopped.
    wrong_version.GdiplusVersion = 7;
    EXPECT_NE(GdiplusStartup(&token, &wrong_version, nullptr), Ok);
    EXPECT_FALSE(platform::gdiplus_state().running);
    platform::reset_gdiplus_for_testing();
}

class GdiplusDraw : public GdiplusTest { };

TEST_F(GdiplusDraw, FillRectangleBlendsSourceOverAndCoversExactPixels)
{
    Canvas canvas(20, 20, 0xFF204060u);
    Graphics graphics(canvas.dc);
    SolidBrush white(Color(0x40FFFFFFu));
    ASSERT_EQ(graphics.FillRectangle(&white, Rect(2, 3, 10, 5)), Ok);
    // Source-over of white at alpha 0x40: 0x20 becomes 32 + 223 * 64 / 255 = 87, 0x40 becomes 111
    // and 0x60 becomes 135, giving about 0xFF576F87.
    auto blend = [](std::uint32_t c) { return c + (255 - c) * 0x40 / 255; };
    std::uint32_t const expected
        = 0xFF000000u | (blend(0x20) << 16) | (blend(0x40) << 8) | blend(0x60);
    EXPECT_TRUE(near_colour(canvas.at(2, 3), expected)) << std::hex << canvas.at(2, 3);
    EXPECT_TRUE(near_colour(canvas.at(11, 7), expected));
    EXPECT_EQ(canvas.at(12, 7), 0xFF204060u);
    EXPECT_EQ(canvas.at(11, 8), 0xFF204060u);
    EXPECT_EQ(canvas.at(1, 3), 0xFF204060u);
    // Rect(2, 3, 10, 5) covers x 2..11 and y 3..7, which is 50 pixels and nothing else.
    EXPECT_EQ(count_differing(*canvas.surface, 0, 0, 20, 20, 0xFF204060u), 50);

    SolidBrush opaque(Color(255, 10, 20, 30));
    // A RectF on whole numbers covers the same pixels as the Rect form: x 14..16 and y 14..15.
    ASSERT_EQ(graphics.FillRectangle(&opaque, RectF(14.0f, 14.0f, 3.0f, 2.0f)), Ok);
    ASSERT_EQ(graphics.FillRectangle(&opaque, 0, 19, 1, 1), Ok);
    EXPECT_EQ(canvas.at(14, 14), 0xFF0A141Eu);
    EXPECT_EQ(canvas.at(16, 15), 0xFF0A141Eu);
    EXPECT_EQ(canvas.at(17, 15), 0xFF204060u);
    EXPECT_EQ(canvas.at(0, 19), 0xFF0A141Eu);
}

TEST_F(GdiplusDraw, FillPieAnglesRunClockwiseFromPositiveX)
{
    struct Case {
        REAL start;
        int filled_x, filled_y; // the quadrant's centre that must be filled
    };
    Case const cases[]
        = { { 0, 30, 30 }, { 90, 10, 30 }, { 180, 10, 10 }, { 270, 30, 10 }, { 360, 30, 30 } };
    for (auto const& c : cases) {
        Canvas canvas(40, 40);
        Graphics graphics(canvas.dc);
        SolidBrush red(Color(0xFFFF0000u));
        ASSERT_EQ(graphics.FillPie(&red, 0, 0, 40, 40, c.start, 90.0f), Ok);
        for (int qx : { 10, 30 })
            for (int qy : { 10, 30 }) {
                bool const expected = qx == c.filled_x && qy == c.filled_y;
                EXPECT_EQ(canvas.at(qx, qy), expected ? 0xFF000000u | 0xFF0000u : 0xFF000000u)
                    << "start " << c.start << " at " << qx << "," << qy;
            }
        // Not antialiased: every pixel is either untouched or fully red.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                auto const p = canvas.at(x, y);
                ASSERT_TRUE(p == 0xFF000000u || p == 0xFFFF0000u) << x << "," << y;
            }
    }
}

TEST_F(GdiplusDraw, DrawLinesDrawsAnOpenOnePixelPolyline)
{
    Canvas canvas(20, 20);
    Graphics graphics(canvas.dc);
    // The pen is half transparent, so any pixel drawn twice would come out brighter than the rest.
    Pen pen(Color(0x80FFFFFFu), 1.0f);
    Point const points[] = { Point(2, 2), Point(12, 2), Point(12, 12), Point(4, 12) };
    ASSERT_EQ(graphics.DrawLines(&pen, points, 4), Ok);
    auto const ink = canvas.at(2, 2);
    EXPECT_NE(ink, 0xFF000000u);
    // Corners are drawn once, so they blend like any other pixel of the line.
    for (auto const& p : { Point(7, 2), Point(12, 2), Point(12, 7), Point(12, 12), Point(4, 12) })
        EXPECT_EQ(canvas.at(p.X, p.Y), ink) << p.X << "," << p.Y;
    EXPECT_EQ(canvas.at(13, 2), 0xFF000000u);
    EXPECT_EQ(canvas.at(7, 3), 0xFF000000u);
    EXPECT_EQ(canvas.at(3, 12), 0xFF000000u);
    // Open: nothing joins the last point to the first.
    EXPECT_EQ(canvas.at(2, 7), 0xFF000000u);
    // (2, 2) to (12, 2) gives 11 pixels, then (12, 3) to (12, 12) gives 10, then (11, 12) to (4,
    // 12) gives 8.
    EXPECT_EQ(count_differing(*canvas.surface, 0, 0, 20, 20, 0xFF000000u), 11 + 10 + 8);
}

TEST_F(GdiplusDraw, DrawRectangleOutlinesBothEdgesInclusive)
{
    Canvas canvas(20, 20);
    Graphics graphics(canvas.dc);
    Pen pen(Color(0xFFFFFFFFu), 1.0f);
    ASSERT_EQ(graphics.DrawRectangle(&pen, Rect(3, 4, 10, 5)), Ok);
    EXPECT_EQ(canvas.at(3, 4), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.at(13, 4), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.at(13, 9), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.at(3, 9), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.at(8, 6), 0xFF000000u);
    // Edges at x 3 and 13 and at y 4 and 9 are both drawn: two rows of 11 pixels and two columns
    // of 4 between them, 30 in all.
    EXPECT_EQ(count_differing(*canvas.surface, 0, 0, 20, 20, 0xFF000000u), 2 * 11 + 2 * 4);
}

TEST_F(GdiplusDraw, GraphicsOnADcHonoursItsOriginAndClip)
{
    auto surface = platform::Surface::create(40, 40);
    surface->fill(0xFF000000u);
    // The origin is (10, 5) and the clip covers x 10..24 and y 5..19, which is 15 x 15 pixels.
    HDC dc = platform::create_surface_dc(surface, POINT { 10, 5 }, RECT { 10, 5, 25, 20 });
    {
        Graphics graphics(dc);
        SolidBrush green(Color(0xFF00FF00u));
        Pen pen(Color(0xFF00FF00u));
        ASSERT_EQ(graphics.FillRectangle(&green, -50, -50, 200, 200), Ok);
        EXPECT_EQ(count_differing(*surface, 0, 0, 40, 40, 0xFF000000u), 15 * 15);
        surface->fill(0xFF000000u);
        // DC (0, 0) is surface (10, 5), so the 2 x 2 fill covers 10..11 and 5..6. The line at DC y
        // 14 lands on surface row 19, cut to x 10..24.
        ASSERT_EQ(graphics.FillRectangle(&green, 0, 0, 2, 2), Ok);
        graphics.DrawLine(&pen, -5, 14, 100, 14);
    }
    EXPECT_EQ(surface->pixel(10, 5), 0xFF00FF00u);
    EXPECT_EQ(surface->pixel(11, 6), 0xFF00FF00u);
    EXPECT_EQ(surface->pixel(12, 7), 0xFF000000u);
    EXPECT_EQ(surface->pixel(10, 19), 0xFF00FF00u);
    EXPECT_EQ(surface->pixel(24, 19), 0xFF00FF00u);
    EXPECT_EQ(surface->pixel(25, 19), 0xFF000000u);
    EXPECT_EQ(surface->pixel(9, 19), 0xFF000000u);
    platform::release_surface_dc(dc);
}

namespace {

// A 6x4 image whose pixels are all different and opaque, with one half-transparent pixel.
std::unique_ptr<Bitmap> pattern_bitmap()
{
    // Red is 40 * x, up to 200, and green is 60 * y, up to 180, so every pixel stays distinct
    // without wrapping.
    auto bitmap = std::make_unique<Bitmap>(6, 4, PixelFormat32bppARGB);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            bitmap->SetPixel(
                x, y, Color(255, static_cast<BYTE>(40 * x), static_cast<BYTE>(60 * y), 99));
    bitmap->SetPixel(5, 3, Color(0x80FFFFFFu));
    return bitmap;
}

} // namespace

TEST_F(GdiplusDraw, DrawImageOneToOneIsPixelExact)
{
    auto image = pattern_bitmap();
    Canvas canvas(20, 20);
    Graphics graphics(canvas.dc);
    ASSERT_EQ(graphics.DrawImage(image.get(), 3, 2), Ok);
    Color c;
    // Only columns 0..4 are compared, which skips the half-transparent pixel at (5, 3).
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            image->GetPixel(x, y, &c);
            EXPECT_EQ(canvas.at(3 + x, 2 + y), c.GetValue()) << x << "," << y;
        }
    // The half-transparent pixel is blended over black.
    EXPECT_TRUE(near_colour(canvas.at(8, 5), 0xFF808080u));
    // All 6 x 4 image pixels differ from black, so exactly 24 pixels change.
    EXPECT_EQ(count_differing(*canvas.surface, 0, 0, 20, 20, 0xFF000000u), 24);

    // A source sub-rectangle, one to one, with Rect + source + UnitPixel.
    Canvas second(20, 20);
    Graphics g2(second.dc);
    // Source (2, 1), 3 x 2, goes to (10, 10) unscaled, so 6 pixels change.
    ASSERT_EQ(g2.DrawImage(image.get(), Rect(10, 10, 3, 2), 2, 1, 3, 2, UnitPixel, nullptr), Ok);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            image->GetPixel(2 + x, 1 + y, &c);
            EXPECT_EQ(second.at(10 + x, 10 + y), c.GetValue()) << x << "," << y;
        }
    EXPECT_EQ(count_differing(*second.surface, 0, 0, 20, 20, 0xFF000000u), 6);
}

TEST_F(GdiplusDraw, DrawImageScalesIntoTheDestination)
{
    // Four 4x4 blocks of colour, scaled 2x: each block's middle keeps its colour exactly.
    Bitmap image(8, 8, PixelFormat32bppARGB);
    ARGB const colours[] = { 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.SetPixel(x, y, Color(colours[(y / 4) * 2 + x / 4]));
    Canvas canvas(40, 40);
    Graphics graphics(canvas.dc);
    // 8 pixels scale to 16, so each block covers 8 x 8 from (4, 4); (8, 8) and (16, 16) lie well
    // inside their blocks. The right edge is exclusive, so x 20 stays black.
    ASSERT_EQ(graphics.DrawImage(&image, Rect(4, 4, 16, 16)), Ok);
    EXPECT_EQ(canvas.at(8, 8), colours[0]);
    EXPECT_EQ(canvas.at(16, 8), colours[1]);
    EXPECT_EQ(canvas.at(8, 16), colours[2]);
    EXPECT_EQ(canvas.at(16, 16), colours[3]);
    EXPECT_EQ(canvas.at(3, 4), 0xFF000000u);
    EXPECT_EQ(canvas.at(20, 19), 0xFF000000u);
    EXPECT_NE(canvas.at(19, 19), 0xFF000000u);

    // Only the lower-right block, stretched over 10x10.
    ASSERT_EQ(graphics.DrawImage(&image, Rect(25, 25, 10, 10), 4, 4, 4, 4, UnitPixel), Ok);
    EXPECT_EQ(canvas.at(25, 25), colours[3]);
    EXPECT_EQ(canvas.at(34, 34), colours[3]);
    EXPECT_EQ(canvas.at(35, 34), 0xFF000000u);
    // The four-integer form gives the destination size, so the whole image is scaled into 10 x 10
    // at the origin.
    EXPECT_EQ(graphics.DrawImage(&image, 0, 0, 10, 10), Ok);
    EXPECT_EQ(canvas.at(1, 1), colours[0]);
}

TEST_F(GdiplusDraw, BitmapIsADrawingTargetAndASource)
{
    Bitmap back(30, 20, PixelFormat32bppARGB);
    Color c;
    // A new ARGB bitmap starts fully transparent, with the word 0.
    back.GetPixel(0, 0, &c);
    EXPECT_EQ(c.GetValue(), 0u);
    {
        Graphics* graphics = Graphics::FromImage(&back);
        ASSERT_EQ(graphics->GetLastStatus(), Ok);
        SolidBrush blue(Color(0xFF0000FFu));
        graphics->FillRectangle(&blue, 5, 5, 10, 5);
        // The Graphics from FromImage is deleted before the bitmap is used as a source.
        delete graphics;
    }
    Canvas canvas(30, 20, 0xFFFFFFFFu);
    Graphics graphics(canvas.dc);
    // Transparent parts of `back` leave the white canvas as it was; only the blue block covering
    // 5..14 and 5..9 shows.
    ASSERT_EQ(graphics.DrawImage(&back, Rect(0, 0, 30, 20), 0, 0, 30, 20, UnitPixel), Ok);
    EXPECT_EQ(canvas.at(5, 5), 0xFF0000FFu);
    EXPECT_EQ(canvas.at(14, 9), 0xFF0000FFu);
    EXPECT_EQ(canvas.at(15, 9), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.at(0, 0), 0xFFFFFFFFu);

    // A bitmap of zero width fails to construct, and drawing it or a null image fails.
    Bitmap bad(0, 10, PixelFormat32bppARGB);
    EXPECT_NE(bad.GetLastStatus(), Ok);
    EXPECT_NE(graphics.DrawImage(&bad, 0, 0), Ok);
    EXPECT_NE(graphics.DrawImage(nullptr, 0, 0), Ok);
}

TEST(GdiplusRect, IntersectKeepsTheLargerEdgesAndReportsArea)
{
    struct Case {
        Rect a, b, expected;
        BOOL area;
    };
    // The result takes the larger left and top and the smaller right and bottom. In the last case,
    // left 20 against right 10 gives width -10, and top 30 against bottom 10 gives height -20; any
    // width or height that is not positive reports FALSE.
    Case const cases[] = {
        { Rect(0, 0, 10, 10), Rect(5, 5, 10, 10), Rect(5, 5, 5, 5), TRUE },
        { Rect(0, 0, 10, 10), Rect(10, 0, 5, 5), Rect(10, 0, 0, 5), FALSE },
        { Rect(0, 0, 10, 10), Rect(20, 30, 5, 5), Rect(20, 30, -10, -20), FALSE },
    };
    for (auto const& c : cases) {
        Rect out;
        EXPECT_EQ(Rect::Intersect(out, c.a, c.b), c.area);
        EXPECT_TRUE(out.Equals(c.expected))
            << out.X << "," << out.Y << "," << out.Width << "," << out.Height;
        // The member form changes `copy` in place and must agree with the static form.
        Rect copy = c.a;
        EXPECT_EQ(copy.Intersect(c.b), c.area);
        EXPECT_TRUE(copy.Equals(c.expected));
    }
}
