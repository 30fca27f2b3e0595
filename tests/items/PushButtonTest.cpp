// The push button used as a page tab: two tabs on a window whose owner latches the clicked one,
// under real input; the hit rectangle, the notifications and what each state draws.
#include "items/PushButton.h"

#include "Fixtures.h"
#include "platform/kernel/Resource.h"

#include <gtest/gtest.h>

using items_test::OwnerWindow;

namespace {

constexpr std::uint32_t kLeftHalf = 0xFF2040A0;
constexpr std::uint32_t kRightHalf = 0xFFA04020;
// Ids wider than 16 bits: the notification carries all 32.
constexpr UINT kLessons = 0x10000 | 1006;
constexpr UINT kPoints = 0x20000 | 1007;

// One notification as the pair (wParam id, lParam code), so whole sequences can be compared. In
// these tests a click and a latch both send code 2, and an unlatch sends code 3.
struct Notice {
    WPARAM id;
    LPARAM code;
    bool operator==(const Notice&) const = default;
};

// The two tabs of the main window: 155 x 45 at (6, 41) and (164, 41), pictures of two 155 x 48
// halves; the owner latches the clicked tab and unlatches the other. The window sits at the
// screen's origin, so the screen point a wheel event carries equals the client point.
struct TabsOnWindow {
    // Both tabs share picture 140, a strip of two 155 x 48 frames. Their rectangles are only 45
    // high, and the hit rectangle is 3 rows shorter still.
    TabsOnWindow()
        : window(POINT { 0, 0 }, SIZE { 330, 100 })
        , lessons(&window.m_hWnd)
        , points(&window.m_hWnd)
    {
        platform::ResourceTable::the().add_for_testing(
            L"PNG", 140, items_test::make_strip(155, 48, { kLeftHalf, kRightHalf }));
        setup(lessons, kLessons, 6);
        setup(points, kPoints, 164);
        // Acts only on code 2, picking the tab by comparing wParam with its id. Latching sends its
        // own code 2, which runs this handler again. The latching test's expected list shows that
        // the second pass adds nothing: re-latching a latched tab and unlatching an unlatched one
        // send nothing.
        window.on_notification = [this](const OwnerWindow::Notification& n) {
            if (n.message != WM_PUSHBUTTON_NOTIFY || n.lParam != 2)
                return;
            CPushButton* clicked = n.wParam == lessons.m_nID ? &lessons : &points;
            CPushButton* other = clicked == &lessons ? &points : &lessons;
            clicked->SetCheck(TRUE);
            other->SetCheck(FALSE);
        };
        items_test::run_until_idle();
    }
    void setup(CPushButton& tab, UINT id, int x)
    {
        tab.m_image.LoadFromResource(L"PNG", 140);
        tab.m_nID = id;
        tab.SetRect(Gdiplus::Rect(x, 41, 155, 45));
        window.add(&tab);
    }
    // Runs posted messages first so the owner has received them, then drains the list so each call
    // sees only new notices.
    std::vector<Notice> notices()
    {
        items_test::run_until_idle();
        std::vector<Notice> out;
        for (const auto& n : window.notifications) {
            EXPECT_EQ(n.message, static_cast<UINT>(WM_PUSHBUTTON_NOTIFY));
            out.push_back({ n.wParam, n.lParam });
        }
        window.notifications.clear();
        return out;
    }
    OwnerWindow window;
    CPushButton lessons;
    CPushButton points;
};

// Every geometry setter keeps m_rcHit equal to the rectangle minus 3 rows. Heights go 45 to 42,
// the RECT {10, 20, 30, 40} gives 20 to 17, and SIZE 10 gives 7. SetPos moves the hit rectangle
// with the item.
TEST(CPushButton, EverySetterKeepsTheHitRectangleThreeRowsShorter)
{
    CPushButton tab(nullptr);
    EXPECT_TRUE(tab.m_rcHit.Equals(Gdiplus::Rect(0, 0, 0, 0)));
    tab.SetRect(Gdiplus::Rect(6, 41, 155, 45));
    EXPECT_TRUE(tab.m_rcHit.Equals(Gdiplus::Rect(6, 41, 155, 42)));
    tab.SetRect(RECT { 10, 20, 30, 40 });
    EXPECT_TRUE(tab.m_rcHit.Equals(Gdiplus::Rect(10, 20, 20, 17)));
    tab.SetSize(SIZE { 50, 10 });
    EXPECT_TRUE(tab.m_rcHit.Equals(Gdiplus::Rect(10, 20, 50, 7)));
    tab.SetPos(POINT { 1, 2 });
    EXPECT_TRUE(tab.m_rcHit.Equals(Gdiplus::Rect(1, 2, 50, 7)));
    tab.SetPos(3, 4);
    EXPECT_TRUE(tab.m_rcHit.Equals(Gdiplus::Rect(3, 4, 50, 7)));
}

// States as read here: 1 hover, 2 pressed, 3 latched. The release's code 2 reaches the owner,
// which latches points (a second code 2) and unlatches lessons (code 3).
TEST(CPushButton, ClickingTheOtherTabLatchesItAndUnlatchesTheFirst)
{
    TabsOnWindow t;
    t.lessons.SetCheck(TRUE); // as the main window does at start-up
    EXPECT_EQ(t.notices(), (std::vector<Notice> { { kLessons, 2 } }));
    EXPECT_EQ(t.lessons.m_nState, 3);

    items_test::mouse_move(t.window.screen(200, 60));
    EXPECT_EQ(t.points.m_nState, 1);
    items_test::mouse_down(t.window.screen(200, 60));
    EXPECT_EQ(t.points.m_nState, 2);
    // Unlike the image button, the tab takes no capture while pressed.
    EXPECT_EQ(g_pCapturedItem, nullptr);
    items_test::mouse_up(t.window.screen(200, 60));
    EXPECT_EQ(
        t.notices(), (std::vector<Notice> { { kPoints, 2 }, { kPoints, 2 }, { kLessons, 3 } }));
    EXPECT_EQ(t.points.m_nState, 3);
    EXPECT_EQ(t.lessons.m_nState, 0);
}

// The latched tab still takes the events (taker 0 is lessons), but a click or double click sends
// nothing and it stays at 3.
TEST(CPushButton, ClickingTheLatchedTabDoesNothing)
{
    TabsOnWindow t;
    t.lessons.SetCheck(TRUE);
    t.notices();
    items_test::click(t.window.screen(50, 60));
    items_test::double_click(t.window.screen(50, 60));
    EXPECT_TRUE(t.notices().empty());
    EXPECT_EQ(t.lessons.m_nState, 3);
    EXPECT_EQ(t.window.routed.back().taker, 0);
}

// Rows 83..85 lie in the 41..85 item rectangle but below the 41..82 hit rectangle. There, no item
// takes a move, click or wheel (taker -1) and the state stays 0. The wheel at row 82 is taken by
// points, index 1.
TEST(CPushButton, BottomThreeRowsTakeNoInput)
{
    TabsOnWindow t;
    for (int y : { 83, 84, 85 }) {
        items_test::mouse_move(t.window.screen(200, y));
        EXPECT_EQ(t.points.m_nState, 0) << y;
        EXPECT_EQ(t.window.routed.back().taker, -1) << y;
        items_test::click(t.window.screen(200, y));
        items_test::wheel(t.window.screen(200, y), 120);
        EXPECT_EQ(t.window.routed.back().event, ITEM_MOUSEWHEEL);
        EXPECT_EQ(t.window.routed.back().taker, -1) << y;
    }
    EXPECT_TRUE(t.notices().empty());
    items_test::wheel(t.window.screen(200, 82), 120);
    EXPECT_EQ(t.window.routed.back().taker, 1);
}

// Unlatching sets 1 when the cursor is over the item rectangle, bottom rows included (y 84). It
// sets 0 when the cursor is below it (y 90) or over the other tab. Only the first unlatch sends
// code 3.
TEST(CPushButton, UnlatchingUnderTheCursorShowsHoverEvenInTheBottomRows)
{
    struct Case {
        POINT cursor;
        int state;
    };
    const Case cases[]
        = { { { 50, 84 }, 1 }, { { 50, 60 }, 1 }, { { 50, 90 }, 0 }, { { 200, 60 }, 0 } };
    for (const auto& c : cases) {
        TabsOnWindow t;
        t.lessons.SetCheck(TRUE);
        items_test::mouse_move(t.window.screen(c.cursor.x, c.cursor.y));
        t.notices();
        t.lessons.SetCheck(FALSE);
        EXPECT_EQ(t.lessons.m_nState, c.state) << c.cursor.x << "," << c.cursor.y;
        EXPECT_EQ(t.notices(), (std::vector<Notice> { { kLessons, 3 } }));
        t.lessons.SetCheck(FALSE); // no longer latched: nothing
        EXPECT_TRUE(t.notices().empty());
    }
}

// Disabled points still hovers and takes the move (taker 1) but refuses the click. A latched tab
// that is then disabled stays at 3 after a click.
TEST(CPushButton, DisabledTabHoversButRefusesPressesAndStaysLatched)
{
    TabsOnWindow t;
    t.points.SetEnabled(FALSE);
    items_test::mouse_move(t.window.screen(200, 60));
    EXPECT_EQ(t.points.m_nState, 1);
    EXPECT_EQ(t.window.routed.back().taker, 1);
    items_test::click(t.window.screen(200, 60));
    EXPECT_EQ(t.points.m_nState, 1);
    EXPECT_TRUE(t.notices().empty());

    t.lessons.SetCheck(TRUE);
    t.lessons.SetEnabled(FALSE);
    items_test::click(t.window.screen(50, 60));
    EXPECT_EQ(t.lessons.m_nState, 3);
}

// While another item holds the capture, the tab still takes moves and hovers. It returns FALSE for
// press, release, double click and wheel, and its state stays 1.
TEST(CPushButton, AnotherItemsCaptureLeavesOnlyMoves)
{
    TabsOnWindow t;
    CItem other(nullptr);
    g_pCapturedItem = &other;
    const POINT pt { 200, 60 };
    EXPECT_TRUE(t.points.OnMouseEvent(ITEM_MOUSEMOVE, 0, &pt, 0));
    EXPECT_EQ(t.points.m_nState, 1);
    for (int event : { ITEM_LBUTTONDOWN, ITEM_LBUTTONUP, ITEM_LBUTTONDBLCLK, ITEM_MOUSEWHEEL })
        EXPECT_FALSE(t.points.OnMouseEvent(event, 0, &pt, 0)) << event;
    EXPECT_EQ(t.points.m_nState, 1);
    g_pCapturedItem = nullptr;
}

// With no capture, the release at (320, 95) never reaches points, so it stays pressed. A later
// move does not overwrite 2 with hover, and the next full click inside latches it.
TEST(CPushButton, PressReleasedOutsideStaysPressedUntilTheNextClick)
{
    TabsOnWindow t;
    items_test::mouse_down(t.window.screen(200, 60));
    items_test::mouse_up(t.window.screen(320, 95));
    EXPECT_EQ(t.points.m_nState, 2);
    EXPECT_TRUE(t.notices().empty());
    items_test::mouse_move(t.window.screen(200, 60));
    EXPECT_EQ(t.points.m_nState, 2); // no hover outline while pressed
    items_test::click(t.window.screen(200, 60));
    EXPECT_EQ(t.points.m_nState, 3);
}

// Leave returns FALSE, clears hover (1 to 0), and leaves a pressed state 2 as it is.
TEST(CPushButton, LeaveEndsHover)
{
    TabsOnWindow t;
    const POINT pt { 0, 0 };
    t.points.m_nState = 1;
    EXPECT_FALSE(t.points.OnMouseEvent(ITEM_MOUSELEAVE, 0, &pt, 0));
    EXPECT_EQ(t.points.m_nState, 0);
    t.points.m_nState = 2;
    EXPECT_FALSE(t.points.OnMouseEvent(ITEM_MOUSELEAVE, 0, &pt, 0));
    EXPECT_EQ(t.points.m_nState, 2);
}

// An unlatched tab shows the left half of the picture and a latched one the right half. The hover
// outline runs along the hit rectangle, so column 6 and row 41 turn white while row 85, below the
// 82 edge, keeps the picture. Column 162 lies in the gap between lessons (6..160) and points (from
// 164).
TEST(CPushButton, DrawsTheLeftHalfWithAHoverOutlineAndTheRightHalfWhenLatched)
{
    TabsOnWindow t;
    EXPECT_EQ(t.window.pixel(80, 60), kLeftHalf);
    EXPECT_EQ(t.window.pixel(8, 60), kLeftHalf);
    items_test::mouse_move(t.window.screen(80, 60));
    EXPECT_EQ(t.window.pixel(6, 60), 0xFFFFFFFFu); // left edge of the hit rectangle
    EXPECT_EQ(t.window.pixel(80, 41), 0xFFFFFFFFu); // top edge
    EXPECT_EQ(t.window.pixel(80, 60), kLeftHalf);
    EXPECT_EQ(t.window.pixel(80, 85), kLeftHalf); // the bottom rows have no outline
    t.lessons.SetCheck(TRUE);
    items_test::run_until_idle();
    EXPECT_EQ(t.window.pixel(80, 60), kRightHalf);
    EXPECT_EQ(t.window.pixel(8, 60), kRightHalf);
    EXPECT_EQ(t.window.pixel(162, 60), OwnerWindow::kBackground);
}

} // namespace
