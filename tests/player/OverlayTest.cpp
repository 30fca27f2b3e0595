// The hint overlay: its hints and their layout, the hint timer, the key colour and alpha on the
// screen, clicks passed through to the movie, and two clicks on a hint made a double click.
#include "PlayerFixture.h"
#include "platform/gdi/Surface.h"
#include "player/PlayerResource.h"

using namespace player_test;

namespace {

// The timer tests bracket this mark: kHintTime - 100 and then a further 200 ms put each check 100
// ms on either side of the moment the hint should go.
constexpr std::uint64_t kHintTime = 5000; // a hint goes after five seconds

// Expected text of the enter hint. It is compared as a whole CString with the stored item, so any
// change to the stored text must be made here as well.
const CString kEnterHint(L"\u53CC\u51FB\u9F20\u6807\u5DE6\u952E\u6216\u6309Enter\u952E\u8FDB\u5165"
                         L"\u5168\u5C4F\u6A21\u5F0F");
// Expected text of the exit hint. Unlike the enter hint it keeps one space at each end, and the
// comparison counts them.
const CString kExitHint(L" \u53CC\u51FB\u9F20\u6807\u5DE6\u952E\u6216\u6309ESC\u952E\u9000\u51FA"
                        L"\u5168\u5C4F\u6A21\u5F0F ");

class Overlay : public PlayerTest {
protected:
    // Index 0 is the enter hint and 1 the exit hint, as the first test checks. at() throws
    // std::out_of_range when the overlay holds fewer items, so a missing hint fails the test
    // instead of reading past the vector.
    CWatermark& hint(int index) { return *overlay().m_items.at(static_cast<std::size_t>(index)); }
    // The screen point of a point inside the visible hint box (clear of its rounded corners).
    POINT on_hint(int dx = 60, int dy = 20)
    {
        // Both offsets are taken from hint 0, but the layout test shows that both hints share X
        // and Y. The same point therefore also lands on the exit hint once that hint is shown.
        // With the default (60, 20) in a 450 x 40 box, the point sits well inside it.
        return to_screen(overlay().m_hWnd, hint(0).m_rect.X + dx, hint(0).m_rect.Y + dy);
    }
    // Left presses and releases the movie window received, with their client points.
    std::vector<platform::MovieMouseRecord> clicks()
    {
        // Only mouse moves are filtered out, so the counts the tests make depend on button
        // messages alone.
        std::vector<platform::MovieMouseRecord> out;
        for (const auto& record : movie().mouse_log())
            if (record.message != WM_MOUSEMOVE)
                out.push_back(record);
        return out;
    }
};

TEST_F(Overlay, BuildsTheEnterAndExitHintsWithTheirTexts)
{
    load(60, 10, 30);
    ASSERT_EQ(overlay().m_items.size(), 2u);
    EXPECT_EQ(hint(0).m_nHintKind, WATERMARK_HINT_ENTER_FULLSCREEN);
    EXPECT_EQ(hint(0).m_strText, kEnterHint);
    EXPECT_TRUE(hint(0).m_bVisible);
    EXPECT_EQ(hint(1).m_nHintKind, WATERMARK_HINT_EXIT_FULLSCREEN);
    EXPECT_EQ(hint(1).m_strText, kExitHint) << "one space before and one after, as stored";
    EXPECT_FALSE(hint(1).m_bVisible);
    // Both hints share this 450 x 40 size, which the layout cases below use in their arithmetic.
    EXPECT_EQ(hint(0).m_rect.Width, 450);
    EXPECT_EQ(hint(0).m_rect.Height, 40);
    // The layered style is what lets the key colour and the half alpha checked further down show
    // the movie through the overlay.
    EXPECT_NE(overlay().GetExStyle() & WS_EX_LAYERED, 0u);
    // For an owned top-level window GetParent returns the owner, so this checks that the player
    // owns the overlay.
    EXPECT_EQ(::GetParent(overlay().m_hWnd), m_player->m_hWnd) << "owned by the player";
}

// A client size of the overlay, and the top-left corner that both hints must get at that size.
struct HintLayoutCase {
    int width;
    int height;
    int x;
    int y;
};

class OverlayLayout
    : public Overlay
    , public ::testing::WithParamInterface<HintLayoutCase> { };

TEST_P(OverlayLayout, CentresTheHintsAcrossAndAThirdDown)
{
    const HintLayoutCase c = GetParam();
    load(60, 10, 30);
    // Resizing the overlay is what lays the hints out again; the position (10, 10) does not enter
    // the expected numbers. Worked: at 640 x 480, x = (640 - 450) / 2 = 95 and y = (480 - 40) / 3
    // = 146, the fraction truncated.
    overlay().MoveWindow(10, 10, c.width, c.height);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(hint(i).m_rect.X, c.x);
        EXPECT_EQ(hint(i).m_rect.Y, c.y);
    }
    // A zero height, then a zero width, must keep the previous layout. Laying out 300 x 0 would
    // give x = -75 and y = (0 - 40) / 3 = -13, which the checks below would catch.
    overlay().SendMessage(WM_SIZE, 0, MAKELPARAM(0, 200));
    overlay().SendMessage(WM_SIZE, 0, MAKELPARAM(300, 0));
    EXPECT_EQ(hint(0).m_rect.X, c.x) << "a zero size lays nothing out";
    EXPECT_EQ(hint(0).m_rect.Y, c.y);
}

// Second case: x = (401 - 450) / 2 = -24.5 and y = (300 - 40) / 3 = 86.67, kept as -24 and 86.
// Third case: x = (1316 - 450) / 2 = 433 and y = (988 - 40) / 3 = 316.
INSTANTIATE_TEST_SUITE_P(Sizes, OverlayLayout,
    ::testing::Values(HintLayoutCase { 640, 480, 95, 146 },
        HintLayoutCase { 401, 300, -24, 86 }, // truncated toward zero
        HintLayoutCase { 1316, 988, 433, 316 }));

TEST_F(Overlay, TheEnterHintGoesAfterFiveSecondsAndTheWindowWithIt)
{
    // Only open_player is called, with no deliver: the player is still hidden and loading, yet the
    // overlay is already on the screen.
    open_player(write_file("data", build_movie(60)), 10, 30);
    EXPECT_TRUE(overlay().IsWindowVisible()) << "shown even before the player";
    // At 4900 ms the hint is still shown; another 200 ms reaches 5100 ms, past the five seconds.
    desktop().advance(kHintTime - 100);
    EXPECT_TRUE(hint(0).m_bVisible);
    desktop().advance(200);
    EXPECT_FALSE(hint(0).m_bVisible);
    // With no hint left to show, the overlay hides its window as well.
    EXPECT_FALSE(overlay().IsWindowVisible());

    // Loading the movie, then going to full screen and back, must not bring the enter hint back:
    // it is shown once per player.
    deliver();
    m_player->SendMessage(WM_TOGGLE_FULLSCREEN, 0, 0);
    m_player->SendMessage(WM_TOGGLE_FULLSCREEN, 0, 0);
    EXPECT_FALSE(hint(0).m_bVisible) << "the enter hint is never shown again";
}

TEST_F(Overlay, FullScreenShowsTheExitHintForFiveSeconds)
{
    load(60, 10, 30);
    // Entering full screen swaps the hints: the enter hint is hidden and the exit hint is shown,
    // together with the window.
    m_player->SendMessage(WM_TOGGLE_FULLSCREEN, 0, 0);
    EXPECT_FALSE(hint(0).m_bVisible);
    EXPECT_TRUE(hint(1).m_bVisible);
    EXPECT_TRUE(overlay().IsWindowVisible());

    // The clock has not moved since load, so the exit hint's five seconds count from this toggle.
    desktop().advance(kHintTime - 100);
    EXPECT_TRUE(hint(1).m_bVisible) << "the timer restarted when the hint was shown";
    desktop().advance(200);
    EXPECT_FALSE(hint(1).m_bVisible);
    EXPECT_FALSE(overlay().IsWindowVisible());
}

// The parameter is how long, in ms, the test waits after load before entering full screen.
class OverlayLateFullScreen
    : public Overlay
    , public ::testing::WithParamInterface<std::uint64_t> { };

TEST_P(OverlayLateFullScreen, EnteredAfterTheStartHintWentTheExitHintStillGoesAfterFiveSeconds)
{
    load(60, 10, 30);
    desktop().advance(GetParam());
    ASSERT_FALSE(overlay().IsWindowVisible()) << "the start hint has gone";
    m_player->SendMessage(WM_TOGGLE_FULLSCREEN, 0, 0);
    EXPECT_TRUE(hint(1).m_bVisible);
    EXPECT_TRUE(overlay().IsWindowVisible());

    desktop().advance(kHintTime - 100);
    EXPECT_TRUE(hint(1).m_bVisible);
    desktop().advance(200);
    EXPECT_FALSE(hint(1).m_bVisible);
    EXPECT_FALSE(overlay().IsWindowVisible());
    // The timer only hides the hint and the window; it does not leave full screen.
    EXPECT_TRUE(m_player->m_bFullScreen) << "the player stays in full screen";
}

// Delays run from 5100 ms to two minutes. For each one the exit hint must still last a full five
// seconds from the toggle, which rules out a timer left over from the start hint.
INSTANTIATE_TEST_SUITE_P(
    Delays, OverlayLateFullScreen, ::testing::Values(kHintTime + 100, 3 * kHintTime, 120'000));

TEST_F(Overlay, LeavingFullScreenHidesTheExitHintAtOnce)
{
    load(60, 10, 30);
    desktop().advance(kHintTime + 100);
    m_player->SendMessage(WM_TOGGLE_FULLSCREEN, 0, 0);
    // The second toggle leaves full screen, and the exit hint goes at once instead of waiting out
    // its timer.
    m_player->SendMessage(WM_TOGGLE_FULLSCREEN, 0, 0);
    EXPECT_FALSE(hint(1).m_bVisible);
    EXPECT_TRUE(overlay().IsWindowVisible()) << "the window keeps its visibility, all transparent";
    // Another 5100 ms pass without change; had the timer still been running, its expiry would have
    // hidden the window.
    desktop().advance(kHintTime + 100);
    EXPECT_TRUE(overlay().IsWindowVisible()) << "the hint timer was stopped";
}

namespace {

    // Pixels of the overlay's own surface that are not the key colour.
    int inked_pixels(HWND overlay)
    {
        // Returning -1 on a failed capture makes both the > 0 and the == 0 checks fail, so a
        // missing capture never passes as a blank or an inked surface.
        auto surface = platform::TestDesktop::the().capture_window(overlay);
        if (!surface)
            return -1;
        // The overlay's key colour as a 32-bit pixel. Every other value, whatever its alpha,
        // counts as ink.
        constexpr std::uint32_t key = 0xFFFF00FF;
        int inked = 0;
        // The whole surface is scanned, so a leftover fragment anywhere in the buffer is counted.
        for (int y = 0; y < surface->height(); ++y)
            for (int x = 0; x < surface->width(); ++x)
                inked += surface->pixel(x, y) != key ? 1 : 0;
        return inked;
    }

} // namespace

// The overlay keeps one paint buffer while its size stays: a repaint of part of it must show
// nothing of what an earlier paint left in the buffer.
TEST_F(Overlay, RepaintsShowOnlyTheHintsStillShownAtEverySize)
{
    load(60, 10, 30);
    pump();
    EXPECT_GT(inked_pixels(overlay().m_hWnd), 0) << "the enter hint is drawn";
    // After 5100 ms the overlay is hidden. SW_SHOWNA shows it again without activating it, only so
    // that its surface is painted and captured.
    desktop().advance(kHintTime + 100);
    overlay().ShowWindow(SW_SHOWNA);
    pump();
    EXPECT_EQ(inked_pixels(overlay().m_hWnd), 0) << "the enter hint went";
    // Two rounds: the second runs on a buffer the first has already drawn into, so leftovers from
    // round one would show there.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        m_player->SendMessage(WM_TOGGLE_FULLSCREEN, 0, 0);
        pump();
        EXPECT_GT(inked_pixels(overlay().m_hWnd), 0) << "the exit hint is drawn";
        desktop().advance(kHintTime + 100);
        overlay().ShowWindow(SW_SHOWNA);
        pump();
        EXPECT_EQ(inked_pixels(overlay().m_hWnd), 0) << "the exit hint went";
        // Leaving full screen resizes the overlay back. Invalidate forces a full repaint at the
        // window size, and that repaint must be key colour throughout.
        m_player->SendMessage(WM_TOGGLE_FULLSCREEN, 0, 0);
        overlay().Invalidate();
        pump();
        EXPECT_EQ(inked_pixels(overlay().m_hWnd), 0) << "back in the window";
    }
}

TEST_F(Overlay, HintIsAHalfTransparentDarkBoxAndTheRestShowsTheMovie)
{
    load(60, 10, 30);
    pump();
    // (40, 4) lies just inside the box's top edge. The outside point is 30 px left of the box at
    // the same height, over the movie.
    const POINT inside = on_hint(40, 4);
    const POINT outside = to_screen(overlay().m_hWnd, hint(0).m_rect.X - 30, hint(0).m_rect.Y + 4);

    // With the overlay hidden the screen shows the bare movie, which is sampled at both points
    // before the overlay comes back.
    overlay().ShowWindow(SW_HIDE);
    pump();
    const std::uint32_t movieInside = desktop().screen_pixel(inside);
    const std::uint32_t movieOutside = desktop().screen_pixel(outside);
    overlay().ShowWindow(SW_SHOWNA);
    pump();

    EXPECT_EQ(desktop().screen_pixel(outside), movieOutside)
        << "key-coloured pixels show the movie untouched";
    const std::uint32_t box = desktop().screen_pixel(inside);
    // Shifts 16, 8 and 0 pick the three colour bytes. Black at alpha 128 over a channel c gives
    // about c * 127 / 255, so a movie value of 240 becomes about 120; the tolerance of 3 absorbs
    // rounding.
    for (int shift : { 16, 8, 0 }) {
        const int under = static_cast<int>((movieInside >> shift) & 0xFF);
        EXPECT_NEAR(static_cast<int>((box >> shift) & 0xFF), under / 2, 3)
            << "black at alpha 128 over the movie, channel shift " << shift;
    }
    // Hit testing follows the drawing: the box belongs to the overlay, while a key-coloured pixel
    // passes through to the movie window.
    EXPECT_EQ(::WindowFromPoint(inside), overlay().m_hWnd);
    EXPECT_EQ(::WindowFromPoint(outside), m_player->m_pFlash->m_hWnd);
}

TEST_F(Overlay, GoesWithTheMinimizedPlayerAndComesBackWithIt)
{
    load(60, 10, 30);
    pump();
    const POINT inside = on_hint(40, 4);
    ASSERT_EQ(::WindowFromPoint(inside), overlay().m_hWnd);

    // Minimizing the player hides the overlay too. The owner was hidden at load, so nothing is
    // left under the point.
    m_player->ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(m_player->IsIconic());
    EXPECT_FALSE(overlay().IsWindowVisible());
    EXPECT_EQ(::WindowFromPoint(inside), nullptr) << "nothing of it is left on the screen";

    // The player is restored without advancing the clock, so the enter hint's five seconds have
    // not run out and it is still shown.
    m_player->ShowWindow(SW_RESTORE);
    pump();
    EXPECT_TRUE(overlay().IsWindowVisible());
    EXPECT_TRUE(hint(0).m_bVisible);
    EXPECT_EQ(::WindowFromPoint(inside), overlay().m_hWnd);
}

TEST_F(Overlay, ClicksOnAHintOrBesideItReachTheMovieAtTheSamePoint)
{
    load(60, 10, 30);
    pump();
    const HWND flash = m_player->m_pFlash->m_hWnd;
    // One point on the hint and one on the movie beside it. Both clicks must reach the movie at
    // the same screen point.
    const POINT points[] = { on_hint(), to_screen(flash, 15, 15) };
    for (const POINT screen : points) {
        movie().clear_mouse_log();
        desktop().click(screen);
        pump();
        POINT client = screen;
        ::ScreenToClient(flash, &client);
        const auto seen = clicks();
        // Exactly one press and one release are expected. The release's point, converted into the
        // movie's client coordinates, must match the click.
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
        EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_LBUTTONUP));
        EXPECT_EQ(seen[1].point.x, client.x);
        EXPECT_EQ(seen[1].point.y, client.y);
        // The clicks are a second apart, so they are never taken as a double click; the checks
        // after the loop confirm no mode switch and a cleared press flag.
        desktop().advance(1000);
    }
    EXPECT_FALSE(m_player->m_bFullScreen);
    EXPECT_FALSE(overlay().m_bLButtonDown);
}

TEST_F(Overlay, MovesOverAHintReachTheMovie)
{
    load(60, 10, 30);
    pump();
    movie().clear_mouse_log();
    // A move at (100, 10), inside the box, must be forwarded. Only the last record is checked, as
    // the move just made.
    desktop().mouse_move(on_hint(100, 10));
    pump();
    POINT client = on_hint(100, 10);
    ::ScreenToClient(m_player->m_pFlash->m_hWnd, &client);
    ASSERT_FALSE(movie().mouse_log().empty());
    EXPECT_EQ(movie().mouse_log().back().message, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(movie().mouse_log().back().point.x, client.x);
    EXPECT_EQ(movie().mouse_log().back().point.y, client.y);
}

// One pair of clicks on the hint. It holds the test name, the first click's offset into a
// wall-clock second, the gap to the second click, and whether the pair must switch to full screen.
struct PairCase {
    const char* name;
    std::uint64_t first_at_ms_in_second; // where in a wall-clock second the first click falls
    std::uint64_t gap_ms;
    bool toggles;
};

class OverlayDoubleClick
    : public Overlay
    , public ::testing::WithParamInterface<PairCase> { };

TEST_P(OverlayDoubleClick, TwoClicksOnAHintWithinTheDoubleClickTimeSwitchFullScreen)
{
    const PairCase c = GetParam();
    // With a 500 ms double-click time, a gap of 500 still counts and a gap of 600 does not.
    desktop().set_double_click_time(500);
    // Line the clock up so the first click falls where the case wants it in a second.
    const std::uint64_t now = desktop().now();
    // Worked: at now = 1234 the advance is 1000 - 234 + 900 = 1666, reaching 2900. With a 200 ms
    // gap the second click then falls at 3100, in the next second.
    desktop().advance(1000 - now % 1000 + c.first_at_ms_in_second);
    load(60, 10, 30);
    pump();

    desktop().click(on_hint());
    pump();
    desktop().advance(c.gap_ms);
    desktop().click(on_hint());
    pump();
    EXPECT_EQ(m_player->m_bFullScreen, c.toggles);
}

// SlowInOneSecond puts the clicks at 50 and 950 ms, within one wall-clock second but 900 ms apart.
// A pair is therefore judged by its gap in milliseconds, not by the second it falls in.
INSTANTIATE_TEST_SUITE_P(Pairs, OverlayDoubleClick,
    ::testing::Values(PairCase { "Quick", 100, 300, true },
        PairCase { "AcrossASecondBoundary", 900, 200, true },
        PairCase { "AtTheLimit", 100, 500, true }, PairCase { "TooSlow", 100, 600, false },
        PairCase { "SlowInOneSecond", 50, 900, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Overlay, ADoubleClickIsNotGivenToAHiddenMovie)
{
    desktop().set_double_click_time(500);
    // There is no deliver, so the movie is still hidden while loading.
    open_player(write_file("data", build_movie(60)), 10, 30); // loading: the movie is hidden
    desktop().click(on_hint());
    desktop().advance(100);
    desktop().click(on_hint());
    pump();
    // Four button messages reach the movie, two presses and two releases, but the pair switches
    // nothing.
    EXPECT_EQ(clicks().size(), 4u) << "the clicks themselves get through";
    EXPECT_FALSE(m_player->m_bFullScreen);
}

TEST_F(Overlay, AfterASlowPairTheSecondClickStartsTheNextPair)
{
    desktop().set_double_click_time(500);
    load(60, 10, 30);
    pump();
    // The clicks fall at 0, 700 and 900 ms. The first two are too far apart, while 700 and 900
    // form a pair, so the second click is kept as the start of a new pair.
    desktop().click(on_hint());
    desktop().advance(700);
    desktop().click(on_hint());
    desktop().advance(200);
    EXPECT_FALSE(m_player->m_bFullScreen);
    desktop().click(on_hint());
    pump();
    EXPECT_TRUE(m_player->m_bFullScreen);

    // After a double click a third click starts a new pair (on the exit hint, now shown).
    desktop().advance(200);
    // At 1100 ms, 200 ms after the double click, this click does not pair with its second click,
    // so full screen is not left.
    desktop().click(on_hint());
    pump();
    EXPECT_TRUE(m_player->m_bFullScreen);
}

TEST_F(Overlay, ClicksAreDroppedWhenTheMovieWindowIsGone)
{
    HWND gone = nullptr;
    // lonely is given the address of gone, a null movie window handle that stays null through the
    // test.
    CWatermarkWnd lonely(&gone);
    // Without a parent, Create fails and leaves neither a window nor any items.
    EXPECT_FALSE(lonely.Create(nullptr));
    EXPECT_EQ(lonely.m_hWnd, nullptr);
    EXPECT_TRUE(lonely.m_items.empty());

    // With the owner as parent, Create succeeds even though the movie handle is still null.
    ASSERT_TRUE(lonely.Create(&m_owner));
    pump();
    const CWatermark& box = *lonely.m_items.at(0);
    const POINT at = to_screen(lonely.m_hWnd, box.m_rect.X + 60, box.m_rect.Y + 20);
    ASSERT_EQ(::WindowFromPoint(at), lonely.m_hWnd);
    desktop().click(at);
    pump();
    // The click is dropped: no press is remembered and no click time is stored for a double click.
    EXPECT_FALSE(lonely.m_bLButtonDown);
    EXPECT_FALSE(lonely.m_tLastClick.has_value());
    // lonely lives on the stack, so its window is destroyed here, before TearDown destroys its
    // parent.
    lonely.DestroyWindow();
}

} // namespace
