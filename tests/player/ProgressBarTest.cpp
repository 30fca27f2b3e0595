// The progress bar on its own parent: creation, position arithmetic (with its guards), offsets
// and the bands they repaint, the seek notification, hover and the skin's painting.
#include "PlayerFixture.h"
#include "platform/gdi/Surface.h"
#include "player/PlayerResource.h"

using namespace player_test;

namespace {

constexpr int kFrameWidth = 18;
constexpr int kFrameHeight = 13;

class ProgressBar : public PlayerTest {
protected:
    // A bar `width` pixels wide at the top left of the owner window, range (min, max).
    void make(int width, int min = 0, int max = 100)
    {
        // A failure here is fatal only to this helper: it returns early and the calling test goes
        // on with an uncreated bar.
        ASSERT_TRUE(m_bar.Create(&m_owner));
        m_bar.MoveWindow(0, 0, width, kFrameHeight);
        m_bar.SetRange(min, max);
        // Pumping lets the resize and the range take effect before any test reads positions or
        // update regions.
        pump();
    }
    // Returns nullopt when the bar has no pending invalid region; FALSE asks for the rectangle
    // without erasing the background. Tests call ValidateRect first, so only what the call under
    // test invalidates shows up here.
    std::optional<CRect> update_rect()
    {
        CRect rect;
        if (!::GetUpdateRect(m_bar.m_hWnd, &rect, FALSE))
            return std::nullopt;
        return rect;
    }
    // Pumps first so pending paints are done before the window is captured; otherwise the capture
    // could show the state before the change.
    std::uint32_t pixel(int x, int y)
    {
        pump();
        return desktop().capture_window(m_bar.m_hWnd)->pixel(x, y);
    }
    // Destroys the bar only if a window exists, because some tests leave Create failing and m_hWnd
    // null.
    void TearDown() override
    {
        if (::IsWindow(m_bar.m_hWnd))
            m_bar.DestroyWindow();
        PlayerTest::TearDown();
    }

    CPlayProgressCtrl m_bar;
};

TEST_F(ProgressBar, IsAChildWithTheSkinsFrameSize)
{
    make(418);
    EXPECT_EQ(m_bar.m_nFrameWidth, kFrameWidth);
    EXPECT_EQ(m_bar.GetFrameHeight(), kFrameHeight);
    EXPECT_EQ(m_bar.GetDlgCtrlID(), static_cast<int>(IDC_PLAY_PROGRESS));
    CString text;
    m_bar.GetWindowText(text);
    EXPECT_EQ(text, CString(L"Play Progress"));
    EXPECT_NE(m_bar.GetStyle() & WS_CHILD, 0u);
    EXPECT_EQ(m_bar.GetParent(), &m_owner);
}

// The frame height is still 13 after a failed Create, so the skin's size is known even when the
// window never exists.
TEST_F(ProgressBar, CreateFailsWithoutAParentWindowButKeepsTheSkin)
{
    EXPECT_FALSE(m_bar.Create(nullptr));
    EXPECT_EQ(m_bar.m_hWnd, nullptr);
    EXPECT_EQ(m_bar.GetFrameHeight(), kFrameHeight);

    CWnd never;
    EXPECT_FALSE(m_bar.Create(&never)) << "a parent object without a window";
}

// in is the value fed to the conversion, out the expected result; width, min and max go to make.
struct ConversionCase {
    int width;
    int min;
    int max;
    int in;
    int out;
};

class ProgressBarPosToX
    : public ProgressBar
    , public ::testing::WithParamInterface<ConversionCase> { };

TEST_P(ProgressBarPosToX, GivesTheThumbCentre)
{
    const ConversionCase c = GetParam();
    make(c.width, c.min, c.max);
    EXPECT_EQ(m_bar.PosToX(c.in), c.out);
}

// From the cases, the thumb centre runs from x=9 (half a frame in) to x=409 on a 418 px bar, a 400
// px span. For example, 2820 in 2640..3000 is half the span: 200 px, plus 9 gives 209.
INSTANTIATE_TEST_SUITE_P(Cases, ProgressBarPosToX,
    ::testing::Values(ConversionCase { 418, 0, 100, 50, 209 }, // 200.5 truncated, plus 9
        ConversionCase { 418, 0, 100, 0, 9 }, // the minimum sits half a frame in
        ConversionCase { 418, 0, 100, 100, 409 },
        ConversionCase { 418, 0, 100, -40, 9 }, // outside the range: the nearer end
        ConversionCase { 418, 0, 100, 4000, 409 }, ConversionCase { 418, 2640, 3000, 2820, 209 },
        ConversionCase { 418, 0, 3, 2, 276 }, // 266.67 rounds to 267
        ConversionCase { 418, 5, 5, 5, 9 }, // equal ends: xmin, no division by zero
        ConversionCase { 418, INT_MIN, INT_MAX, 0, 209 })); // a huge span does not overflow

class ProgressBarXToPos
    : public ProgressBar
    , public ::testing::WithParamInterface<ConversionCase> { };

TEST_P(ProgressBarXToPos, GivesThePositionUnderTheClick)
{
    const ConversionCase c = GetParam();
    make(c.width, c.min, c.max);
    EXPECT_EQ(m_bar.XToPos(c.in), c.out);
}

// The inverse of PosToX: x=209 maps back to 50 on 0..100, and an x left of 9 or right of 409
// clamps to the nearer end of the range.
INSTANTIATE_TEST_SUITE_P(Cases, ProgressBarXToPos,
    ::testing::Values(ConversionCase { 418, 0, 100, 209, 50 },
        ConversionCase { 418, 0, 800, 10, 2 }, // 2.5 truncated
        ConversionCase { 418, 0, 100, 3, 0 }, // within half a frame of the left edge
        ConversionCase { 418, 0, 100, 414, 100 }, // within half a frame of the right edge
        ConversionCase { 418, 10, 30, -500, 10 },
        ConversionCase { 18, 0, 100, 9, 0 }, // one frame wide: no track, the minimum
        ConversionCase { 10, 0, 100, 7, 0 }, // narrower than a frame: the minimum
        ConversionCase { 418, 7, 7, 300, 7 })); // equal ends

TEST_F(ProgressBar, AZeroOffsetChangesAndRepaintsNothing)
{
    make(418);
    // Clears the paint already pending from make, so any update region afterwards comes only from
    // OffsetPos.
    m_bar.ValidateRect(nullptr);
    m_bar.OffsetPos(0);
    EXPECT_EQ(m_bar.GetPos(), 0);
    EXPECT_FALSE(update_rect().has_value());
}

TEST_F(ProgressBar, AnOffsetRepaintsOnlyTheBandAroundOldAndNewThumb)
{
    make(418);
    m_bar.ValidateRect(nullptr);
    m_bar.OffsetPos(50);
    EXPECT_EQ(m_bar.GetPos(), 50);
    ASSERT_TRUE(update_rect().has_value());
    // The band runs one frame width either side of both the old centre 9 and the new centre 209:
    // from 9-18, clipped to 0, up to 209+18 = 227.
    EXPECT_EQ(*update_rect(), CRect(0, 0, 209 + kFrameWidth, kFrameHeight))
        << "9 - 18 clipped to 0";
}

TEST_F(ProgressBar, AnOffsetPastTheEndsStopsThereAndStillRepaintsTheThumb)
{
    make(418);
    // 500 past the maximum clamps to 100 before the band test starts.
    m_bar.OffsetPos(500);
    EXPECT_EQ(m_bar.GetPos(), 100);
    m_bar.ValidateRect(nullptr);
    m_bar.OffsetPos(7);
    EXPECT_EQ(m_bar.GetPos(), 100);
    ASSERT_TRUE(update_rect().has_value());
    // Even with the position unchanged at 100, the band around centre 409 is invalidated: 409-18 =
    // 391 to 409+18 = 427, clipped to the width 418.
    EXPECT_EQ(*update_rect(), CRect(409 - kFrameWidth, 0, 418, kFrameHeight));
    m_bar.OffsetPos(-1000);
    EXPECT_EQ(m_bar.GetPos(), 0);
}

TEST_F(ProgressBar, SetRangePutsThePositionAtTheMinimumWithoutRepainting)
{
    make(418);
    m_bar.OffsetPos(60);
    m_bar.ValidateRect(nullptr);
    // The position drops from 60 to the new minimum 20, yet no region is invalidated.
    m_bar.SetRange(20, 40);
    EXPECT_EQ(m_bar.GetPos(), 20);
    EXPECT_FALSE(update_rect().has_value());
}

TEST_F(ProgressBar, AClickTakesThePositionAndSendsTheSeekRecord)
{
    // On 0..800, x=10 gives position 2, the same as the XToPos case with those numbers.
    make(418, 0, 800);
    desktop().click(to_screen(m_bar.m_hWnd, 10, 5));
    pump();
    EXPECT_EQ(m_bar.GetPos(), 2);
    ASSERT_EQ(m_owner.seeks.size(), 1u);
    const NMMOUSE& seek = m_owner.seeks[0];
    EXPECT_EQ(seek.hdr.hwndFrom, m_bar.m_hWnd);
    EXPECT_EQ(seek.hdr.idFrom, IDC_PLAY_PROGRESS);
    // The notification code is compared as a signed int; the position travels in dwItemData, while
    // dwItemSpec, pt and dwHitInfo stay zero.
    EXPECT_EQ(static_cast<int>(seek.hdr.code), -20);
    EXPECT_EQ(seek.dwItemSpec, 0u);
    EXPECT_EQ(static_cast<LONG>(seek.dwItemData), 2);
    EXPECT_EQ(seek.pt.x, 0);
    EXPECT_EQ(seek.pt.y, 0);
    EXPECT_EQ(seek.dwHitInfo, 0u);
}

TEST_F(ProgressBar, TheSecondPressOfADoubleClickDoesNotSeek)
{
    make(418);
    // Both presses land on the bar, but only one seek record arrives.
    desktop().double_click(to_screen(m_bar.m_hWnd, 100, 5));
    pump();
    EXPECT_EQ(m_owner.seeks.size(), 1u);
}

TEST_F(ProgressBar, ANegativePositionTravelsSignedInTheRecord)
{
    make(418, -100, -50);
    // x=2 lies left of the 9 px inset, so the click clamps to the minimum, -100, which must read
    // back negative through the LONG cast.
    desktop().click(to_screen(m_bar.m_hWnd, 2, 5));
    pump();
    ASSERT_EQ(m_owner.seeks.size(), 1u);
    EXPECT_EQ(static_cast<LONG>(m_owner.seeks[0].dwItemData), -100);
}

TEST_F(ProgressBar, ADisabledBarNeitherSeeksNorShowsTheThumb)
{
    make(418);
    m_bar.EnableWindow(FALSE);
    // The hover is tried before the click, so neither path may react while the bar is disabled.
    desktop().mouse_move(to_screen(m_bar.m_hWnd, 100, 5));
    desktop().click(to_screen(m_bar.m_hWnd, 100, 5));
    pump();
    EXPECT_TRUE(m_owner.seeks.empty());
    EXPECT_FALSE(m_bar.m_bHover);
    EXPECT_EQ(m_bar.GetPos(), 0);
}

TEST_F(ProgressBar, HoverShowsTheThumbWithTheHandAndLeavingTakesItAway)
{
    make(418);
    m_bar.OffsetPos(50);
    // Row 1 at the thumb centre 209 lies above the track; it is sampled before any hover as the
    // reference.
    const std::uint32_t before = pixel(209, 1);

    desktop().mouse_move(to_screen(m_bar.m_hWnd, 300, 5));
    pump();
    EXPECT_TRUE(m_bar.m_bHover);
    EXPECT_EQ(desktop().cursor(), platform::CursorKind::Hand);
    EXPECT_NE(pixel(209, 1), before) << "the knob fills the rows above the track";

    // Moving onto the owner, outside the bar, must end the hover, restore the arrow and clear
    // m_hLeaveCursor.
    desktop().mouse_move(to_screen(m_owner.m_hWnd, 300, 200));
    pump();
    EXPECT_FALSE(m_bar.m_bHover);
    EXPECT_EQ(desktop().cursor(), platform::CursorKind::Arrow);
    EXPECT_EQ(m_bar.m_hLeaveCursor, nullptr);
    EXPECT_EQ(pixel(209, 1), before);
}

TEST_F(ProgressBar, HoverRepaintsOnlyTheThumbsBand)
{
    make(418);
    m_bar.OffsetPos(50);
    pump();
    // Sent directly and not pumped, so the invalidation is still pending when read: one frame
    // either side of centre 209.
    m_bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(300, 5));
    ASSERT_TRUE(update_rect().has_value());
    EXPECT_EQ(*update_rect(), CRect(209 - kFrameWidth, 0, 209 + kFrameWidth, kFrameHeight));
}

TEST_F(ProgressBar, PlayedAndRemainingPartsTakeTheirFramesColours)
{
    make(418);
    // At the maximum the whole track is played, so x=200 shows the played colour; after returning
    // to 0 the same pixel shows the remaining colour.
    m_bar.OffsetPos(100);
    m_bar.Invalidate();
    const std::uint32_t played = pixel(200, 5);
    m_bar.OffsetPos(-100);
    m_bar.Invalidate();
    const std::uint32_t remaining = pixel(200, 5);
    EXPECT_NE(played, remaining);
    EXPECT_EQ(pixel(100, 6), remaining) << "the whole track right of the thumb";
    // Row 0 lies off the track and must match at both x, whatever the position.
    EXPECT_EQ(pixel(200, 0), pixel(100, 0)) << "rows off the track are the ground";
}

} // namespace
