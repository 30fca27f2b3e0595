// The image button: its states under real input, the click notification and the frame it draws.
#include "items/ImageButton.h"

#include "Fixtures.h"
#include "platform/kernel/Resource.h"

#include <gtest/gtest.h>

using items_test::OwnerWindow;

namespace {

constexpr std::uint32_t kNormal = 0xFF0000FF;
constexpr std::uint32_t kHover = 0xFF00FF00;
constexpr std::uint32_t kPressed = 0xFFFF0000;
constexpr std::uint32_t kUnused = 0xFFFFFF00;

// A 16 x 17 button at (40, 30) on a window, with a four-frame strip and id 1010.
struct ButtonOnWindow {
    // Registers resource 142 before LoadFromResource reads it, and ends with run_until_idle so the
    // first paint is done and pixel checks start from the normal frame. The strip has four 16 x 17
    // frames, one per colour in list order.
    ButtonOnWindow()
        : window(POINT { 300, 200 }, SIZE { 120, 100 })
        , button(&window.m_hWnd)
    {
        platform::ResourceTable::the().add_for_testing(
            L"PNG", 142, items_test::make_strip(16, 17, { kNormal, kHover, kPressed, kUnused }));
        button.m_image.LoadFromResource(L"PNG", 142);
        // clicks() compares wParam with MAKEWPARAM(1010, BN_CLICKED), so the 0x10000 bit must be
        // dropped for any click to match.
        button.m_nID = 0x10000 | 1010; // only the low 16 bits travel in WM_COMMAND
        button.SetRect(Gdiplus::Rect(40, 30, 16, 17));
        window.add(&button);
        items_test::run_until_idle();
    }
    // (45, 35) lies in the button's 40..55 x 30..46 box; (100, 90) lies outside it but still
    // inside the 120 x 100 window, so the owner still routes events there.
    POINT inside() const { return window.screen(45, 35); }
    POINT outside() const { return window.screen(100, 90); }
    // Counts every notification the owner received. Each one must be a BN_CLICKED WM_COMMAND for
    // id 1010 with the owner's handle as lParam, so any other notification fails the expectations
    // and is still counted.
    int clicks() const
    {
        int n = 0;
        for (const auto& note : window.notifications) {
            EXPECT_EQ(note.message, static_cast<UINT>(WM_COMMAND));
            EXPECT_EQ(note.wParam, MAKEWPARAM(1010, BN_CLICKED));
            EXPECT_EQ(note.lParam, reinterpret_cast<LPARAM>(window.m_hWnd));
            ++n;
        }
        return n;
    }
    OwnerWindow window;
    CImageButton button;
};

// States as the expectations read them: 0 normal, 1 hover, 2 pressed. The press takes the global
// capture, and a release inside frees it, drops back to hover and sends exactly one click.
TEST(CImageButton, HoverPressAndReleaseInsideClickOnce)
{
    ButtonOnWindow t;
    items_test::mouse_move(t.inside());
    EXPECT_EQ(t.button.m_nState, 1);
    items_test::mouse_down(t.inside());
    EXPECT_EQ(t.button.m_nState, 2);
    EXPECT_EQ(g_pCapturedItem, &t.button);
    items_test::mouse_up(t.inside());
    EXPECT_EQ(t.button.m_nState, 1);
    EXPECT_EQ(g_pCapturedItem, nullptr);
    EXPECT_EQ(t.clicks(), 1);
    items_test::mouse_move(t.outside());
    EXPECT_EQ(t.button.m_nState, 0);
}

// While pressed, the capture routes moves to the button even off the window, and the state stays 2
// throughout. The click is decided only by where the release lands, so the return inside before
// releasing still counts.
TEST(CImageButton, DragOutAndBackStaysPressedAndClicksAtTheRelease)
{
    ButtonOnWindow t;
    items_test::mouse_down(t.inside());
    items_test::mouse_move(t.outside());
    EXPECT_EQ(t.button.m_nState, 2);
    items_test::mouse_move(t.window.screen(500, 500)); // off the window: the capture holds
    EXPECT_EQ(t.button.m_nState, 2);
    items_test::mouse_move(t.inside());
    EXPECT_EQ(t.button.m_nState, 2);
    EXPECT_EQ(t.clicks(), 0);
    items_test::mouse_up(t.inside());
    EXPECT_EQ(t.clicks(), 1);
    EXPECT_EQ(t.button.m_nState, 1);
}

// A release off the button frees the capture and goes to 0, not 1, because the cursor is no longer
// over the item.
TEST(CImageButton, ReleaseOutsideCancelsWithoutAClick)
{
    ButtonOnWindow t;
    items_test::mouse_down(t.inside());
    items_test::mouse_up(t.window.screen(500, 500));
    EXPECT_EQ(t.button.m_nState, 0);
    EXPECT_EQ(g_pCapturedItem, nullptr);
    EXPECT_EQ(t.clicks(), 0);
}

// Runs the fixture twice, once hidden and once disabled. Hover still reaches state 1, and item 0
// takes the move, but the press is refused: there is no capture, no state 2 and no click.
TEST(CImageButton, HiddenOrDisabledButtonHoversButRefusesPresses)
{
    for (bool hide : { true, false }) {
        ButtonOnWindow t;
        if (hide)
            t.button.SetVisible(FALSE);
        else
            t.button.SetEnabled(FALSE);
        items_test::mouse_move(t.inside());
        EXPECT_EQ(t.button.m_nState, 1) << hide;
        // taker is the index, in add order, of the item that took the last routed event; the
        // button is the only item, so 0.
        EXPECT_EQ(t.window.routed.back().taker, 0) << hide;
        items_test::click(t.inside());
        EXPECT_EQ(t.button.m_nState, 1) << hide;
        EXPECT_EQ(g_pCapturedItem, nullptr) << hide;
        EXPECT_EQ(t.clicks(), 0) << hide;
    }
}

// The enabled flag is only checked at the press. The capture held since then carries the release
// through, so the click is still sent and the capture is freed.
TEST(CImageButton, PressCompletesEvenWhenDisabledMeanwhile)
{
    ButtonOnWindow t;
    items_test::mouse_down(t.inside());
    t.button.SetEnabled(FALSE);
    items_test::mouse_up(t.inside());
    EXPECT_EQ(t.clicks(), 1);
    EXPECT_EQ(g_pCapturedItem, nullptr);
}

// Calls OnMouseEvent directly with a client point inside the button. The release is taken (TRUE),
// but with no press of its own it leaves state 0 or 1 unchanged. run_until_idle flushes anything
// posted so that clicks() would see it.
TEST(CImageButton, ReleaseWithoutItsOwnPressChangesNothing)
{
    for (const int state : { 0, 1 }) {
        ButtonOnWindow t;
        t.button.m_nState = state;
        const POINT pt { 45, 35 };
        EXPECT_TRUE(t.button.OnMouseEvent(ITEM_LBUTTONUP, 0, &pt, 0));
        EXPECT_EQ(t.button.m_nState, state);
        items_test::run_until_idle();
        EXPECT_EQ(t.clicks(), 0);
    }
}

// The leave event returns FALSE yet still resets hover to 0. A double click inside is taken
// without a press. The wheel is taken even at (900, 900), far outside. None of these changes the
// state or sends a click.
TEST(CImageButton, LeaveDoubleClickAndWheel)
{
    ButtonOnWindow t;
    const POINT pt { 45, 35 };
    t.button.m_nState = 1;
    EXPECT_FALSE(t.button.OnMouseEvent(ITEM_MOUSELEAVE, 0, &pt, 0));
    EXPECT_EQ(t.button.m_nState, 0);
    EXPECT_TRUE(t.button.OnMouseEvent(ITEM_LBUTTONDBLCLK, 0, &pt, 0));
    const POINT far { 900, 900 };
    EXPECT_TRUE(t.button.OnMouseEvent(ITEM_MOUSEWHEEL, 0, &far, -120));
    EXPECT_EQ(t.button.m_nState, 0);
    items_test::run_until_idle();
    EXPECT_EQ(t.clicks(), 0);
}

// (48, 38) is inside the button. The pressed frame fills the full 16 x 17 box from (40, 30) to
// (55, 46), and column 56 is already the window background. A release outside returns the picture
// to the normal frame.
TEST(CImageButton, DrawsTheFrameOfItsState)
{
    ButtonOnWindow t;
    EXPECT_EQ(t.window.pixel(48, 38), kNormal);
    items_test::mouse_move(t.inside());
    EXPECT_EQ(t.window.pixel(48, 38), kHover);
    items_test::mouse_down(t.inside());
    EXPECT_EQ(t.window.pixel(40, 30), kPressed);
    EXPECT_EQ(t.window.pixel(55, 46), kPressed);
    EXPECT_EQ(t.window.pixel(56, 38), OwnerWindow::kBackground);
    items_test::mouse_up(t.outside());
    EXPECT_EQ(t.window.pixel(48, 38), kNormal);
}

// The 64 x 34 picture still cuts into four 16-wide frames, but each frame is only as tall as the
// item (17 rows) and is taken from the top. Its bottom-right pixel (55, 46) therefore still shows
// kNormal. Scaling the 34 rows into 17 would have brought kUnused into view.
TEST(CImageButton, FramesAreCutAsTallAsTheItemAndDrawnUnscaled)
{
    // A strip twice as tall as the button: its upper half in the frame colours, its lower half
    // in the unused colour.
    OwnerWindow window(POINT { 300, 200 }, SIZE { 120, 100 });
    platform::ResourceTable::the().add_for_testing(L"PNG", 142,
        items_test::make_png(
            64, 34, [](int x, int y) { return y >= 17 ? kUnused : (x < 16 ? kNormal : kHover); }));
    CImageButton button(&window.m_hWnd);
    button.m_image.LoadFromResource(L"PNG", 142);
    button.SetRect(Gdiplus::Rect(40, 30, 16, 17));
    window.add(&button);
    items_test::run_until_idle();
    EXPECT_EQ(window.pixel(40, 30), kNormal);
    EXPECT_EQ(window.pixel(55, 46), kNormal);
}

// No image is loaded. The button draws nothing over the background, yet a click still sends one
// BN_CLICKED with id 5.
TEST(CImageButton, EmptyStripDrawsNothingButTheButtonWorks)
{
    OwnerWindow window(POINT { 300, 200 }, SIZE { 120, 100 });
    CImageButton button(&window.m_hWnd);
    button.SetRect(Gdiplus::Rect(40, 30, 16, 17));
    button.m_nID = 5;
    window.add(&button);
    items_test::click(window.screen(45, 35));
    EXPECT_EQ(window.pixel(45, 35), OwnerWindow::kBackground);
    ASSERT_EQ(window.notifications.size(), 1u);
    EXPECT_EQ(window.notifications[0].wParam, MAKEWPARAM(5, BN_CLICKED));
}

} // namespace
