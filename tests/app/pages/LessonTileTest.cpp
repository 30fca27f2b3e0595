// The lesson tile on its own: picture, frame and title drawing, hover and selection states from
// real mouse input, keys, the play request and the area it repaints.
#include "PageFixture.h"
#include "app/Lesson.h"
#include "content/Messages.h"
#include "items/ResImage.h"
#include "platform/win/Windowing.h"

#include <gtest/gtest.h>

using namespace pages_test;

namespace {

// Made colours: the thumbnail fill, the two halves of the made frame strip, and the black of a
// tile with no thumbnail.
constexpr std::uint32_t kThumbColour = 0xFFD02020;
constexpr std::uint32_t kHoverColour = 0xFFFBB611;
constexpr std::uint32_t kSelectColour = 0xFFFB113D;
constexpr std::uint32_t kBlack = 0xFF000000;

// A tile at (x, y) in a test owner, with a made thumbnail (PNG 6000) and a made frame strip whose
// left half is solid orange and right half solid red.
struct TileOnOwner {
    static constexpr int x = 60;
    static constexpr int y = 80;

    explicit TileOnOwner(bool with_thumbnail = true)
    {
        // with_thumbnail false hides PNG 6000 so the tile's load finds nothing.
        if (with_thumbnail)
            add_resource(L"PNG", 6000, solid_png(308, 414, kThumbColour));
        else
            hide_resource(L"PNG", 6000);
        // 636 columns: the left 318 orange and the right 318 red, the two colours the checks
        // expect for states 1 and 2.
        add_resource(L"PNG", 151, make_png(636, 424, [](int px, int) {
            return px < 318 ? kHoverColour : kSelectColour;
        }));
        // The frame is loaded here, before the tile that receives its address is drawn.
        frame.LoadFromResource(L"PNG", 151);
        tile.m_nIndex = 0;
        tile.m_strTitle = L"第一课：什么是围棋";
        tile.LoadThumbnail(6000);
        tile.SetRect(Gdiplus::Rect(x, y, 204, 296));
        owner.add(&tile);
    }

    void repaint()
    {
        InvalidateRect(owner.m_hWnd, nullptr, TRUE);
        run_until_idle();
    }

    PageOwner owner;
    CResImage frame;
    // owner and frame are declared before tile so both exist when tile receives their addresses.
    CLesson tile { &owner.m_hWnd, &frame };
};

bool has_ink(const PageOwner& owner, int left, int top, int right, int bottom)
{
    // True if any pixel in columns left..right - 1 and rows top..bottom - 1 differs from the owner
    // background.
    for (int py = top; py < bottom; ++py)
        for (int px = left; px < right; ++px)
            if (owner.pixel(px, py) != PageOwner::kBackground)
                return true;
    return false;
}

} // namespace

TEST(LessonTile, DrawsTheThumbnailScaledIntoThePictureAreaAndTheFrameOfItsState)
{
    struct Case {
        int state;
        std::uint32_t frame; // at the frame's overhang left of the picture
    };
    const Case cases[]
        = { { 0, PageOwner::kBackground }, { 1, kHoverColour }, { 2, kSelectColour } };
    TileOnOwner t;
    const int x = TileOnOwner::x;
    const int y = TileOnOwner::y;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        t.tile.m_nState = c.state;
        t.repaint();
        // Only state 0 checks the picture, since the solid made frame covers it in states 1 and 2.
        if (c.state == 0) {
            // Picture (x + 1, y + 1, 202, 272): inside corners thumbnail, outside background.
            EXPECT_EQ(t.owner.pixel(x + 2, y + 2), kThumbColour);
            EXPECT_EQ(t.owner.pixel(x + 201, y + 271), kThumbColour);
            EXPECT_EQ(t.owner.pixel(x + 100, y + 140), kThumbColour);
            EXPECT_EQ(t.owner.pixel(x - 1, y + 100), PageOwner::kBackground);
            EXPECT_EQ(t.owner.pixel(x + 100, y + 275), PageOwner::kBackground);
        }
        // The frame (x - 4, y - 4, 212, 282) is drawn over the picture.
        EXPECT_EQ(t.owner.pixel(x - 3, y + 100), c.frame);
        EXPECT_EQ(t.owner.pixel(x + 206, y + 276), c.frame);
        EXPECT_EQ(t.owner.pixel(x - 5, y + 100), PageOwner::kBackground);
    }
}

TEST(LessonTile, WithoutAThumbnailDrawsABlackBoxAndNoFrameInAnyState)
{
    TileOnOwner t(false);
    EXPECT_EQ(t.tile.m_imgThumb.m_pImage, nullptr);
    const int x = TileOnOwner::x;
    const int y = TileOnOwner::y;
    for (int state : { 0, 1, 2 }) {
        SCOPED_TRACE(state);
        t.tile.m_nState = state;
        t.repaint();
        EXPECT_EQ(t.owner.pixel(x + 1, y + 1), kBlack);
        EXPECT_EQ(t.owner.pixel(x + 202, y + 272), kBlack);
        // The black box fills exactly the picture area from x + 1, so x itself and the frame's
        // place at x - 3 stay background in every state.
        EXPECT_EQ(t.owner.pixel(x, y + 100), PageOwner::kBackground);
        EXPECT_EQ(t.owner.pixel(x - 3, y + 100), PageOwner::kBackground);
        EXPECT_TRUE(has_ink(t.owner, x + 1, y + 283, x + 203, y + 303)) << "title";
    }
}

TEST(LessonTile, TitleStaysInsideItsBoxUnderThePicture)
{
    TileOnOwner t;
    const int x = TileOnOwner::x;
    const int y = TileOnOwner::y;
    // A title far too long for one line must stay in (x + 1, y + 283) to (x + 203, y + 303): ink
    // inside, none right, left or below it.
    t.tile.m_strTitle = L"第一课：什么是围棋，一个很长很长很长很长很长很长很长的标题";
    t.repaint();
    EXPECT_TRUE(has_ink(t.owner, x + 1, y + 283, x + 203, y + 303));
    EXPECT_FALSE(has_ink(t.owner, x + 203, y + 273, x + 240, y + 310));
    EXPECT_FALSE(has_ink(t.owner, x - 20, y + 273, x + 1, y + 310));
    EXPECT_FALSE(has_ink(t.owner, x + 1, y + 303, x + 203, y + 320));
}

TEST(LessonTile, MouseMovesAndPressesDriveHoverAndSelection)
{
    TileOnOwner t;
    const int inside_x = TileOnOwner::x + 100;
    const int inside_y = TileOnOwner::y + 100;
    mouse_move(t.owner, inside_x, inside_y);
    EXPECT_EQ(t.tile.m_nState, 1);
    mouse_move(t.owner, 10, 10);
    EXPECT_EQ(t.tile.m_nState, 0) << "a hovered tile the point leaves goes back to normal";
    mouse_move(t.owner, inside_x, inside_y);
    // The click's press selects, and later moves over the tile keep state 2.
    click(t.owner, inside_x, inside_y);
    EXPECT_EQ(t.tile.m_nState, 2);
    mouse_move(t.owner, inside_x + 5, inside_y);
    EXPECT_EQ(t.tile.m_nState, 2);
    EXPECT_EQ(platform::current_cursor(), platform::CursorKind::Hand) << "on every move over it";
    mouse_move(t.owner, 10, 10);
    EXPECT_EQ(t.tile.m_nState, 2) << "leaving keeps the selection";
    // Neither hover nor a single click posts a play request.
    EXPECT_TRUE(t.owner.requests.empty());
}

TEST(LessonTile, EdgesOfTheTileFollowTheHitTest)
{
    TileOnOwner t;
    const int x = TileOnOwner::x;
    const int y = TileOnOwner::y;
    // The tile hits points in x .. x + 203 and y .. y + 295: right and bottom edges of the 204 x
    // 296 rect are outside.
    const POINT inside[] = { { x, y }, { x + 203, y + 295 } };
    const POINT outside[] = { { x + 204, y + 10 }, { x + 10, y + 296 }, { x - 1, y } };
    for (POINT p : inside) {
        EXPECT_TRUE(t.tile.OnMouseEvent(ITEM_MOUSEMOVE, 0, &p, 0)) << p.x << "," << p.y;
        EXPECT_EQ(t.tile.m_nState, 1);
        // Back to normal so the next point starts from state 0.
        t.tile.m_nState = 0;
    }
    for (POINT p : outside)
        EXPECT_FALSE(t.tile.OnMouseEvent(ITEM_MOUSEMOVE, 0, &p, 0)) << p.x << "," << p.y;
}

TEST(LessonTile, HiddenOrDisabledTileDeclinesEventsAndDropsHover)
{
    TileOnOwner t;
    const POINT p { TileOnOwner::x + 50, TileOnOwner::y + 50 };
    // Once hidden but enabled, once visible but disabled: each time the hovered tile drops to 0
    // and both press and double click are refused.
    for (bool hide : { true, false }) {
        t.tile.m_bVisible = hide ? FALSE : TRUE;
        t.tile.m_bEnabled = hide ? TRUE : FALSE;
        t.tile.m_nState = 1;
        EXPECT_FALSE(t.tile.OnMouseEvent(ITEM_LBUTTONDOWN, 0, &p, 0));
        EXPECT_EQ(t.tile.m_nState, 0);
        EXPECT_FALSE(t.tile.OnMouseEvent(ITEM_LBUTTONDBLCLK, 0, &p, 0));
    }
    run_until_idle();
    EXPECT_TRUE(t.owner.requests.empty());
}

TEST(LessonTile, DoubleClickPostsOneWholeLessonRequest)
{
    TileOnOwner t;
    t.tile.m_nIndex = 7;
    t.tile.m_strTitle = L"第八课";
    // Sent through the owner, the first press selects the tile and the double click posts the
    // request.
    double_click(t.owner, TileOnOwner::x + 50, TileOnOwner::y + 50);
    ASSERT_EQ(t.owner.requests.size(), 1u);
    const PlayRequest& r = t.owner.requests[0];
    EXPECT_EQ(r.message, WM_PLAY_LESSON);
    EXPECT_EQ(r.lesson, 7);
    EXPECT_EQ(r.title, L"第八课");
    EXPECT_EQ(r.path, L"");
    EXPECT_EQ(r.start, 0);
    EXPECT_EQ(r.end, 0);
    EXPECT_EQ(t.tile.m_nState, 2) << "the press of the double click selected it";
}

TEST(LessonTile, EnterPlaysAndOtherKeysToggleTheSelection)
{
    TileOnOwner t;
    struct Case {
        int before;
        UINT key;
        int after;
        std::size_t requests;
    };
    // Enter posts one request and keeps the state; other keys toggle, 2 to 0 and both 0 and 1 to
    // 2.
    const Case cases[] = {
        { 0, VK_RETURN, 0, 1 },
        { 2, VK_RETURN, 2, 1 },
        { 0, VK_DOWN, 2, 0 },
        { 1, VK_LEFT, 2, 0 },
        { 2, VK_RIGHT, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        t.owner.requests.clear();
        t.tile.m_nState = c.before;
        t.owner.validate();
        EXPECT_TRUE(t.tile.OnKey(c.key));
        run_until_idle();
        EXPECT_EQ(t.tile.m_nState, c.after);
        EXPECT_EQ(t.owner.requests.size(), c.requests);
        // The owner was validated before the key, so keys change state without invalidating any
        // area.
        EXPECT_FALSE(t.owner.update_rect().has_value());
    }
}

TEST(LessonTile, InvalidatesItsFramedAreaMovedUpByTheScrollPosition)
{
    TileOnOwner t;
    const int x = TileOnOwner::x;
    const int y = TileOnOwner::y + 100;
    t.tile.SetRect(Gdiplus::Rect(x, y, 204, 296));
    t.owner.validate();
    // The tile at (60, 180) scrolled by 25 is at client y 155; the area is 6 larger before and 12
    // after: 54..276 across, 149..463 down.
    t.tile.InvalidateScrolled(25);
    auto rc = t.owner.update_rect();
    ASSERT_TRUE(rc.has_value());
    EXPECT_EQ(rc->left, x - 6);
    EXPECT_EQ(rc->top, y - 25 - 6);
    EXPECT_EQ(rc->right, x + 216);
    EXPECT_EQ(rc->bottom, y - 25 + 308);
}

TEST(LessonTile, ThumbnailIdZeroLoadsNothingAndEveryLoadReturnsTheHolder)
{
    TileOnOwner t(false);
    CLesson fresh(&t.owner.m_hWnd, &t.frame);
    // Id 0 and an id with no resource both leave the holder empty, yet each call returns the
    // address of m_imgThumb.
    EXPECT_EQ(fresh.LoadThumbnail(0), &fresh.m_imgThumb);
    EXPECT_EQ(fresh.m_imgThumb.m_pImage, nullptr);
    EXPECT_EQ(fresh.LoadThumbnail(70000), &fresh.m_imgThumb);
    EXPECT_EQ(fresh.m_imgThumb.m_pImage, nullptr);
    // An 8 x 8 resource at 6001 loads into the same holder.
    add_resource(L"PNG", 6001, solid_png(8, 8, kThumbColour));
    EXPECT_EQ(fresh.LoadThumbnail(6001), &fresh.m_imgThumb);
    EXPECT_TRUE(fresh.m_imgThumb.IsLoaded());
}

TEST(LessonTile, PlayWithoutAnOwnerWindowPostsNothing)
{
    HWND none = nullptr;
    // Null window handle and null frame: Play, Enter and invalidation run without posting any play
    // request to the thread's queue.
    CLesson orphan(&none, nullptr);
    orphan.Play();
    EXPECT_TRUE(orphan.OnKey(VK_RETURN));
    orphan.InvalidateScrolled(0);
    MSG msg;
    EXPECT_FALSE(::PeekMessageW(&msg, nullptr, WM_PLAY_LESSON, WM_PLAY_LESSON, PM_REMOVE))
        << "no request goes to the thread's queue";
}
