// The movie control's window: clicks on the movie's buttons (real, posted by an overlay, and
// through a subclassing filter such as the player installs), the mouse log, the right button, the
// hand cursor, pixels of a drawn frame and drawing only frames that changed.
#include "FlashTestSupport.h"
#include "platform/gdi/Surface.h"

using namespace flash_test;
namespace dispid = platform::movie_dispid;

namespace {

// Shared steps for the tests below: loading the stopped button movie, reading the control's mouse
// log and reading one pixel of the movie window. The two points are in client coordinates, one
// inside the button's hit area and one outside it.
class MovieInputPaintTest : public FlashTest {
protected:
    // Loads a movie stopped in frame 0 on its start button, as every cartoon begins.
    void load_button_movie()
    {
        // With 100 frames the movie keeps running through every wait the tests make: they read
        // frame 12 after 1000 ms and frame 6 after 500 ms.
        MovieSpec spec;
        spec.frames = 100;
        spec.start_button = true;
        load_and_stop(spec);
        // An ASSERT in a void helper only returns from the helper, so the calling test goes on
        // even when the movie is already playing.
        ASSERT_FALSE(control().is_playing());
    }

    std::vector<UINT> logged_messages()
    {
        std::vector<UINT> messages;
        for (const auto& record : control().mouse_log())
            messages.push_back(record.message);
        return messages;
    }

    // When the capture yields nothing the result is 0. That value matches none of the colours the
    // tests expect, since each of them has a non-zero top byte.
    std::uint32_t client_pixel(POINT client)
    {
        auto surface = desktop().capture_window(m_dialog->flash->m_hWnd);
        return surface ? surface->pixel(client.x, client.y) : 0;
    }

    // The start button's hit area is 300..500 x 400..500 stage px.
    const POINT m_button_centre = stage_px_to_client(400, 450);
    // Stage x 600 lies right of the 300..500 hit area on the same row as the centre, so the two
    // points differ only in whether they hit the button.
    const POINT m_beside_button = stage_px_to_client(600, 450);
};

// Pixels as Surface::pixel returns them: alpha in the top byte, then red, green and blue, which is
// why the bg_color string "0000ff" shows as k_blue.
constexpr std::uint32_t k_cream = 0xFFFAF0DC;
constexpr std::uint32_t k_red = 0xFFFF0000;
constexpr std::uint32_t k_blue = 0xFF0000FF;

// The player's window filter: eats right presses and double clicks, forwards everything else.
WNDPROC g_saved_proc = nullptr;
std::vector<UINT> g_filtered;

// A swallowed message returns 0 and never reaches the control's own procedure, so it never reaches
// its mouse log. Every other message goes through CallWindowProcW to the procedure that
// SetWindowLongW returned, which must already be in g_saved_proc.
LRESULT filter_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only the press is taken; the WM_RBUTTONUP that follows a right click still passes to the
    // control.
    if (message == WM_RBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        g_filtered.push_back(message);
        return 0;
    }
    return CallWindowProcW(g_saved_proc, hwnd, message, wParam, lParam);
}

// Packs client coordinates the way mouse messages carry them, x in the low word and y in the high
// word. Nothing is converted, so the point must already be in client space.
LPARAM client_lparam(POINT point)
{
    return MAKELPARAM(point.x, point.y);
}

} // namespace

TEST_F(MovieInputPaintTest, ClicksStartTheMovieOnlyWhenPressAndReleaseAreOnTheButton)
{
    struct Case {
        const char* name;
        bool press_on_button;
        bool release_on_button;
        bool plays;
    };
    // The four ways of pressing and releasing inside or beside the button; only the first, both
    // inside, is expected to start playing.
    const Case cases[] = {
        { "inside", true, true, true },
        { "beside", false, false, false },
        { "pressed inside, released beside", true, false, false },
        { "pressed beside, released inside", false, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new dialog and movie, destroyed at the end of the loop, so a movie
        // started by one case cannot make the next case pass.
        open_dialog();
        load_button_movie();
        POINT down = to_screen(c.press_on_button ? m_button_centre : m_beside_button);
        POINT up = to_screen(c.release_on_button ? m_button_centre : m_beside_button);
        desktop().mouse_move(down);
        desktop().mouse_down(down);
        // Moving while the button is held carries the pointer to the release point, so "pressed
        // inside, released beside" drags off the button before releasing.
        desktop().mouse_move(up);
        desktop().mouse_up(up);
        pump();
        EXPECT_EQ(control().is_playing(), c.plays);
        desktop().advance(1000);
        // A second later a playing movie has reached frame 12, while a stopped one is still on
        // frame 0.
        EXPECT_EQ(get_long(dispid::frame_num), c.plays ? 12 : 0);
        m_dialog->DestroyWindow();
    }
}

TEST_F(MovieInputPaintTest, MouseMessagesPostedToTheWindowReachTheButtonsAndTheLog)
{
    open_dialog();
    load_button_movie();
    control().clear_mouse_log();
    HWND flash = m_dialog->flash->m_hWnd;
    ::PostMessageW(flash, WM_MOUSEMOVE, 0, client_lparam(m_button_centre));
    ::PostMessageW(flash, WM_LBUTTONDOWN, MK_LBUTTON, client_lparam(m_button_centre));
    ::PostMessageW(flash, WM_LBUTTONUP, 0, client_lparam(m_button_centre));
    pump();
    EXPECT_TRUE(control().is_playing());
    ASSERT_EQ(control().mouse_log().size(), 3u);
    EXPECT_EQ(
        logged_messages(), (std::vector<UINT> { WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP }));
    EXPECT_EQ(control().mouse_log()[1].point.x, m_button_centre.x);
    EXPECT_EQ(control().mouse_log()[1].point.y, m_button_centre.y);
}

TEST_F(MovieInputPaintTest, TheRightButtonDoesNothingAndADoubleClickArrivesAsSuch)
{
    open_dialog();
    load_button_movie();
    control().clear_mouse_log();
    desktop().click(to_screen(m_beside_button), platform::TestDesktop::Button::Right);
    pump();
    EXPECT_FALSE(control().is_playing());
    auto messages = logged_messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), WM_RBUTTONDOWN), messages.end());

    // The class takes double clicks (CS_DBLCLKS).
    control().clear_mouse_log();
    desktop().double_click(to_screen(m_beside_button));
    pump();
    messages = logged_messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), WM_LBUTTONDBLCLK), messages.end());
}

TEST_F(MovieInputPaintTest, ASubclassingFilterSeesFirstAndForwardsTheRest)
{
    open_dialog();
    HWND flash = m_dialog->flash->m_hWnd;
    g_filtered.clear();
    // SetWindowLongW with GWL_WNDPROC returns the procedure it replaced, and filter_proc forwards
    // to it; a null result means the swap did not happen.
    g_saved_proc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongW(flash, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&filter_proc)));
    ASSERT_NE(g_saved_proc, nullptr);

    // The posted ready report passes the filter.
    load_button_movie();

    control().clear_mouse_log();
    desktop().click(to_screen(m_beside_button), platform::TestDesktop::Button::Right);
    desktop().double_click(to_screen(m_beside_button));
    pump();
    EXPECT_EQ(g_filtered, (std::vector<UINT> { WM_RBUTTONDOWN, WM_LBUTTONDBLCLK }));
    auto messages = logged_messages();
    EXPECT_EQ(std::find(messages.begin(), messages.end(), WM_RBUTTONDOWN), messages.end());
    EXPECT_EQ(std::find(messages.begin(), messages.end(), WM_LBUTTONDBLCLK), messages.end());

    // Without this wait the next press could pair with the previous click into another
    // WM_LBUTTONDBLCLK, which the filter would swallow, so the button would never be pressed.
    desktop().advance(1000); // past the double-click time
    desktop().click(to_screen(m_button_centre));
    pump();
    EXPECT_TRUE(control().is_playing());
    desktop().advance(500);
    EXPECT_EQ(get_long(dispid::frame_num), 6);
}

TEST_F(MovieInputPaintTest, TheCursorIsAHandOverAButton)
{
    open_dialog();
    load_button_movie();
    desktop().mouse_move(to_screen(m_button_centre));
    pump();
    EXPECT_EQ(desktop().cursor(), platform::CursorKind::Hand);
    desktop().mouse_move(to_screen(m_beside_button));
    pump();
    EXPECT_EQ(desktop().cursor(), platform::CursorKind::Arrow);
}

TEST_F(MovieInputPaintTest, AFrameIsDrawnShowAllWithTheBandsInTheBackgroundColour)
{
    open_dialog();
    load_and_stop(MovieSpec {});
    // A null string removes any colour of the host's, so the bands show the movie's own
    // background.
    put_string(dispid::bg_color, nullptr);
    pump();
    const POINT square = stage_px_to_client(300, 200); // the square covers 200..400 x 100..300
    const POINT stage_corner = stage_px_to_client(700, 550);
    // Client x 30, and 30 short of the client width, lie in the bands that show-all scaling leaves
    // left and right of the stage.
    const POINT left_band { 30, 160 };
    const POINT right_band { k_client_width - 30, 160 };
    EXPECT_EQ(client_pixel(square), k_red);
    EXPECT_EQ(client_pixel(stage_px_to_client(150, 200)), k_cream); // left of the square
    EXPECT_EQ(client_pixel(stage_corner), k_cream);
    EXPECT_EQ(client_pixel(left_band), k_cream);
    EXPECT_EQ(client_pixel(right_band), k_cream);

    // A colour of the host's own fills the bands; the stage keeps the movie's background.
    put_string(dispid::bg_color, L"0000ff");
    pump();
    EXPECT_EQ(client_pixel(left_band), k_blue);
    EXPECT_EQ(client_pixel(right_band), k_blue);
    EXPECT_EQ(client_pixel(stage_corner), k_cream);
    EXPECT_EQ(client_pixel(square), k_red);
    put_string(dispid::bg_color, nullptr);
    pump();
    EXPECT_EQ(client_pixel(left_band), k_cream);

    // A larger window: 1316 x 988 is 4:3 like the stage, so the square scales by 1.645.
    m_dialog->MoveWindow(0, 0, 1340, 1040);
    m_dialog->flash->MoveWindow(0, 0, 1316, 988);
    pump();
    // Stage points scaled by hand in integer arithmetic: stage (300, 200) becomes (1316*300/800,
    // 988*200/600) = (493, 329), inside the square. Stage y 350 below becomes 576, under the
    // square's rows 100..300.
    EXPECT_EQ(client_pixel({ 1316 * 300 / 800, 988 * 200 / 600 }), k_red);
    EXPECT_EQ(client_pixel({ 1316 * 150 / 800, 988 * 200 / 600 }), k_cream);
    EXPECT_EQ(client_pixel({ 1316 * 300 / 800, 988 * 350 / 600 }), k_cream);
}

TEST_F(MovieInputPaintTest, AFrameThatDidNotChangeIsNotDrawnAgain)
{
    open_dialog();
    MovieSpec spec;
    spec.frames = 12;
    spec.move_every_frame = false;
    spec.change_frame = 5;
    load_and_stop(spec);
    pump();
    int drawn = control().render_count();
    EXPECT_GE(drawn, 1);

    call(dispid::play);
    desktop().advance(350); // frames 1 to 4 show what frame 0 showed
    // At the 12 frames per second the other tests measure, about 83 ms a frame, 350 ms reaches
    // frame 4.
    EXPECT_EQ(get_long(dispid::frame_num), 4);
    EXPECT_EQ(control().render_count(), drawn);

    // A window over the movie, gone again, uncovers the movie's pixels as they were, without the
    // frame drawn again.
    const POINT probe = to_screen(stage_px_to_client(400, 300));
    const std::uint32_t shown = desktop().screen_pixel(probe);
    WNDCLASSW cover_class {};
    cover_class.lpfnWndProc = DefWindowProcW;
    cover_class.lpszClassName = L"MovieCover";
    RegisterClassW(&cover_class);
    RECT movie {};
    ::GetWindowRect(m_dialog->flash->m_hWnd, &movie);
    // A top-level pop-up over exactly the movie window's screen rectangle, so the probe point is
    // hidden until the pop-up is destroyed.
    HWND cover
        = CreateWindowExW(0, L"MovieCover", L"", WS_POPUP | WS_VISIBLE, movie.left, movie.top,
            movie.right - movie.left, movie.bottom - movie.top, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(cover, nullptr);
    pump();
    EXPECT_NE(desktop().screen_pixel(probe), shown) << "covered";
    DestroyWindow(cover);
    pump();
    EXPECT_EQ(desktop().screen_pixel(probe), shown);
    EXPECT_EQ(control().render_count(), drawn);

    desktop().advance(100); // frame 5 moves the square
    EXPECT_EQ(get_long(dispid::frame_num), 5);
    // Frame 5 is the first frame that differs, so it costs exactly one more render; 350 + 100 =
    // 450 ms reaches it.
    EXPECT_EQ(control().render_count(), drawn + 1);
}

TEST_F(MovieInputPaintTest, ControlWithoutAMoviePaintsItsBackground)
{
    open_dialog();
    // With no movie loaded the client is white. The "#0000FF" below, with a hash and in upper
    // case, paints the same blue as "0000ff" does in the show-all test.
    EXPECT_EQ(client_pixel({ 100, 100 }), 0xFFFFFFFFu);
    put_string(dispid::bg_color, L"#0000FF");
    pump();
    EXPECT_EQ(client_pixel({ 100, 100 }), k_blue);
}
