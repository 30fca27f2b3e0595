// The main window on the test desktop: initialisation, painting, the logo, layout, and the routing
// of the mouse and the keys to its items.
#include "AppTestSupport.h"
#include "app/AboutDlg.h"
#include "app/QuorvaneApp.h"
#include "app/Resource.h"
#include "items/Item.h"
#include "items/PushButton.h"
#include "platform/win/Windowing.h"

#include <array>
#include <tuple>

using app_test::AppTest;
using app_test::find_about_box;
using app_test::near_colour;
using app_test::resource_pixel;

namespace {

using Box = std::tuple<int, int, int, int>;

// Flattens the item's m_rect into an (x, y, width, height) tuple, so a whole box compares in one
// EXPECT_EQ and prints as a tuple on failure.
Box box_of(CItem& item)
{
    return { item.m_rect.X, item.m_rect.Y, item.m_rect.Width, item.m_rect.Height };
}

// Converts edge coordinates to the same (x, y, width, height) form: a RECT with left 854, top 8,
// right 934 and bottom 88 gives (854, 8, 80, 80), the logo box the tick check expects.
Box box_of(const RECT& r)
{
    return { r.left, r.top, r.right - r.left, r.bottom - r.top };
}

// GetWindowRect gives screen coordinates, so the drag checks compare the window's absolute
// position before and after each move.
CRect window_rect(CWnd& wnd)
{
    CRect rc;
    wnd.GetWindowRect(&rc);
    return rc;
}

// src over dst, as the hover fill's 0x40FFFFFF lies over the logo.
std::uint32_t over(std::uint32_t dst, std::uint32_t src)
{
    // The source's alpha is its top byte; 0x40FFFFFF gives 64.
    const unsigned alpha = src >> 24;
    // The result is always opaque, because the top byte is fixed at 0xFF and only the three lower
    // bytes are blended.
    std::uint32_t out = 0xFF000000u;
    // Shifts 0, 8 and 16 visit the three colour bytes. Each is s*alpha + d*(255-alpha), rounded by
    // adding 127 before dividing by 255. With alpha 64 and white over a byte of 100: (16320 +
    // 19100 + 127) / 255 = 139.
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned s = (src >> shift) & 0xFF;
        const unsigned d = (dst >> shift) & 0xFF;
        out |= ((s * alpha + d * (255 - alpha) + 127) / 255) << shift;
    }
    return out;
}

// Queues a step that closes the About box once it shows, and notes that it did.
void close_about_box_when_shown(bool& shown)
{
    // The caller's flag is captured by reference, so it must still exist when the step runs; both
    // callers keep it on their own stack across the click or menu command that opens the box.
    platform::TestDesktop::the().on_idle([&shown] {
        CAboutDlg* about = find_about_box();
        // ADD_FAILURE is used rather than an ASSERT macro because ASSERT_* only compiles in
        // functions returning void, and this lambda returns bool.
        if (!about) {
            ADD_FAILURE() << "no About box";
            return true;
        }
        shown = true;
        // Posting IDCANCEL lets the About box end its modal loop through its own cancel handling,
        // after this step has returned.
        about->PostMessage(WM_COMMAND, IDCANCEL, 0);
        return true;
    });
}

} // namespace

TEST_F(AppTest, InitialisationBuildsTheMenuIconsItemsAndLayout)
{
    CQuorvaneDlg& dlg = open_main();

    // Entries come back in menu order; the last two must be a separator followed by the About
    // entry.
    const auto menu = platform::system_menu_items(dlg.m_hWnd);
    ASSERT_GE(menu.size(), 2u);
    // Masking with MF_SEPARATOR isolates the separator bit from any other flags on the entry.
    EXPECT_EQ(menu[menu.size() - 2].flags & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(menu.back().id, static_cast<UINT_PTR>(IDM_ABOUTBOX));
    EXPECT_EQ(menu.back().text, L"\u5173\u4E8E Quorvane(&A)...");

    ASSERT_NE(dlg.m_hIcon, nullptr);
    // The big (TRUE) and small (FALSE) icons are the same handle, and WM_QUERYDRAGICON hands back
    // that handle as its LRESULT.
    EXPECT_EQ(dlg.GetIcon(TRUE), dlg.m_hIcon);
    EXPECT_EQ(dlg.GetIcon(FALSE), dlg.m_hIcon);
    EXPECT_EQ(dlg.SendMessage(WM_QUERYDRAGICON), reinterpret_cast<LRESULT>(dlg.m_hIcon));

    // Each row is a trace name, the item, its control ID and its box in client coordinates. Both
    // pages share one box because only one is visible at a time.
    const std::tuple<const char*, CItem*, UINT, Box> items[] = {
        { "lessons tab", &dlg.m_btnTabLessons, IDC_TAB_LESSONS, { 6, 41, 155, 45 } },
        { "points tab", &dlg.m_btnTabKPoints, IDC_TAB_KPOINTS, { 164, 41, 155, 45 } },
        { "lesson grid", &dlg.m_lessonCatalog, IDC_LESSON_CATALOG, { 5, 86, 1130, 641 } },
        { "point page", &dlg.m_kpCatalog, IDC_KP_CATALOG, { 5, 86, 1130, 641 } },
        { "close", &dlg.m_btnClose, IDC_CLOSE, { 1115, 8, 16, 17 } },
        { "minimize", &dlg.m_btnMinimize, IDC_MINIMIZE, { 1093, 14, 16, 5 } },
    };
    for (const auto& [name, item, id, box] : items) {
        // SCOPED_TRACE labels any failure inside the loop with the row's name.
        SCOPED_TRACE(name);
        EXPECT_EQ(item->m_nID, id);
        EXPECT_EQ(box_of(*item), box);
    }
    EXPECT_TRUE(dlg.m_btnTabLessons.m_image.IsLoaded());
    EXPECT_TRUE(dlg.m_btnTabKPoints.m_image.IsLoaded());
    EXPECT_TRUE(dlg.m_btnClose.m_image.IsLoaded());
    EXPECT_TRUE(dlg.m_btnMinimize.m_image.IsLoaded());
    EXPECT_TRUE(dlg.m_imgBackground.IsLoaded());
    EXPECT_TRUE(dlg.m_imgLogo.IsLoaded());
    // State 3 marks a latched tab; the points tab starts at 0.
    EXPECT_EQ(dlg.m_btnTabLessons.m_nState, 3) << "latched";
    EXPECT_EQ(dlg.m_btnTabKPoints.m_nState, 0);
    // The points page holds 64 knowledge points as soon as the dialog is initialised.
    EXPECT_EQ(dlg.m_kpCatalog.m_mapPoints.size(), 64u);

    // The band is the picture 1:1; the body is green; the pages lie on it.
    for (POINT pt : { POINT { 100, 20 }, POINT { 700, 5 }, POINT { 1000, 80 } })
        EXPECT_EQ(pixel(pt.x, pt.y), resource_pixel(L"PNG", IDB_BACKGROUND, pt.x, pt.y));
    // Both probes lie outside every item. (2, 400) is left of the pages, which start at x 5.
    // (1137, 729) is past their right edge at 5 + 1130 = 1135 and their bottom at 86 + 641 = 727.
    EXPECT_EQ(pixel(2, 400), 0xFF88E785u);
    EXPECT_EQ(pixel(1137, 729), 0xFF88E785u);
}

TEST_F(AppTest, LogoCyclesFiveFramesAndEachTickRepaintsTheWholeLogo)
{
    CQuorvaneDlg& dlg = open_main();
    // The logo starts on frame 0 before any tick.
    ASSERT_EQ(dlg.m_nLogoFrame, 0u);
    // Each advance of LOGO_INTERVAL_MS moves one frame, and after frame 4 the count wraps to 0.
    // Six ticks therefore give 1, 2, 3, 4, 0, 1.
    for (UINT expected : { 1u, 2u, 3u, 4u, 0u, 1u }) {
        desktop().advance(LOGO_INTERVAL_MS);
        EXPECT_EQ(dlg.m_nLogoFrame, expected);
    }
    // Each frame comes from its fifth of the strip; frame 4 from x 320.
    for (UINT frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        // Setting the frame directly and repainting checks the drawing without depending on the
        // timer.
        dlg.m_nLogoFrame = frame;
        dlg.Invalidate();
        pump();
        // Frame f takes x from f*80 to f*80 + 79 of the strip, so its centre sample is (f*80 + 40,
        // 40); for frame 4 that is x 360.
        const std::uint32_t source = resource_pixel(L"PNG", IDB_LOGO, frame * 80 + 40, 40);
        ASSERT_EQ(source >> 24, 0xFFu) << "an opaque pixel of the frame";
        // The logo is drawn at (854, 8), so the strip's centre sample lands at (894, 48) on the
        // window.
        EXPECT_EQ(pixel(854 + 40, 8 + 40), source);
    }

    // A tick invalidates exactly the rectangle the frames are drawn in.
    pump();
    RECT update {};
    // GetUpdateRect returns FALSE when the window has no update region.
    ASSERT_FALSE(GetUpdateRect(dlg.m_hWnd, &update, FALSE));
    // A WM_TIMER with IDT_LOGO sent straight to the dialog acts as one tick without advancing the
    // clock.
    dlg.SendMessage(WM_TIMER, IDT_LOGO, 0);
    ASSERT_TRUE(GetUpdateRect(dlg.m_hWnd, &update, FALSE));
    EXPECT_EQ(box_of(update), Box(854, 8, 80, 80));
}

TEST_F(AppTest, LogoHoverFillsExactlyTheHotRectangleAndShowsTheHand)
{
    CQuorvaneDlg& dlg = open_main();
    // With the timer gone the same frame stays drawn, so the before and after pixels compare.
    dlg.KillTimer(IDT_LOGO); // keep one frame on screen
    // The inside points are the hot rectangle's corners and centre, spanning x 855 to 930 and y 23
    // to 87. Each outside point sits one pixel past one edge: x 854 or 931, y 22 or 88.
    const std::array<POINT, 4> inside { { { 855, 23 }, { 930, 87 }, { 855, 87 }, { 893, 50 } } };
    const std::array<POINT, 4> outside { { { 854, 50 }, { 931, 50 }, { 893, 22 }, { 893, 88 } } };
    // The pixels are recorded before any hover so the fill can be checked against them.
    std::array<std::uint32_t, 4> in_before {}, out_before {};
    for (std::size_t i = 0; i < 4; ++i) {
        in_before[i] = pixel(inside[i].x, inside[i].y);
        out_before[i] = pixel(outside[i].x, outside[i].y);
    }

    move(899, 50);
    move(900, 50); // the hand again on every move, after the class arrow
    EXPECT_TRUE(dlg.m_bLogoHover);
    EXPECT_EQ(desktop().cursor(), platform::CursorKind::Hand);
    for (std::size_t i = 0; i < 4; ++i) {
        // near_colour allows for rounding. The expected colour is the earlier pixel with the
        // 0x40FFFFFF fill blended over it by over().
        EXPECT_TRUE(near_colour(pixel(inside[i].x, inside[i].y), over(in_before[i], 0x40FFFFFF)))
            << "inside at " << inside[i].x << "," << inside[i].y;
        // The outside points must be unchanged, so the fill stops exactly at the hot rectangle's
        // edges.
        EXPECT_EQ(pixel(outside[i].x, outside[i].y), out_before[i])
            << "outside at " << outside[i].x << "," << outside[i].y;
    }

    // Leaving for the margin clears the hover, restores the arrow and removes the fill.
    move(2, 400); // the body's margin, outside every item
    EXPECT_FALSE(dlg.m_bLogoHover);
    EXPECT_EQ(desktop().cursor(), platform::CursorKind::Arrow);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(pixel(inside[i].x, inside[i].y), in_before[i]);
}

TEST_F(AppTest, PressesGoToTheLogoTheItemsOrADragByWhereTheyLand)
{
    CQuorvaneDlg& dlg = open_main();

    // Inside the logo: the About box, no drag, hover cleared.
    bool shown = false;
    // Moving there first turns the hover on, so the click can be shown to clear it.
    move(900, 50);
    // The closing step is queued before the click so it is waiting when the About box shows.
    close_about_box_when_shown(shown);
    click(900, 50);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(dlg.m_bDragging);
    EXPECT_FALSE(dlg.m_bLogoHover);

    // A press point in client coordinates, and whether pressing there starts a drag.
    struct Case {
        POINT at;
        bool drags;
    };
    // x 854 and 931 are the hover check's outside points, so the hot rectangle alone decides
    // between the About box and a drag. At x 1138 the draggable area ends between y 87 and 89.
    const Case cases[] = {
        { { 854, 50 }, true }, // just left of the logo, in the band
        { { 931, 50 }, true }, // just right of it
        { { 500, 30 }, true }, // the top band: neither tabs nor pages are asked
        { { 1138, 87 }, true }, // below the band's items, outside every item
        { { 1138, 89 }, false }, // below the band: nothing
        { { 240, 60 }, false }, // the points tab takes it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        // Every press captures the mouse to the dialog, whether it starts a drag, lands on an item
        // or lands on nothing.
        press(c.at.x, c.at.y);
        EXPECT_EQ(dlg.m_bDragging != FALSE, c.drags);
        EXPECT_EQ(::GetCapture(), dlg.m_hWnd);
        // None of these presses lands inside the hot rectangle, so none opens the About box.
        EXPECT_EQ(find_about_box(), nullptr);
        // Each release ends any drag and gives up the capture before the next case.
        release(c.at.x, c.at.y);
        EXPECT_FALSE(dlg.m_bDragging);
        EXPECT_EQ(::GetCapture(), nullptr);
    }
    // Only the last case touched the points tab; its press and release are what latched it.
    EXPECT_EQ(dlg.m_btnTabKPoints.m_nState, 3) << "the press and release on the tab latched it";
}

TEST_F(AppTest, DragMovesTheWindowOnceAStepOfFivePixelsAddsUp)
{
    CQuorvaneDlg& dlg = open_main();
    const CRect start = window_rect(dlg);
    // The anchor is the press point in screen coordinates, the frame the raw mouse moves below
    // use.
    const POINT anchor = screen(500, 30);
    press(500, 30);
    ASSERT_TRUE(dlg.m_bDragging);

    // Offsets of 2 and then 4 on each axis both stay under five pixels.
    desktop().mouse_move({ anchor.x + 2, anchor.y + 2 });
    desktop().mouse_move({ anchor.x + 4, anchor.y + 4 });
    pump();
    EXPECT_EQ(window_rect(dlg), start) << "four pixels each way do not move it";

    // x reaches 5, so the window moves by the whole (5, 4) offset on both axes, and that point
    // becomes the new anchor.
    desktop().mouse_move({ anchor.x + 5, anchor.y + 4 });
    pump();
    CRect moved = start;
    moved.OffsetRect(5, 4);
    EXPECT_EQ(window_rect(dlg), moved) << "the fifth pixel moves it by the whole offset";

    // From the new anchor at (+5, +4), a y of -1 is five pixels up, so the window moves by (0,
    // -5).
    desktop().mouse_move({ anchor.x + 5, anchor.y - 1 });
    pump();
    moved.OffsetRect(0, -5);
    EXPECT_EQ(window_rect(dlg), moved) << "from the new anchor, upwards";

    // The release that ends the drag is not a tab's, even over the points tab.
    const POINT over_tab { moved.left + 240, moved.top + 60 };
    desktop().mouse_up(over_tab);
    pump();
    EXPECT_FALSE(dlg.m_bDragging);
    // The tab stays unlatched and the points page stays hidden, so the release only ended the
    // drag.
    EXPECT_EQ(dlg.m_btnTabKPoints.m_nState, 0);
    EXPECT_FALSE(dlg.m_kpCatalog.m_bVisible);
}

TEST_F(AppTest, TabsSwitchThePagesAndLatchOneAtATime)
{
    CQuorvaneDlg& dlg = open_main();
    // Collects both tab states and both page flags; the BOOL flags become bool so the tuple
    // compares with State.
    auto state = [&] {
        return std::make_tuple(dlg.m_btnTabLessons.m_nState, dlg.m_btnTabKPoints.m_nState,
            dlg.m_lessonCatalog.m_bVisible != FALSE, dlg.m_kpCatalog.m_bVisible != FALSE);
    };
    using State = decltype(state());

    ::SetFocus(nullptr); // the keys went elsewhere, as when the player has just closed
    // Clicking the points tab latches it, unlatches the lessons tab, swaps the pages and brings
    // the focus back to the dialog.
    click(240, 60);
    EXPECT_EQ(state(), State(0, 3, false, true));
    EXPECT_EQ(::GetFocus(), dlg.m_hWnd);

    // Clicking an already latched tab leaves every state as it was.
    click(240, 60); // the latched tab again
    EXPECT_EQ(state(), State(0, 3, false, true));

    dlg.SendMessage(WM_PUSHBUTTON_NOTIFY, IDC_TAB_LESSONS, 3); // a release notice changes nothing
    pump();
    EXPECT_EQ(state(), State(0, 3, false, true));

    // x 100 is inside the lessons tab's box, which runs from x 6 to 160, so this switches back.
    click(100, 60);
    EXPECT_EQ(state(), State(3, 0, true, false));
}

TEST_F(AppTest, MinimizeButtonIconifiesAndAZeroSizeKeepsTheLayout)
{
    CQuorvaneDlg& dlg = open_main();
    dlg.EnableItems(FALSE); // the buttons are never disabled
    // The boxes are recorded before minimizing so the layout can be shown to survive it.
    const Box close_before = box_of(dlg.m_btnClose);
    const Box grid_before = box_of(dlg.m_lessonCatalog);

    // (1101, 16) is the centre of the minimize button's box at (1093, 14) with size 16 by 5.
    click(1093 + 8, 14 + 2);
    EXPECT_TRUE(dlg.IsIconic());
    EXPECT_EQ(box_of(dlg.m_btnClose), close_before);
    EXPECT_EQ(box_of(dlg.m_lessonCatalog), grid_before);

    // A size of 0 by 0 while minimized must leave the items where they were rather than lay them
    // out in no space.
    dlg.SendMessage(WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
    EXPECT_EQ(box_of(dlg.m_lessonCatalog), grid_before);
    // An 800 by 600 client follows the same margins as the 1140 by 732 start: the page is 800 - 10
    // = 790 wide and 600 - 86 - 5 = 509 high, close sits at 800 - 25 = 775 and minimize at 800 -
    // 47 = 753.
    dlg.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
    EXPECT_EQ(box_of(dlg.m_lessonCatalog), Box(5, 86, 790, 509));
    EXPECT_EQ(box_of(dlg.m_btnClose), Box(775, 8, 16, 17));
    EXPECT_EQ(box_of(dlg.m_btnMinimize), Box(753, 14, 16, 5));
}

TEST_F(AppTest, SystemMenuAboutEntryOpensTheAboutBox)
{
    CQuorvaneDlg& dlg = open_main();
    // WM_SYSCOMMAND reserves its low four bits for the system, so the About command must be
    // recognised with those bits set as well as clear.
    for (UINT_PTR command :
        { static_cast<UINT_PTR>(IDM_ABOUTBOX), static_cast<UINT_PTR>(IDM_ABOUTBOX | 0x3u) }) {
        bool shown = false;
        close_about_box_when_shown(shown);
        EXPECT_TRUE(platform::choose_system_menu_item(dlg.m_hWnd, command));
        pump();
        EXPECT_TRUE(shown) << command;
    }
    // Opening and closing the About box twice leaves the main window alive.
    EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
}

TEST_F(AppTest, KeysReachOnlyTheVisibleEnabledPage)
{
    CQuorvaneDlg& dlg = open_main();
    // The first right arrow selects a lesson on the visible lessons page.
    key(VK_RIGHT);
    ASSERT_NE(dlg.m_lessonCatalog.m_pSelected, nullptr);
    CLesson* const first = dlg.m_lessonCatalog.m_pSelected;
    key(VK_RIGHT);
    EXPECT_NE(dlg.m_lessonCatalog.m_pSelected, first);
    // The points page is hidden at this point, so its selection stays empty.
    EXPECT_EQ(dlg.m_kpCatalog.m_pSelected, nullptr) << "the hidden page gets no keys";

    // Clicking the points tab makes that page the visible one for the down arrow.
    click(240, 60);
    key(VK_DOWN);
    ASSERT_NE(dlg.m_kpCatalog.m_pSelected, nullptr);
    CKownledgePoint* const point = dlg.m_kpCatalog.m_pSelected;

    // With the pages disabled, neither arrow key moves the selection and no play begins.
    dlg.EnableItems(FALSE);
    key(VK_RIGHT);
    key(VK_DOWN);
    EXPECT_EQ(dlg.m_kpCatalog.m_pSelected, point) << "a disabled page gets no keys";
    EXPECT_EQ(dlg.m_pPlayer, nullptr);
}

TEST_F(AppTest, WheelScrollsTheVisiblePageWhereverTheCursorIs)
{
    CQuorvaneDlg& dlg = open_main();
    ASSERT_EQ(dlg.m_lessonCatalog.m_scroll.position(), 0);
    // A wheel notch of -1 over the logo, outside the page's box, still scrolls the visible page
    // down.
    desktop().wheel(screen(900, 50), -1); // over the logo, outside the page
    pump();
    const int scrolled = dlg.m_lessonCatalog.m_scroll.position();
    EXPECT_GT(scrolled, 0);

    // The horizontal wheel is sent with its point in screen coordinates, as the system sends it.
    dlg.SendMessage(WM_MOUSEHWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
        MAKELPARAM(screen(500, 400).x, screen(500, 400).y));
    EXPECT_EQ(dlg.m_lessonCatalog.m_scroll.position(), scrolled)
        << "the horizontal wheel does nothing";

    // Once the pages are disabled, the vertical wheel no longer scrolls.
    dlg.EnableItems(FALSE);
    desktop().wheel(screen(500, 400), -1);
    pump();
    EXPECT_EQ(dlg.m_lessonCatalog.m_scroll.position(), scrolled) << "a disabled page declines";
}

TEST_F(AppTest, ScrollMessagesMoveTheVisiblePage)
{
    CQuorvaneDlg& dlg = open_main();
    // The thumb position 150 rides in the high word; only the visible lessons page takes it.
    dlg.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 150), 0);
    EXPECT_EQ(dlg.m_lessonCatalog.m_scroll.position(), 150);
    EXPECT_EQ(dlg.m_kpCatalog.m_scroll.position(), 0);

    // After the switch, scrolling goes to the points page and the lessons page keeps its 150.
    click(240, 60);
    dlg.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 40), 0);
    EXPECT_EQ(dlg.m_kpCatalog.m_scroll.position(), 40);
    EXPECT_EQ(dlg.m_lessonCatalog.m_scroll.position(), 150);
}

TEST_F(AppTest, HeldScrollThumbTakesMovesAndTheReleaseAlone)
{
    CQuorvaneDlg& dlg = open_main();
    CScroll& bar = dlg.m_lessonCatalog.m_scroll;
    // Pressing five pixels inside the bar's top-left corner hits the thumb, which sits at the top
    // while the position is 0.
    const int x = bar.m_rect.X + 5;
    press(x, bar.m_rect.Y + 5);
    // g_pCapturedItem records the item holding the mouse; here it must be the bar.
    ASSERT_EQ(g_pCapturedItem, &bar);

    // While the bar holds the mouse, moving down to y 600 drags the thumb and scrolls the page.
    move(x, 600); // the thumb follows
    const int dragged = bar.position();
    EXPECT_GT(dragged, 0);
    // Above the bar the thumb stops at position 0, and the logo sets no hover while the bar holds
    // the mouse.
    move(900, 50); // over the logo: no hover, the thumb follows up to the top
    EXPECT_FALSE(dlg.m_bLogoHover);
    EXPECT_EQ(bar.position(), 0);
    // Releasing over the logo only frees the bar: no About box and no drag follow.
    release(900, 50);
    EXPECT_EQ(g_pCapturedItem, nullptr);
    EXPECT_EQ(find_about_box(), nullptr);
    EXPECT_FALSE(dlg.m_bDragging);
}

TEST_F(AppTest, EscNeverEndsTheWindowNorDoesEnterWithNoEnabledPage)
{
    // The dialog lives on the stack and runs modally; the idle steps below run in order while its
    // loop waits.
    CQuorvaneDlg dlg;
    theApp.m_pMainWnd = &dlg;
    auto running = [&] { return ::IsWindow(dlg.m_hWnd) && dlg.IsWindowVisible(); };
    // This step returns false while the window is not up or the splash shows, and only then
    // presses Esc through the message loop.
    desktop().on_idle([&] {
        if (!running() || app_test::splash_shown())
            return false;
        desktop().key(VK_ESCAPE);
        return true;
    });
    desktop().on_idle([&] {
        EXPECT_TRUE(running()) << "Esc through the message loop";
        // Esc sent straight to the window returns 0 and leaves it open.
        EXPECT_EQ(dlg.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0), 0);
        EXPECT_TRUE(running()) << "Esc sent straight to the window";
        // With every page disabled, Return has nothing to open.
        dlg.EnableItems(FALSE); // as while a lesson is prepared
        desktop().key(VK_RETURN);
        return true;
    });
    desktop().on_idle([&] {
        EXPECT_TRUE(running()) << "Enter with no enabled page";
        EXPECT_EQ(dlg.m_pPlayer, nullptr);
        // (1123, 16) is the centre of the close button's box at (1115, 8) with size 16 by 17,
        // converted below to screen coordinates.
        POINT close { 1123, 16 };
        dlg.ClientToScreen(&close);
        desktop().click(close);
        return true;
    });
    // Only the close button ends the loop, and DoModal reports it as IDCANCEL.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The global must not keep pointing at a dialog whose stack frame is about to end.
    theApp.m_pMainWnd = nullptr;
}
