// Input: hit testing, double clicks, capture, mouse leave, the wheel, disabled windows, layered
// pass-through, cursors and keys (Alt+F4).
#include "WinTestSupport.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Windowing.h"

using namespace wintest;

namespace {

// Fixture type for these tests.
class Input : public WinTest { };

// Keeps only button messages, so moves and cursor messages do not disturb the order checks.
std::vector<UINT> mouse_messages(HWND hwnd)
{
    return messages_for(
        hwnd, { WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP });
}

TEST_F(Input, ClicksReachTheWindowUnderThePointerInClientCoordinates)
{
    HWND main = make_popup({ 100, 100, 500, 400 }, WS_POPUP | WS_VISIBLE | WS_CAPTION);
    HWND child = make_child(main, { 10, 10, 110, 60 });
    desk().run_until_idle();
    calls().clear();
    // The 8 and 31 offsets are main's border and caption, so the point is (20, 15) in main's
    // client area, which is (10, 5) in the child at (10, 10).
    desk().click({ 100 + 8 + 20, 100 + 31 + 15 });
    // (300, 300) falls in main's client area outside the child, so the right-button pair goes to
    // main.
    desk().click({ 300, 300 }, platform::TestDesktop::Button::Right);
    desk().run_until_idle();
    auto downs = calls_of(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, child);
    EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 10);
    EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 5);
    EXPECT_EQ(downs[0].wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_EQ(mouse_messages(main), (std::vector<UINT> { WM_RBUTTONDOWN, WM_RBUTTONUP }));
    POINT cursor {};
    // The cursor position follows the last synthesized click.
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 300);
    EXPECT_EQ(cursor.y, 300);
}

TEST_F(Input, DoubleClicksAreSynthesizedOnlyForDoubleClickClassesInTimeAndPlace)
{
    struct Case {
        const char* name;
        bool double_click_class;
        std::uint64_t gap_ms;
        int dx;
        bool expect_double;
    };
    // Boundaries: a 500 ms gap still pairs and 501 does not; a 2-pixel shift still pairs and 10
    // does not.
    Case const cases[] = {
        { "double-click class", true, 100, 0, true },
        { "plain class", false, 100, 0, false },
        { "too slow", true, 501, 0, false },
        { "just in time", true, 500, 0, true },
        { "too far", true, 100, 10, false },
        { "near enough", true, 100, 2, true },
    };
    for (auto const& c : cases) {
        // A fresh desk for each case so the previous case's click time and place cannot pair with
        // this case's first click.
        desk().reset();
        calls().clear();
        HWND w = make_popup({ 0, 0, 200, 200 }, WS_POPUP | WS_VISIBLE, nullptr, 0,
            c.double_click_class ? double_click_class() : plain_class());
        desk().click({ 50, 50 });
        desk().advance(c.gap_ms);
        desk().click({ 50 + c.dx, 50 });
        desk().run_until_idle();
        std::vector<UINT> expected { WM_LBUTTONDOWN, WM_LBUTTONUP,
            c.expect_double ? static_cast<UINT>(WM_LBUTTONDBLCLK)
                            : static_cast<UINT>(WM_LBUTTONDOWN),
            WM_LBUTTONUP };
        EXPECT_EQ(mouse_messages(w), expected) << c.name;
    }
}

TEST_F(Input, DoubleClickTimeIsSettable)
{
    desk().set_double_click_time(1500);
    EXPECT_EQ(GetDoubleClickTime(), 1500u);
    HWND w
        = make_popup({ 0, 0, 200, 200 }, WS_POPUP | WS_VISIBLE, nullptr, 0, double_click_class());
    desk().click({ 50, 50 });
    // A 1200 ms gap would fail under the default but fits within the 1500 ms set here.
    desk().advance(1200);
    desk().click({ 50, 50 });
    desk().run_until_idle();
    EXPECT_EQ(messages_for(w, { WM_LBUTTONDBLCLK }).size(), 1u);
}

TEST_F(Input, CaptureSendsMouseMessagesToTheCaptureWindowEvenOutsideIt)
{
    HWND main = make_popup({ 0, 0, 400, 400 });
    HWND thumb = make_child(main, { 100, 100, 120, 120 });
    set_handler(thumb, [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_LBUTTONDOWN)
            SetCapture(h);
        if (m == WM_LBUTTONUP && GetCapture() == h)
            ReleaseCapture();
        return std::nullopt;
    });
    desk().run_until_idle();
    calls().clear();
    desk().mouse_down({ 110, 110 });
    desk().run_until_idle(); // the press takes the capture before the moves are routed
    desk().mouse_move({ 50, 300 });
    // Main is a popup at the origin, so the release at screen (500, 300) is (400, 200) in its
    // client area; the thumb keeps the capture and gets it there.
    desk().mouse_up({ 500, 300 });
    // The release already gave up the capture, so this move goes by hit test to main and is main's
    // only move.
    desk().mouse_move({ 60, 60 });
    desk().run_until_idle();
    auto moves = messages_for(thumb, { WM_MOUSEMOVE });
    auto ups = calls_of(WM_LBUTTONUP);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].hwnd, thumb);
    EXPECT_EQ(GET_X_LPARAM(ups[0].lParam), 400);
    EXPECT_EQ(GET_Y_LPARAM(ups[0].lParam), 200);
    auto main_moves = messages_for(main, { WM_MOUSEMOVE });
    EXPECT_EQ(main_moves.size(), 1u); // after the release, moves go by hit test again
    EXPECT_EQ(GetCapture(), nullptr);
    // ReleaseCapture sends exactly one WM_CAPTURECHANGED.
    EXPECT_TRUE(calls_of(WM_CAPTURECHANGED).size() == 1u);
}

TEST_F(Input, CaptureOutsideGivesNegativeClientCoordinates)
{
    HWND w = make_popup({ 100, 100, 200, 200 });
    desk().run_until_idle();
    SetCapture(w);
    calls().clear();
    desk().mouse_move({ 20, 30 });
    desk().run_until_idle();
    auto moves = calls_of(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    // Screen (20, 30) minus the window origin (100, 100) gives (-80, -70).
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), -80);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), -70);
}

TEST_F(Input, MouseLeaveIsPostedOncePerTrackingRequest)
{
    HWND main = make_popup({ 0, 0, 400, 400 });
    HWND bar = make_child(main, { 0, 300, 400, 340 });
    set_handler(bar, [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_MOUSEMOVE) {
            // Tracking is requested again on every move inside the bar.
            TRACKMOUSEEVENT track { sizeof(TRACKMOUSEEVENT), TME_LEAVE, h, HOVER_DEFAULT };
            TrackMouseEvent(&track);
        }
        return std::nullopt;
    });
    desk().run_until_idle();
    desk().mouse_move({ 10, 310 });
    desk().mouse_move({ 20, 320 });
    desk().run_until_idle();
    // Two moves inside the bar post no leave.
    EXPECT_TRUE(messages_for(bar, { WM_MOUSELEAVE }).empty());
    desk().mouse_move({ 20, 100 });
    desk().mouse_move({ 30, 100 });
    desk().run_until_idle();
    // Leaving posts one WM_MOUSELEAVE even though tracking was requested twice, and the second
    // move outside posts no other.
    EXPECT_EQ(messages_for(bar, { WM_MOUSELEAVE }).size(), 1u);
}

TEST_F(Input, WheelGoesToTheFocusWindowWithAScreenPoint)
{
    HWND main = make_popup({ 0, 0, 400, 400 });
    HWND other = make_popup({ 500, 0, 900, 400 });
    SetFocus(main);
    desk().run_until_idle();
    calls().clear();
    // (600, 50) lies over `other`, but the wheel still goes to the focus window, and the point
    // stays in screen coordinates.
    desk().wheel({ 600, 50 }, -120);
    desk().run_until_idle();
    auto wheels = calls_of(WM_MOUSEWHEEL);
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_EQ(wheels[0].hwnd, main);
    EXPECT_NE(wheels[0].hwnd, other);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), -120);
    EXPECT_EQ(GET_X_LPARAM(wheels[0].lParam), 600);
    EXPECT_EQ(GET_Y_LPARAM(wheels[0].lParam), 50);
}

TEST_F(Input, DisabledWindowsGetNoMouseInputAndLoseTheCapture)
{
    HWND main = make_popup({ 0, 0, 400, 400 });
    HWND bar = make_child(main, { 0, 300, 400, 340 });
    desk().run_until_idle();
    SetCapture(bar);
    calls().clear();
    // Disabling the capture window takes the capture away and sends WM_CANCELMODE before
    // WM_ENABLE.
    EnableWindow(bar, FALSE);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(messages_for(bar, { WM_CANCELMODE, WM_ENABLE }),
        (std::vector<UINT> { WM_CANCELMODE, WM_ENABLE }));
    desk().click({ 10, 310 });
    desk().run_until_idle();
    // A click on a disabled child reaches neither the child nor its parent.
    EXPECT_TRUE(mouse_messages(bar).empty());
    EXPECT_TRUE(mouse_messages(main).empty());
    EnableWindow(bar, TRUE);
    EnableWindow(main, FALSE); // as under a modal dialog: the children get nothing either
    desk().click({ 10, 310 });
    desk().run_until_idle();
    EXPECT_TRUE(mouse_messages(bar).empty());
    EnableWindow(main, TRUE);
    desk().click({ 10, 310 });
    desk().run_until_idle();
    EXPECT_EQ(mouse_messages(bar), (std::vector<UINT> { WM_LBUTTONDOWN, WM_LBUTTONUP }));
}

TEST_F(Input, KeyColouredPixelsOfALayeredWindowLetClicksThrough)
{
    HWND main = make_popup({ 0, 0, 200, 200 });
    // The overlay starts hidden and owned by main, with WS_EX_LAYERED so the colour key applies.
    HWND overlay = make_popup({ 50, 50, 150, 150 }, WS_POPUP, main, WS_EX_LAYERED);
    set_handler(overlay, key_and_red_halves());
    // The colour key decides pass-through; alpha 128 alone does not stop the overlay from taking
    // clicks.
    SetLayeredWindowAttributes(overlay, RGB(255, 0, 255), 128, LWA_COLORKEY | LWA_ALPHA);
    // SW_SHOWNA shows the overlay without activating it.
    ShowWindow(overlay, SW_SHOWNA);
    desk().run_until_idle();
    calls().clear();
    desk().click({ 60, 60 });
    desk().click({ 120, 60 });
    desk().run_until_idle();
    auto downs = calls_of(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 2u);
    // The first click, at overlay client x 10, passes through to main at its own client x 60; the
    // second, at overlay x 70, reaches the overlay.
    EXPECT_EQ(downs[0].hwnd, main);
    EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 60);
    EXPECT_EQ(downs[1].hwnd, overlay);
    EXPECT_EQ(GET_X_LPARAM(downs[1].lParam), 70);
}

TEST_F(Input, ClassCursorIsSetBeforeEachMoveAndTheHandlersCursorWins)
{
    HWND w = make_popup({ 0, 0, 200, 200 });
    bool hand = true;
    set_handler(w, [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_MOUSEMOVE && hand)
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return std::nullopt;
    });
    desk().run_until_idle();
    calls().clear();
    desk().mouse_move({ 10, 10 });
    desk().run_until_idle();
    // WM_SETCURSOR comes before each WM_MOUSEMOVE, so the class cursor is set first and the
    // handler's SetCursor during the move wins.
    EXPECT_EQ(messages_for(w, { WM_SETCURSOR, WM_MOUSEMOVE }),
        (std::vector<UINT> { WM_SETCURSOR, WM_MOUSEMOVE }));
    EXPECT_EQ(desk().cursor(), platform::CursorKind::Hand);
    // The backend is told the same cursor kind as the desk.
    EXPECT_EQ(desk().backend().cursor(), platform::CursorKind::Hand);
    hand = false;
    desk().mouse_move({ 12, 10 });
    desk().run_until_idle();
    // Without the handler's SetCursor, the class cursor, Arrow, is what remains.
    EXPECT_EQ(desk().cursor(), platform::CursorKind::Arrow);
}

TEST_F(Input, KeysGoToTheFocusWindow)
{
    HWND main = make_popup({ 0, 0, 200, 200 });
    HWND child = make_child(main, { 0, 0, 50, 50 });
    SetFocus(child);
    desk().run_until_idle();
    calls().clear();
    // The key goes to the focused child, not to its top-level parent, as one down and one up.
    desk().key(VK_RETURN);
    desk().run_until_idle();
    auto downs = calls_of(WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, child);
    EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>(VK_RETURN));
    EXPECT_EQ(calls_of(WM_KEYUP).size(), 1u);
}

TEST_F(Input, AltF4BecomesSysCommandCloseThenCloseThenDestruction)
{
    HWND main = make_popup({ 0, 0, 200, 200 });
    HWND child = make_child(main, { 0, 0, 50, 50 });
    SetFocus(child);
    desk().run_until_idle();
    calls().clear();
    desk().alt_f4();
    desk().run_until_idle();
    // Alt+F4 arrives as WM_SYSKEYDOWN, not WM_KEYDOWN, at the focused child.
    EXPECT_TRUE(calls_of(WM_KEYDOWN).empty());
    ASSERT_EQ(calls_of(WM_SYSKEYDOWN).size(), 1u);
    EXPECT_EQ(calls_of(WM_SYSKEYDOWN)[0].hwnd, child);
    auto commands = calls_of(WM_SYSCOMMAND);
    ASSERT_EQ(commands.size(), 1u);
    // The SC_CLOSE command goes to the top-level window, which then gets WM_CLOSE and is
    // destroyed.
    EXPECT_EQ(commands[0].hwnd, main);
    EXPECT_EQ(commands[0].wParam, static_cast<WPARAM>(SC_CLOSE));
    EXPECT_EQ(messages_for(main, { WM_CLOSE }).size(), 1u);
    EXPECT_FALSE(IsWindow(main));
}

TEST_F(Input, CloseBoxGoesTheSameWay)
{
    HWND main = make_popup({ 0, 0, 200, 200 });
    // A close request must follow the same WM_SYSCOMMAND then WM_CLOSE order and end with the
    // window destroyed.
    desk().close_request(main);
    desk().run_until_idle();
    EXPECT_EQ(messages_for(main, { WM_SYSCOMMAND, WM_CLOSE }),
        (std::vector<UINT> { WM_SYSCOMMAND, WM_CLOSE }));
    EXPECT_FALSE(IsWindow(main));
}

} // namespace
