// The item base: hit test, clip test, invalidation of the owner window, the geometry setters
// reaching a derived class's override, and the owner routing rule for the captured item.
#include "items/Item.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

using items_test::OwnerWindow;

namespace {

// Records which Rect setter calls arrive, as a class with extra geometry would.
class GeometryProbe : public CItem {
public:
    using CItem::CItem;
    using CItem::SetPos;
    using CItem::SetRect;
    // Overriding one SetRect or SetPos overload hides the base's other overloads of that name. The
    // using declarations above bring them back so the RECT, SIZE and POINT forms can be called on
    // the probe. Each override counts the call, then forwards to CItem so the geometry is still
    // stored.
    void SetRect(const Gdiplus::Rect& rc) override
    {
        ++rect_calls;
        CItem::SetRect(rc);
    }
    void SetPos(int x, int y) override
    {
        ++pos_calls;
        CItem::SetPos(x, y);
    }
    // Read by the setter test to see which overloads funnel through the virtual SetRect and
    // SetPos.
    int rect_calls { 0 };
    int pos_calls { 0 };
};

// g_pCapturedItem is one global shared by every item. Tests that set it put it back to nullptr so
// later cases start uncaptured.
TEST(CItem, StartsEnabledVisibleAndEmpty)
{
    HWND owner = nullptr;
    CItem item(&owner);
    EXPECT_EQ(item.m_phOwner, &owner);
    EXPECT_EQ(item.m_nKind, 0u);
    EXPECT_TRUE(item.m_rect.Equals(Gdiplus::Rect(0, 0, 0, 0)));
    EXPECT_EQ(item.m_nID, 0u);
    EXPECT_TRUE(item.m_bEnabled);
    EXPECT_TRUE(item.m_bVisible);
    EXPECT_EQ(g_pCapturedItem, nullptr);
}

// Through the base OnMouseEvent, a button press is taken only when the point is inside the
// rectangle. (10, 20, 30, 40) covers x 10..39 and y 20..59, so (39, 59) is in while (40, 30) and
// (20, 60) fall on the excluded right and bottom edges. A zero width or negative height contains
// no point.
TEST(CItem, HitTestTakesLeftAndTopEdgesButNotRightAndBottom)
{
    struct Case {
        Gdiplus::Rect rect;
        POINT pt;
        BOOL inside;
    };
    const Case cases[] = {
        { { 10, 20, 30, 40 }, { 10, 20 }, TRUE }, { { 10, 20, 30, 40 }, { 39, 59 }, TRUE },
        { { 10, 20, 30, 40 }, { 40, 30 }, FALSE }, { { 10, 20, 30, 40 }, { 20, 60 }, FALSE },
        { { 10, 20, 30, 40 }, { 9, 30 }, FALSE },
        { { 10, 20, 0, 40 }, { 10, 30 }, FALSE }, // no width
        { { 10, 20, 30, -5 }, { 15, 18 }, FALSE }, // negative height
    };
    for (const auto& c : cases) {
        CItem item(nullptr);
        item.SetRect(c.rect);
        EXPECT_EQ(item.OnMouseEvent(ITEM_LBUTTONDOWN, 0, &c.pt, 0), c.inside)
            << c.pt.x << "," << c.pt.y;
    }
}

// The base rule, case by case. The wheel is taken even at (500, 500). A button-up outside is
// refused. Hidden or disabled refuses even inside and even the wheel. The captured item takes
// events when hidden, disabled and outside. The capture is cleared after each case because it is
// global.
TEST(CItem, BaseTestRefusesHiddenOrDisabledUnlessCapturedAndTakesTheWheelAnywhere)
{
    struct Case {
        BOOL visible, enabled, captured;
        int event;
        POINT pt;
        BOOL taken;
    };
    const Case cases[] = {
        { TRUE, TRUE, FALSE, ITEM_MOUSEWHEEL, { 500, 500 }, TRUE },
        { TRUE, TRUE, FALSE, ITEM_LBUTTONUP, { 500, 500 }, FALSE },
        { FALSE, TRUE, FALSE, ITEM_LBUTTONDOWN, { 5, 5 }, FALSE },
        { TRUE, FALSE, FALSE, ITEM_MOUSEWHEEL, { 5, 5 }, FALSE },
        { FALSE, FALSE, TRUE, ITEM_LBUTTONUP, { 500, 500 }, TRUE },
        { TRUE, TRUE, TRUE, ITEM_MOUSEMOVE, { -1, -1 }, TRUE },
    };
    for (const auto& c : cases) {
        CItem item(nullptr);
        item.SetRect(Gdiplus::Rect(0, 0, 10, 10));
        item.m_bVisible = c.visible;
        item.m_bEnabled = c.enabled;
        g_pCapturedItem = c.captured ? &item : nullptr;
        EXPECT_EQ(item.OnMouseEvent(c.event, 0, &c.pt, 0), c.taken)
            << "visible " << c.visible << " enabled " << c.enabled << " captured " << c.captured
            << " event " << c.event;
        g_pCapturedItem = nullptr;
    }
}

// Draw returns whether it drew. The clip must share area with the item's x 10..19 box. A clip
// spanning 0..9 or starting at 20 only touches an edge and is refused, and a hidden item never
// draws.
TEST(CItem, DrawNeedsAnOverlapWithAreaAndAVisibleItem)
{
    struct Case {
        Gdiplus::Rect clip;
        BOOL visible;
        BOOL drawn;
    };
    const Case cases[] = {
        { { 0, 0, 100, 100 }, TRUE, TRUE },
        { { 15, 15, 1, 1 }, TRUE, TRUE },
        { { 20, 0, 10, 100 }, TRUE, FALSE }, // touches the right edge only
        { { 0, 0, 10, 100 }, TRUE, FALSE }, // touches the left edge only
        { { 0, 0, 100, 100 }, FALSE, FALSE },
    };
    Gdiplus::Bitmap bitmap(32, 32);
    Gdiplus::Graphics g(&bitmap);
    for (const auto& c : cases) {
        CItem item(nullptr);
        item.SetRect(Gdiplus::Rect(10, 10, 10, 10));
        item.m_bVisible = c.visible;
        EXPECT_EQ(item.Draw(&g, c.clip), c.drawn) << c.clip.X << "," << c.clip.Y;
    }
}

// The invalid area is the item grown by one pixel on each side. (20, 30, 40, 50) covers 20..59 x
// 30..79, so the update rect is 19, 29 to 61, 81 with exclusive right and bottom. A zero-width
// item invalidates nothing at all.
TEST(CItem, InvalidateGrowsTheItemByOnePixelOnTheOwnerWindow)
{
    OwnerWindow window(POINT { 100, 100 }, SIZE { 200, 200 });
    CItem item(&window.m_hWnd);
    item.SetRect(Gdiplus::Rect(20, 30, 40, 50));
    window.validate();
    item.Invalidate();
    const auto area = window.update_rect();
    ASSERT_TRUE(area.has_value());
    EXPECT_EQ(area->left, 19);
    EXPECT_EQ(area->top, 29);
    EXPECT_EQ(area->right, 61);
    EXPECT_EQ(area->bottom, 81);
    window.erases = 0;
    items_test::run_until_idle();
    EXPECT_EQ(window.erases, 1); // the background is erased before the item repaints

    window.validate();
    item.SetRect(Gdiplus::Rect(20, 30, 0, 50));
    item.Invalidate();
    EXPECT_FALSE(window.update_rect().has_value());
}

// Each case uses a fresh item on the same window, validated just before the call. The setters
// invalidate only when the flag changes, and disabling a hidden item invalidates nothing.
TEST(CItem, VisibilityAndEnablingInvalidateOnlyOnAChange)
{
    struct Case {
        const char* what;
        BOOL visible_before, enabled_before;
        void (*act)(CItem&);
        bool invalidates;
    };
    const Case cases[] = {
        { "hide", TRUE, TRUE, [](CItem& i) { i.SetVisible(FALSE); }, true },
        { "show", FALSE, TRUE, [](CItem& i) { i.SetVisible(TRUE); }, true },
        { "show again", TRUE, TRUE, [](CItem& i) { i.SetVisible(TRUE); }, false },
        { "disable", TRUE, TRUE, [](CItem& i) { i.SetEnabled(FALSE); }, true },
        { "enable again", TRUE, TRUE, [](CItem& i) { i.SetEnabled(TRUE); }, false },
        { "disable hidden", FALSE, TRUE, [](CItem& i) { i.SetEnabled(FALSE); }, false },
    };
    OwnerWindow window(POINT { 100, 100 }, SIZE { 200, 200 });
    for (const auto& c : cases) {
        CItem item(&window.m_hWnd);
        item.SetRect(Gdiplus::Rect(20, 30, 40, 50));
        item.m_bVisible = c.visible_before;
        item.m_bEnabled = c.enabled_before;
        window.validate();
        c.act(item);
        EXPECT_EQ(window.update_rect().has_value(), c.invalidates) << c.what;
    }
}

// SetRect(RECT) turns right and bottom into width and height: {1, 2, 11, 22} becomes (1, 2, 10,
// 20). SetSize keeps the position and goes through the virtual SetRect, hence 2 rect calls.
// SetPos(POINT) goes through SetPos(int, int).
TEST(CItem, EveryGeometrySetterReachesTheDerivedOverride)
{
    GeometryProbe item(nullptr);
    item.SetRect(RECT { 1, 2, 11, 22 });
    EXPECT_TRUE(item.GetRect()->Equals(Gdiplus::Rect(1, 2, 10, 20)));
    item.SetSize(SIZE { 5, 6 });
    EXPECT_TRUE(item.GetSize().Equals(Gdiplus::Size(5, 6)));
    EXPECT_TRUE(item.GetPos().Equals(Gdiplus::Point(1, 2)));
    EXPECT_EQ(item.rect_calls, 2);
    item.SetPos(POINT { 7, 8 });
    EXPECT_EQ(item.pos_calls, 1);
    EXPECT_TRUE(item.GetRect()->Equals(Gdiplus::Rect(7, 8, 5, 6)));
}

// With the second item captured, a move and a release over the first item (index 0) are both
// routed only to the second (index 1).
TEST(CItem, OwnerHandsMovesAndReleasesToTheCapturedItemAlone)
{
    OwnerWindow window(POINT { 100, 100 }, SIZE { 200, 200 });
    CItem first(&window.m_hWnd);
    CItem second(&window.m_hWnd);
    first.SetRect(Gdiplus::Rect(0, 0, 50, 50));
    second.SetRect(Gdiplus::Rect(100, 100, 50, 50));
    window.add(&first);
    window.add(&second);
    g_pCapturedItem = &second;
    items_test::mouse_move(window.screen(10, 10)); // over the first item
    items_test::mouse_up(window.screen(10, 10));
    ASSERT_GE(window.routed.size(), 2u);
    for (const auto& r : window.routed)
        EXPECT_EQ(r.taker, 1) << "event " << r.event;
}

} // namespace
