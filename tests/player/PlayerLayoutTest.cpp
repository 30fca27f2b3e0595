// The player's geometry: the initial size from the work area, the layout in a window and in full
// screen, the full-screen switch by Enter, Esc and double clicks, and the movie window's filter.
#include "PlayerFixture.h"
#include "player/PlayerResource.h"

using namespace player_test;

namespace {

// The movie gets the client height less this band.
constexpr int kBarHeight = 13; // the shipped skin's frame height

// A work area, the window size the player must pick in it, and where the window's top-left corner
// must land.
struct InitialCase {
    RECT work;
    int window_width;
    int window_height;
    POINT at; // centred over the owner (100, 100, 900, 700), kept inside the work area
};

class PlayerInitialSize
    : public PlayerTest
    , public ::testing::WithParamInterface<InitialCase> { };

TEST_P(PlayerInitialSize, HoldsTheLargest43MovieAndTheBarInTheWorkArea)
{
    const InitialCase c = GetParam();
    desktop().set_work_area(c.work);
    load(60, 10, 30);

    const CRect window = window_rect(m_player->m_hWnd);
    EXPECT_EQ(window.Width(), c.window_width);
    EXPECT_EQ(window.Height(), c.window_height);
    EXPECT_EQ(window.TopLeft(), CPoint(c.at));
    // The stored window rectangle matches the real one after creation.
    EXPECT_EQ(CRect(m_player->m_rcWindow), window);

    // Margins 8/31/8/8: the movie takes the client width and all but the bar's height.
    const CRect client = client_rect_on_screen(m_player->m_hWnd);
    const CRect flash = window_rect(m_player->m_pFlash->m_hWnd);
    const CRect barRect = window_rect(bar().m_hWnd);
    // The movie fills the client area except the bar's band at the bottom, and the bar fills that
    // band.
    EXPECT_EQ(flash, CRect(client.left, client.top, client.right, client.bottom - kBarHeight));
    EXPECT_EQ(barRect, CRect(client.left, client.bottom - kBarHeight, client.right, client.bottom));
    EXPECT_EQ(window_rect(overlay().m_hWnd), flash) << "the overlay lies on the movie";
}

// The margins add 16 across and 39 + 13 = 52 down. First case: the room is 1904 x 988, and 1904 /
// 4 = 476 against 988 / 3 = 329, so height binds. That gives a 1316 x 988 movie in a 1332 x 1040
// window. Offset case: room 1008 x 716 gives 252 against 238, a 952 x 716 movie and a 968 x 768
// window. Centred on the owner's middle (500, 400) it would start at (16, 16), and it is pushed
// into the work area at (100, 50).
INSTANTIATE_TEST_SUITE_P(WorkAreas, PlayerInitialSize,
    ::testing::Values(InitialCase { { 0, 0, 1920, 1040 }, 1332, 1040, { 0, 0 } }, // height-bound
        InitialCase { { 0, 0, 1216, 960 }, 1216, 952, { 0, 0 } }, // width-bound
        // aw / 4 == ah / 3 (300): the tie takes the full room height, 1200 x 902.
        InitialCase { { 0, 0, 1216, 954 }, 1216, 954, { 0, 0 } },
        InitialCase { { 100, 50, 1124, 818 }, 968, 768, { 100, 50 } }, // offset work area
        // Room above the owner: the window's middle is the owner's, 400 - 952 / 2.
        InitialCase { { 0, -300, 1216, 1300 }, 1216, 952, { 0, -76 } }));

// A screen size and the movie and bar rectangles expected on it.
struct FullScreenCase {
    int width;
    int height;
    RECT movie;
    RECT bar;
};

class PlayerFullScreen
    : public PlayerTest
    , public ::testing::WithParamInterface<FullScreenCase> { };

TEST_P(PlayerFullScreen, CentresTheMovieAndBarOnTheScreen)
{
    const FullScreenCase c = GetParam();
    // The work area leaves out a 40 px strip, so full screen must cover the whole screen, not only
    // the work area.
    desktop().set_screen_size(c.width, c.height);
    desktop().set_work_area({ 0, 0, c.width, c.height - 40 });
    load(60, 10, 30);

    // Worked for 1920 x 1080: the room is 1920 x 1067, and 480 against 355 means height binds. The
    // movie is 1420 x 1067 at left (1920 - 1420) / 2 = 250, with the bar under it over the same
    // span. For 1080 x 1920 width binds: the movie is 1080 x 810 at top (1907 - 810) / 2 = 548.
    m_player->SendMessage(WM_TOGGLE_FULLSCREEN, 0, 0);
    pump();
    EXPECT_TRUE(m_player->m_bFullScreen);
    // Full screen has no frame, so window and client both fill the screen.
    EXPECT_EQ(window_rect(m_player->m_hWnd), CRect(0, 0, c.width, c.height));
    EXPECT_EQ(client_rect_on_screen(m_player->m_hWnd), CRect(0, 0, c.width, c.height));
    EXPECT_EQ(window_rect(m_player->m_pFlash->m_hWnd), CRect(c.movie));
    EXPECT_EQ(window_rect(bar().m_hWnd), CRect(c.bar));
    EXPECT_EQ(window_rect(overlay().m_hWnd), CRect(c.movie));
    // A point halfway across the black margin: left of the movie when it is narrower than the
    // screen, above it otherwise.
    const POINT band = c.movie.left > 0 ? POINT { c.movie.left / 2, c.height / 2 }
                                        : POINT { c.width / 2, c.movie.top / 2 };
    EXPECT_EQ(desktop().screen_pixel(band), 0xFF000000u) << "black beside the movie";
}

// Rectangles as (left, top, right, bottom).
INSTANTIATE_TEST_SUITE_P(Screens, PlayerFullScreen,
    ::testing::Values(
        FullScreenCase { 1920, 1080, { 250, 0, 1670, 1067 }, { 250, 1067, 1670, 1080 } },
        FullScreenCase { 1024, 768, { 10, 0, 1014, 755 }, { 10, 755, 1014, 768 } },
        FullScreenCase { 1080, 1920, { 0, 548, 1080, 1358 }, { 0, 1358, 1080, 1371 } },
        // 1203 / 4 == 902 / 3 == 300: the tie takes the screen width.
        FullScreenCase { 1203, 915, { 0, 1, 1203, 901 }, { 0, 901, 1203, 914 } }));

using PlayerKeys = PlayerTest;

TEST_F(PlayerKeys, EnterSwitchesToFullScreenAndBackToTheSavedWindow)
{
    load(60, 10, 30);
    const CRect before = window_rect(m_player->m_hWnd);
    const DWORD style = m_player->GetStyle();
    // Precondition: every bit of this mask is set in window mode, and full screen must clear them.
    ASSERT_EQ(style & 0x00C00080u, 0x00C00080u);

    desktop().key(VK_RETURN);
    pump();
    EXPECT_TRUE(m_player->m_bFullScreen);
    EXPECT_EQ(m_player->GetStyle() & 0x00C00080u, 0u) << "no caption, no frame";
    EXPECT_EQ(m_player->GetExStyle() & WS_EX_DLGMODALFRAME, 0u);
    // No screen size is set here, so full screen covers the 1920 x 1080 screen this test expects.
    EXPECT_EQ(window_rect(m_player->m_hWnd), CRect(0, 0, 1920, 1080));
    // WS_SYSMENU survives the switch to full screen.
    EXPECT_NE(m_player->GetStyle() & WS_SYSMENU, 0u);

    desktop().key(VK_RETURN);
    pump();
    EXPECT_FALSE(m_player->m_bFullScreen);
    // The window returns to exactly the rectangle it held before full screen, with the framed
    // style restored.
    EXPECT_EQ(window_rect(m_player->m_hWnd), before);
    EXPECT_EQ(m_player->GetStyle() & 0x00C00080u, 0x00C00080u);
    const CRect client = client_rect_on_screen(m_player->m_hWnd);
    EXPECT_EQ(window_rect(m_player->m_pFlash->m_hWnd).Width(), client.Width());
    EXPECT_TRUE(m_owner.count(WM_PLAYER_CLOSED) == 0) << "Enter never closes the player";
}

TEST_F(PlayerKeys, EscLeavesFullScreenAndNeverClosesThePlayer)
{
    load(60, 10, 30);
    const CRect before = window_rect(m_player->m_hWnd);

    // In window mode Esc changes nothing and leaves the player visible.
    desktop().key(VK_ESCAPE);
    pump();
    EXPECT_FALSE(m_player->m_bFullScreen);
    EXPECT_TRUE(m_player->IsWindowVisible());
    EXPECT_EQ(window_rect(m_player->m_hWnd), before);

    // Here full screen is entered by message; only the way out is the key.
    m_player->SendMessage(WM_TOGGLE_FULLSCREEN, 0, 0);
    desktop().key(VK_ESCAPE);
    pump();
    EXPECT_FALSE(m_player->m_bFullScreen);
    EXPECT_EQ(window_rect(m_player->m_hWnd), before);
    EXPECT_EQ(m_owner.count(WM_PLAYER_CLOSED), 0);
}

TEST_F(PlayerKeys, KeysReachTheHookWhileTheMovieHasTheFocus)
{
    load(60, 10, 30);
    ::SetFocus(m_player->m_pFlash->m_hWnd);
    // The focus is on the movie window, a child, yet the keys still switch modes.
    desktop().key(VK_RETURN);
    pump();
    EXPECT_TRUE(m_player->m_bFullScreen);
    desktop().key(VK_ESCAPE);
    pump();
    EXPECT_FALSE(m_player->m_bFullScreen);
}

using PlayerMovieFilter = PlayerTest;

TEST_F(PlayerMovieFilter, DoubleClickOnTheMovieSwitchesFullScreenBothWays)
{
    load(60, 10, 30);
    // After 6000 ms the enter hint and the overlay are gone, so the double click lands on the
    // movie window rather than the overlay.
    desktop().advance(6000); // the first hint has gone with its overlay
    const HWND flash = m_player->m_pFlash->m_hWnd;
    movie().clear_mouse_log();

    desktop().double_click(to_screen(flash, 20, 20));
    pump();
    EXPECT_TRUE(m_player->m_bFullScreen);
    // The double click is filtered out before it reaches the movie.
    for (const auto& record : movie().mouse_log())
        EXPECT_NE(record.message, static_cast<UINT>(WM_LBUTTONDBLCLK)) << "the movie never sees it";

    // Another 6000 ms let the exit hint and the overlay go as well.
    desktop().advance(6000);
    desktop().double_click(to_screen(flash, 20, 20));
    pump();
    EXPECT_FALSE(m_player->m_bFullScreen);
}

TEST_F(PlayerMovieFilter, TheRightButtonPressNeverReachesTheMovie)
{
    load(60, 10, 30);
    desktop().advance(6000);
    const POINT at = to_screen(m_player->m_pFlash->m_hWnd, 30, 30);
    movie().clear_mouse_log();

    // The right release is left out of the comparison; only the right press is ruled out.
    desktop().mouse_down(at, platform::TestDesktop::Button::Right);
    desktop().mouse_up(at, platform::TestDesktop::Button::Right);
    desktop().click(at);
    pump();
    std::vector<UINT> seen;
    for (const auto& record : movie().mouse_log())
        if (record.message != WM_MOUSEMOVE && record.message != WM_RBUTTONUP)
            seen.push_back(record.message);
    EXPECT_EQ(seen, (std::vector<UINT> { WM_LBUTTONDOWN, WM_LBUTTONUP }))
        << "the left click gets through, the right press does not";
}

TEST_F(PlayerKeys, ZeroSizeLeavesTheLayoutAlone)
{
    load(60, 10, 30);
    const CRect flash = window_rect(m_player->m_pFlash->m_hWnd);
    // Neither a minimize nor a size with zero width may move the movie window.
    m_player->SendMessage(WM_SIZE, SIZE_MINIMIZED, 0);
    m_player->SendMessage(WM_SIZE, 0, MAKELPARAM(0, 300));
    EXPECT_EQ(window_rect(m_player->m_pFlash->m_hWnd), flash);
}

TEST_F(PlayerKeys, MovingThePlayerTakesTheOverlayAlong)
{
    load(60, 10, 30);
    const CRect window = window_rect(m_player->m_hWnd);
    m_player->MoveWindow(window.left + 40, window.top + 25, window.Width(), window.Height());
    EXPECT_EQ(window_rect(overlay().m_hWnd), window_rect(m_player->m_pFlash->m_hWnd));
    // The overlay's left edge is the window's left edge plus the 8 px left margin.
    EXPECT_EQ(window_rect(overlay().m_hWnd).left, window.left + 40 + 8);
}

} // namespace
