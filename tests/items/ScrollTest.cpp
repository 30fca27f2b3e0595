// The scroll bar: its thumb arithmetic as tables of cases, its posting rules, dragging with real
// input, and the colours it draws.
#include "items/Scroll.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

using items_test::OwnerWindow;

namespace {

// A bar on a test window, 10 pixels wide at (100, 10) with `height`.
struct BarOnWindow {
    // The bar is added to the window before SetRect, so the size change is made while the bar
    // already has an owner.
    explicit BarOnWindow(int height = 100)
        : window(POINT { 400, 300 }, SIZE { 200, 260 })
        , bar(&window.m_hWnd)
    {
        window.add(&bar);
        bar.SetRect(Gdiplus::Rect(100, 10, 10, height));
    }
    // The WM_VSCROLL positions posted since the last call.
    std::vector<int> posted()
    {
        items_test::run_until_idle();
        std::vector<int> out;
        for (const auto& n : window.notifications) {
            EXPECT_EQ(n.message, static_cast<UINT>(WM_VSCROLL));
            EXPECT_EQ(LOWORD(n.wParam), SB_THUMBPOSITION);
            EXPECT_EQ(n.lParam, reinterpret_cast<LPARAM>(window.m_hWnd));
            out.push_back(HIWORD(n.wParam));
        }
        window.notifications.clear();
        return out;
    }
    OwnerWindow window;
    CScroll bar;
};

TEST(CScroll, StartsEmptyWithOneUnitPerPixel)
{
    CScroll bar(nullptr);
    EXPECT_EQ(bar.m_nUnitsPerPixel, 1);
    EXPECT_EQ(bar.m_nMin, 0);
    EXPECT_EQ(bar.m_nMax, 0);
    EXPECT_EQ(bar.m_nThumbLen, 0);
    EXPECT_EQ(bar.m_nKind, 0u);
    EXPECT_FALSE(bar.m_bDragging);
}

// Thumb pixel p stands for min + p*q + min(p, r): the first r pixels step q + 1 units and the rest
// step q. For q 2, r 2, pixel 3 gives 0 + 6 + 2 = 8. For min 7, q 2, r 2, pixel 3 gives 7 + 6 + 2
// = 15.
TEST(CScroll, ThumbPixelsStandForLongStepsThenShortSteps)
{
    struct Case {
        int min, q, r, p, position;
    };
    const Case cases[] = {
        // range 10 over 4 free pixels: q 2, r 2 -> 0, 3, 6, 8, 10
        { 0, 2, 2, 0, 0 },
        { 0, 2, 2, 1, 3 },
        { 0, 2, 2, 2, 6 },
        { 0, 2, 2, 3, 8 },
        { 0, 2, 2, 4, 10 },
        // range 4 over 10 free pixels: q raised to 1, r 4 -> steps of 2, then of 1; P(F) = R + F
        { 0, 1, 4, 2, 4 },
        { 0, 1, 4, 4, 8 },
        { 0, 1, 4, 10, 14 },
        // no long steps; a minimum moves everything
        { 0, 3, 0, 5, 15 },
        { 7, 2, 2, 3, 15 },
    };
    for (const auto& c : cases) {
        CScroll bar(nullptr);
        bar.m_nMin = c.min;
        bar.m_nUnitsPerPixel = c.q;
        bar.m_nLongSteps = c.r;
        EXPECT_EQ(bar.position_of_pixel(c.p), c.position)
            << "min " << c.min << " q " << c.q << " r " << c.r << " p " << c.p;
    }
}

// The inverse of position_of_pixel. The pixel is the last one whose position does not pass the
// asked one, and the remainder is the units left over. With q 2, r 2, position 9 has pixel 3
// starting at 8, remainder 1. With min 10, position 14 is offset 4, pixel 1 starting at 3,
// remainder 1.
TEST(CScroll, PositionsMapToThumbPixelAndRemainder)
{
    struct Case {
        int min, q, r, position, pixel, remainder;
    };
    const Case cases[] = {
        { 0, 2, 2, 3, 1, 0 },
        { 0, 2, 2, 4, 1, 1 },
        { 0, 2, 2, 5, 1, 2 },
        { 0, 2, 2, 6, 2, 0 },
        { 0, 2, 2, 7, 2, 1 },
        { 0, 2, 2, 9, 3, 1 },
        { 0, 2, 2, 10, 4, 0 },
        // range 5 over 10 pixels, clamped to its maximum: pixel R / 2, remainder R mod 2
        { 0, 1, 5, 5, 2, 1 },
        { 10, 2, 2, 14, 1, 1 },
    };
    for (const auto& c : cases) {
        CScroll bar(nullptr);
        bar.m_nMin = c.min;
        // A high maximum keeps SetScrollPos from clamping any asked position here.
        bar.m_nMax = 1000;
        bar.m_nUnitsPerPixel = c.q;
        bar.m_nLongSteps = c.r;
        bar.SetScrollPos(c.position);
        EXPECT_EQ(bar.m_nThumbPos, c.pixel) << "position " << c.position;
        EXPECT_EQ(bar.m_nRemainder, c.remainder) << "position " << c.position;
    }
}

// From the cases: thumb = view * height / extent (integer), and max = extent - view. With free F =
// height - thumb and range R = max - min, q = R / F and r = R % F when R >= F. Worked: 100 x 100 /
// 300 = 33, F 67, R 200, q 2, r 66. When R < F, q becomes 1 and r is R (4 over 29). When F is 0 or
// less, q and r stay 1 and 0.
TEST(CScroll, ContentExtentSetsThumbLengthAndStepsByTheGeometryRule)
{
    struct Case {
        int height, view_after_rect, extent;
        int thumb, q, r, max;
    };
    const Case cases[] = {
        { 6, 0, 16, 2, 2, 2, 10 }, // R 10 over F 4
        { 100, 0, 300, 33, 2, 66, 200 }, // the usual long page
        { 100, 0, 100, 100, 1, 0, 0 }, // fits exactly: free 0, q and r kept
        { 100, 0, 50, 200, 1, 0, -50 }, // shorter than the view: thumb longer than the bar
        { 20, 0, 25, 16, 1, 1, 5 },
        { 100, 10, 14, 71, 1, 4, 4 }, // view written smaller than the bar: R < F, q raised
    };
    for (const auto& c : cases) {
        CScroll bar(nullptr);
        bar.SetRect(Gdiplus::Rect(0, 0, 10, c.height));
        EXPECT_EQ(bar.m_nViewSize, c.height); // raised to the bar's height
        if (c.view_after_rect)
            bar.m_nViewSize = c.view_after_rect;
        bar.SetContentExtent(c.extent);
        EXPECT_EQ(bar.m_nThumbLen, c.thumb) << "extent " << c.extent;
        EXPECT_EQ(bar.m_nUnitsPerPixel, c.q) << "extent " << c.extent;
        EXPECT_EQ(bar.m_nLongSteps, c.r) << "extent " << c.extent;
        EXPECT_EQ(bar.m_nMax, c.max) << "extent " << c.extent;
        EXPECT_EQ(bar.m_nMin, 0);
    }
}

// The extent is rebuilt as the old max plus the new view, 200 + 150 = 350, not kept at 300. So the
// max stays 200, the thumb becomes 22500 / 350 = 64, and position 120 survives.
TEST(CScroll, SetRectKeepsThePositionAndRaisesTheViewSize)
{
    CScroll bar(nullptr);
    bar.SetRect(Gdiplus::Rect(0, 0, 10, 100));
    bar.SetContentExtent(300);
    bar.SetScrollPos(120);
    bar.SetRect(Gdiplus::Rect(0, 0, 10, 150)); // taller bar: view 150, E = 200 + 150
    EXPECT_EQ(bar.m_nViewSize, 150);
    EXPECT_EQ(bar.m_nThumbLen, 150 * 150 / 350);
    EXPECT_EQ(bar.position(), 120);
    EXPECT_EQ(bar.m_nMax, 200);
}

// SetScrollPos clamps to min..max and returns the position from before the call. With q 2, r 66,
// pixel 44 stands for 132 and pixel 45 for 135. Asking 133 therefore gives pixel 44 with remainder
// 1, and position() reports the pixel's 132.
TEST(CScroll, SetScrollPosClampsAndReturnsThePreviousPosition)
{
    struct Case {
        int extent, start, asked, position, remainder;
    };
    const Case cases[] = {
        { 300, 0, -5, 0, 0 }, { 300, 50, 500, 200, 0 }, { 300, 200, 132, 132, 0 },
        { 300, 0, 133, 132, 1 }, // the thumb shows 132; one unit stays as the remainder
        { 50, 0, 10, 0, 0 }, // max -50 < min 0: max wins, the thumb stays at pixel 0
    };
    for (const auto& c : cases) {
        CScroll bar(nullptr);
        bar.SetRect(Gdiplus::Rect(0, 0, 10, 100));
        bar.SetContentExtent(c.extent);
        bar.SetScrollPos(c.start);
        const int before = bar.position();
        EXPECT_EQ(bar.SetScrollPos(c.asked), before) << "asked " << c.asked;
        EXPECT_EQ(bar.position(), c.position) << "asked " << c.asked;
        EXPECT_EQ(bar.m_nRemainder, c.remainder) << "asked " << c.asked;
    }
}

// A new extent posts only when the current position is at or past the new max. 300 at position 200
// posts 200. 150 at position 100 posts the new max 50. A negative extent is taken as the view
// size, giving max 0 and a post of 0. The first posted() call discards what the setup sent.
TEST(CScroll, SetContentExtentPostsOnlyAtOrBeyondTheEnd)
{
    struct Case {
        const char* what;
        int first_extent, position, extent;
        std::vector<int> posted;
    };
    const Case cases[] = {
        { "long content at the top", 300, 0, 300, {} },
        { "content that fits", 300, 0, 100, { 0 } },
        { "content shorter than the view", 300, 0, 50, { 0 } },
        { "longer content mid-way", 300, 100, 400, {} },
        { "same content at the end", 300, 200, 300, { 200 } },
        { "shorter content below the position", 300, 100, 150, { 50 } },
        { "negative extent means the view", 300, 100, -1, { 0 } },
    };
    for (const auto& c : cases) {
        BarOnWindow t;
        t.bar.SetContentExtent(c.first_extent);
        t.bar.SetScrollPos(c.position);
        t.posted();
        t.bar.SetContentExtent(c.extent);
        EXPECT_EQ(t.posted(), c.posted) << c.what;
    }
}

// A bar of height 0 returns from SetContentExtent before touching m_nMax, posting or invalidating.
TEST(CScroll, SetContentExtentWithoutASizeDoesNothing)
{
    BarOnWindow t;
    t.bar.SetRect(Gdiplus::Rect(100, 10, 10, 0));
    t.bar.m_nMax = 77;
    t.window.validate();
    t.bar.SetContentExtent(500);
    EXPECT_EQ(t.bar.m_nMax, 77);
    EXPECT_TRUE(t.posted().empty());
    EXPECT_FALSE(t.window.update_rect().has_value());
}

// The new pixel is mouse y - bar top - thumb / 2, clamped to 0..F. For example, 70 - 10 - 16 = 44,
// which stands for 2*44 + 44 = 132, and 500 clamps to F 67. The rows with an unchanged pixel show
// when a post still happens, depending on the start pixel and remainder.
TEST(CScroll, TrackThumbMovesTheMiddleToTheMouseAndPosts)
{
    // Bar at y 10, 100 high, content 300: thumb 33, q 2, r 66, max 200.
    struct Case {
        const char* what;
        int start_pixel, start_remainder, mouse_y;
        int pixel, remainder;
        std::vector<int> posted;
    };
    const Case cases[] = {
        { "jump down the track", 0, 0, 70, 44, 0, { 132 } },
        { "past the bottom", 0, 0, 500, 67, 0, { 200 } },
        { "above the top", 20, 0, -40, 0, 0, { 0 } },
        { "same pixel", 44, 0, 70, 44, 0, {} },
        { "same pixel keeps a remainder", 44, 1, 70, 44, 1, {} },
        { "pixel one with a remainder", 1, 1, 27, 1, 0, { 3 } },
        { "past the end, remainder not q", 67, 0, 500, 67, 0, { 200 } },
        { "past the end, remainder q", 67, 2, 500, 67, 2, {} },
        { "new pixel keeps the remainder", 10, 1, 70, 44, 1, { 132 } },
    };
    for (const auto& c : cases) {
        BarOnWindow t;
        t.bar.SetContentExtent(300);
        t.posted();
        t.bar.m_nThumbPos = c.start_pixel;
        t.bar.m_nRemainder = c.start_remainder;
        t.bar.TrackThumb(POINT { 105, c.mouse_y });
        EXPECT_EQ(t.bar.m_nThumbPos, c.pixel) << c.what;
        EXPECT_EQ(t.bar.m_nRemainder, c.remainder) << c.what;
        EXPECT_EQ(t.posted(), c.posted) << c.what;
    }
}

// The press on the track below the thumb starts a drag at once: 80 - 10 - 16 = 54, posting 2*54 +
// 54 = 162. The capture keeps the drag alive far below the window, reaching pixel 67 and position
// 200. The owner echoes each post with SetScrollPos, which leaves the thumb where the drag put it.
TEST(CScroll, DraggingWithRealInputPostsPositionsTheOwnerAnswers)
{
    BarOnWindow t;
    t.bar.SetContentExtent(300);
    t.posted();
    std::vector<int> answered;
    t.window.on_notification = [&](const OwnerWindow::Notification& n) {
        answered.push_back(HIWORD(n.wParam));
        t.bar.SetScrollPos(HIWORD(n.wParam));
    };
    items_test::mouse_down(t.window.screen(105, 80)); // track below the thumb
    EXPECT_EQ(g_pCapturedItem, &t.bar);
    EXPECT_TRUE(t.bar.m_bDragging);
    EXPECT_EQ(t.bar.m_nThumbPos, 54);
    items_test::mouse_move(t.window.screen(105, 400)); // far below the window: still dragging
    EXPECT_EQ(t.bar.m_nThumbPos, 67);
    items_test::mouse_up(t.window.screen(300, 400));
    EXPECT_EQ(g_pCapturedItem, nullptr);
    EXPECT_FALSE(t.bar.m_bDragging);
    EXPECT_EQ(answered, (std::vector<int> { 162, 200 }));
    t.posted();
    items_test::mouse_move(t.window.screen(105, 30)); // no drag: moves change nothing
    EXPECT_EQ(t.bar.m_nThumbPos, 67);
    EXPECT_TRUE(t.posted().empty());
}

// A disabled bar refuses the press, so no drag starts. Once enabled, a drag already under way
// survives hiding because the captured item still receives events: the move to 60 gives 60 - 10 -
// 16 = 34, and the release ends the drag.
TEST(CScroll, HiddenOrDisabledBarRefusesPressesButKeepsADragItHolds)
{
    BarOnWindow t;
    t.bar.SetContentExtent(300);
    t.bar.SetEnabled(FALSE);
    items_test::mouse_down(t.window.screen(105, 80));
    EXPECT_FALSE(t.bar.m_bDragging);
    items_test::mouse_up(t.window.screen(105, 80));
    t.bar.SetEnabled(TRUE);

    items_test::mouse_down(t.window.screen(105, 80));
    t.bar.SetVisible(FALSE);
    items_test::mouse_move(t.window.screen(105, 60));
    EXPECT_EQ(t.bar.m_nThumbPos, 34);
    items_test::mouse_up(t.window.screen(105, 60));
    EXPECT_EQ(g_pCapturedItem, nullptr);
    EXPECT_FALSE(t.bar.m_bDragging);
}

// The wheel at (10, 10), far from the bar, is still taken by item 0, but it neither scrolls nor
// posts.
TEST(CScroll, WheelIsTakenAnywhereWithoutEffect)
{
    BarOnWindow t;
    t.bar.SetContentExtent(300);
    items_test::wheel(t.window.screen(10, 10), -120);
    ASSERT_FALSE(t.window.routed.empty());
    EXPECT_EQ(t.window.routed.back().event, ITEM_MOUSEWHEEL);
    EXPECT_EQ(t.window.routed.back().taker, 0);
    EXPECT_EQ(t.bar.position(), 0);
    EXPECT_TRUE(t.posted().empty());
}

// Source-over of an ARGB colour onto an opaque one, per channel and rounded: (o*a + u*(255 - a) +
// 127) / 255, with the result made opaque. This predicts the translucent track over the window
// background.
std::uint32_t blend(std::uint32_t over, std::uint32_t under)
{
    const unsigned a = over >> 24;
    auto channel = [&](int shift) {
        const unsigned o = (over >> shift) & 0xFF;
        const unsigned u = (under >> shift) & 0xFF;
        return ((o * a + u * (255 - a) + 127) / 255) << shift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

// Lets each of the four bytes, alpha included, differ from the prediction by up to 2.
void expect_near_colour(std::uint32_t actual, std::uint32_t expected, const char* what)
{
    for (int shift : { 24, 16, 8, 0 }) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        EXPECT_NEAR(a, e, 2) << what << std::hex << " actual 0x" << actual << " expected 0x"
                             << expected;
    }
}

// Position 100 gives pixel 33 (2*33 + 33 = 99, remainder 1). The thumb's 33 rows therefore run
// from window row 10 + 33 = 43 to 75. Outside the thumb, the track is drawn as the thumb's colour
// at alpha 0x40 over the background. Column 98 lies beside the 100..109 bar.
TEST(CScroll, DrawsATranslucentTrackAndARoundedOpaqueThumb)
{
    BarOnWindow t;
    t.bar.SetContentExtent(300);
    t.bar.SetScrollPos(100); // thumb pixel 33 (remainder 1), 33 long: window rows 43..75
    items_test::run_until_idle();
    const std::uint32_t thumb = 0xFF11E47B;
    const std::uint32_t track = blend(0x4011E47B, OwnerWindow::kBackground);
    expect_near_colour(t.window.pixel(105, 60), thumb, "thumb middle");
    // (103, 43) on the top row and (100, 46) on the left column are past the rounded corners, so
    // they show the full thumb colour.
    expect_near_colour(t.window.pixel(103, 43), thumb, "thumb top edge inside the corners");
    expect_near_colour(t.window.pixel(100, 46), thumb, "thumb left edge below the corner");
    // Each corner: its outermost pixel cut, the one diagonally inside it filled.
    const struct {
        const char* what;
        POINT cut, filled;
    } corners[] = {
        { "top left", { 100, 43 }, { 101, 44 } },
        { "top right", { 109, 43 }, { 108, 44 } },
        { "bottom right", { 109, 75 }, { 108, 74 } },
        { "bottom left", { 100, 75 }, { 101, 74 } },
    };
    // At each corner, only the outermost pixel shows the track and the pixel diagonally inside it
    // is thumb. The rounding cuts a single pixel at each corner.
    for (const auto& c : corners) {
        expect_near_colour(t.window.pixel(c.cut.x, c.cut.y), track, c.what);
        expect_near_colour(t.window.pixel(c.filled.x, c.filled.y), thumb, c.what);
    }
    expect_near_colour(t.window.pixel(105, 20), track, "track above");
    expect_near_colour(t.window.pixel(105, 100), track, "track below");
    expect_near_colour(t.window.pixel(98, 60), OwnerWindow::kBackground, "beside the bar");
}

} // namespace
