// The lesson grid with the shipped catalogue and with small catalogues made here: layout, the
// scroll bar and wheel, hover and selection from real mouse input, arrow keys and their fixed
// bounds, play requests and what the grid draws.
#include "app/LessonCatelog.h"

#include "PageFixture.h"
#include "content/Messages.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace pages_test;

namespace {

// Expected pixels: the white content, the border, the scroll thumb, and black, which fills a tile
// whose thumbnail cannot be loaded.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kBorder = 0xFF00C261;
constexpr std::uint32_t kThumb = 0xFF11E47B;
constexpr std::uint32_t kBlack = 0xFF000000;

// The grid as the main window holds it: id 1002, loaded, then given the page rectangle.
struct Grid {
    // place false skips SetRect so a test can see the layout LoadFromXml gives before the grid
    // ever had a rect.
    explicit Grid(bool place = true)
    {
        grid.m_nID = 1002;
        grid.LoadFromXml();
        if (place)
            grid.SetRect(Gdiplus::Rect(kPageX, kPageY, kPageW, kPageH));
        owner.add(&grid);
    }

    // Tiles are found by their catalogue index, which need not run without gaps, as the gap test
    // shows.
    CLesson* tile(int index) { return grid.m_mapLessons.at(index); }
    // The content offset: the position the thumb's pixel stands for.
    int pos() { return grid.m_scroll.position(); }
    // The position last asked of the bar: the thumb's pixel may stand for 2 units, so an odd
    // position shows one pixel less (the bar keeps the rest as its remainder).
    int asked() { return grid.m_scroll.position() + grid.m_scroll.m_nRemainder; }
    // Selects tile `index` the way a press would leave it.
    void select(int index)
    {
        // Sets the pointer and the tile state directly, with no repaint or scroll, so key tests
        // start from a known selection.
        grid.m_pSelected = tile(index);
        tile(index)->m_nState = 2;
    }
    // The client point of the middle of tile `index`'s picture at the current position.
    POINT middle(int index)
    {
        // The tile rect is in content coordinates; 100 right and 130 down is inside its picture,
        // and subtracting the position gives a client point, e.g. tile 6 at (241, 438) with
        // position 100 gives (341, 468).
        const Gdiplus::Rect r = *tile(index)->GetRect();
        return POINT { r.X + 100, r.Y + 130 - pos() };
    }

    // owner comes before grid so its m_hWnd exists when the grid receives its address.
    PageOwner owner;
    CLessonCatelog grid { &owner.m_hWnd };
};

std::string catalogue(const std::string& lessons)
{
    // Wraps lesson elements in a three-byte prefix, an XML declaration and the LessonSet root, the
    // form the catalogue tests feed to LoadFromXml.
    return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<LessonSet>" + lessons
        + "</LessonSet>";
}

// Emits count Lesson elements with index i and title Li, leaving out index skip; the default -1
// leaves out none.
std::string lessons(int count, int skip = -1)
{
    std::ostringstream out;
    for (int i = 0; i < count; ++i) {
        if (i == skip)
            continue;
        out << "<Lesson index=\"" << i << "\" title=\"L" << i << "\"/>";
    }
    return out.str();
}

} // namespace

TEST(LessonCatelog, LaysTheShippedLessonsOutInFiveCentredColumns)
{
    Grid g;
    ASSERT_EQ(g.grid.m_mapLessons.size(), 16u);
    EXPECT_EQ(g.grid.m_nKind, 3u);
    // Columns step by 222 (width 204 plus 18) from 19, rows by 314 (height 296 plus 18) from 124;
    // tile i is at column i % 5 and row i / 5, so tile 15 lands at (19, 1066).
    const int lefts[] = { 19, 241, 463, 685, 907 };
    const int tops[] = { 124, 438, 752, 1066 };
    for (int i = 0; i < 16; ++i) {
        const Gdiplus::Rect r = *g.tile(i)->GetRect();
        EXPECT_EQ(r.X, lefts[i % 5]) << i;
        EXPECT_EQ(r.Y, tops[i / 5]) << i;
        EXPECT_EQ(r.Width, 204);
        EXPECT_EQ(r.Height, 296);
        EXPECT_EQ(g.tile(i)->m_nIndex, i);
    }
    const Gdiplus::Rect bar = *g.grid.m_scroll.GetRect();
    EXPECT_EQ(bar.X, 1124);
    EXPECT_EQ(bar.Y, 87);
    EXPECT_EQ(bar.Width, 10);
    EXPECT_EQ(bar.Height, 639);
    EXPECT_EQ(g.grid.m_scroll.m_nMin, 0);
    // The bar's range 0..644 bounds every scroll below; the wheel, the bar press and the last-tile
    // key all stop at 644.
    EXPECT_EQ(g.grid.m_scroll.m_nMax, 644);
    EXPECT_EQ(g.pos(), 0);
    EXPECT_EQ(g.tile(0)->m_strTitle, CString(L"第一课：什么是围棋"));
}

TEST(LessonCatelog, BeforeItsFirstRectItStacksTheTilesInOneColumn)
{
    // Without a rect the tiles sit at x 0 in one column, y = 38 + 314 * i, so tile 15 is at 4748
    // until the first SetRect lays them out in five columns.
    Grid g(false);
    for (int i : { 0, 1, 15 }) {
        const Gdiplus::Rect r = *g.tile(i)->GetRect();
        EXPECT_EQ(r.X, 0);
        EXPECT_EQ(r.Y, 38 + 314 * i);
    }
    g.grid.SetRect(Gdiplus::Rect(kPageX, kPageY, kPageW, kPageH));
    EXPECT_EQ(g.tile(15)->GetRect()->X, 19);
    EXPECT_EQ(g.tile(15)->GetRect()->Y, 1066);
}

TEST(LessonCatelog, WheelScrollsBy296DownAnd252UpWithinTheRange)
{
    Grid g;
    struct Step {
        int delta;
        int pos;
    };
    // Down notches add 296 and up notches take 252, each clamped to 0..644: 296, 592, then 888
    // clamped to 644; up to 392, 140, then -112 clamped to 0.
    const Step steps[]
        = { { -120, 296 }, { -120, 592 }, { -120, 644 }, { 120, 392 }, { 120, 140 }, { 120, 0 } };
    for (const Step& s : steps) {
        wheel(g.owner, 600, 20, s.delta); // anywhere in the window
        EXPECT_EQ(g.pos(), s.pos) << s.delta;
    }
    // Counting paints shows that a wheel step which cannot move the position triggers no repaint.
    const int paints = g.owner.paints;
    wheel(g.owner, 600, 400, 120);
    EXPECT_EQ(g.pos(), 0);
    EXPECT_EQ(g.owner.paints, paints) << "a notch up at the top repaints nothing";
}

TEST(LessonCatelog, ScrollBarPressScrollsAndMousePointsMoveIntoTheContentPlane)
{
    Grid g;
    // A press at the bottom of the bar puts the thumb at the end: the owner's answer sets 644.
    mouse_down(g.owner, 1128, 87 + 638);
    // The press captures the scroll bar, so later moves and the release reach it wherever the
    // mouse is; the release clears the capture.
    EXPECT_EQ(g_pCapturedItem, &g.grid.m_scroll);
    mouse_up(g.owner, 1128, 87 + 638);
    EXPECT_EQ(g_pCapturedItem, nullptr);
    ASSERT_FALSE(g.owner.scroll_posts.empty());
    EXPECT_EQ(g.owner.scroll_posts.back(), 644);
    EXPECT_EQ(g.pos(), 644);
    // After the release the mouse is still over the bar, so the bar stays the hover item.
    EXPECT_EQ(g.grid.m_pHoverItem, &g.grid.m_scroll);

    // Client (24, 427) is content (24, 1071): tile 15, the first of the last row.
    mouse_move(g.owner, 24, 427);
    // Content y 1071 lies in tile 15's rows 1066..1361, and x 24 inside its columns 19..222.
    EXPECT_EQ(g.grid.m_pHoverItem, g.tile(15));
    EXPECT_EQ(g.tile(15)->m_nState, 1);
    click(g.owner, 24, 427);
    EXPECT_EQ(g.grid.m_pSelected, g.tile(15));

    g.grid.ScrollTo(0);
    mouse_move(g.owner, 24, 427); // content 427: tile 5's row starts at 438
    // Row one ends at 124 + 296 = 420, so content 427 is in the gap between rows and hovers
    // nothing until y 440 reaches tile 5.
    EXPECT_EQ(g.grid.m_pHoverItem, nullptr);
    mouse_move(g.owner, 24, 440);
    EXPECT_EQ(g.grid.m_pHoverItem, g.tile(5));
}

TEST(LessonCatelog, DraggingTheThumbFollowsTheMouseOutsideThePage)
{
    Grid g;
    // Pressing at half the thumb length hits the thumb itself, which starts a drag and leaves the
    // position at 0.
    const int thumb = g.grid.m_scroll.m_nThumbLen;
    mouse_down(g.owner, 1128, 87 + thumb / 2);
    EXPECT_EQ(g.pos(), 0);
    mouse_move(g.owner, 300, 87 + thumb / 2 + 100); // far left of the bar, the bar keeps it
    EXPECT_GT(g.pos(), 0);
    const int dragged = g.pos();
    // The release ends the capture, so the move after it no longer reaches the bar.
    mouse_up(g.owner, 300, 600);
    mouse_move(g.owner, 300, 87 + thumb / 2 + 150);
    EXPECT_EQ(g.pos(), dragged) << "the release ended the drag";
}

TEST(LessonCatelog, HoverFollowsTheMouseAndPressesMoveTheSelection)
{
    Grid g;
    const POINT t0 = g.middle(0);
    const POINT t1 = g.middle(1);
    mouse_move(g.owner, t0.x, t0.y);
    EXPECT_EQ(g.grid.m_pHoverItem, g.tile(0));
    EXPECT_EQ(g.tile(0)->m_nState, 1);
    mouse_move(g.owner, t1.x, t1.y);
    EXPECT_EQ(g.tile(0)->m_nState, 0);
    EXPECT_EQ(g.tile(1)->m_nState, 1);

    // click is a press and a release; the press selects tile 1 (state 2), and a later press on
    // tile 0 moves the selection and sets tile 1 back to 0.
    click(g.owner, t1.x, t1.y);
    EXPECT_EQ(g.grid.m_pSelected, g.tile(1));
    EXPECT_EQ(g.tile(1)->m_nState, 2);
    click(g.owner, t0.x, t0.y);
    EXPECT_EQ(g.grid.m_pSelected, g.tile(0));
    EXPECT_EQ(g.tile(0)->m_nState, 2);
    EXPECT_EQ(g.tile(1)->m_nState, 0);

    // Empty space inside the grid (the left margin): selection stays, hover ends.
    const POINT t2 = g.middle(2);
    mouse_move(g.owner, t2.x, t2.y);
    EXPECT_EQ(g.tile(2)->m_nState, 1);
    // x 10 is left of the first column at 19, so the press hits no tile.
    click(g.owner, 10, 300);
    EXPECT_EQ(g.grid.m_pSelected, g.tile(0));
    EXPECT_EQ(g.grid.m_pHoverItem, nullptr);
    EXPECT_EQ(g.tile(2)->m_nState, 0);
    EXPECT_EQ(g.tile(0)->m_nState, 2);
    EXPECT_TRUE(g.owner.requests.empty());
}

TEST(LessonCatelog, MovesOverATileRepaintItsFramedArea)
{
    Grid g;
    // At position 100, tile 6 at content (241, 438) is drawn at client y 338; the area is 6 larger
    // before and 12 after: 235..457 across, 332..646 down.
    g.grid.ScrollTo(100);
    run_until_idle();
    g.owner.validate();
    const POINT t6 = g.middle(6);
    // Called directly with a client point; the grid itself adds the position to find tile 6.
    EXPECT_TRUE(g.grid.OnMouseEvent(ITEM_MOUSEMOVE, 0, &t6, 0));
    auto rc = g.owner.update_rect();
    ASSERT_TRUE(rc.has_value());
    EXPECT_EQ(rc->left, 241 - 6);
    EXPECT_EQ(rc->top, 438 - 100 - 6);
    EXPECT_EQ(rc->right, 241 + 216);
    EXPECT_EQ(rc->bottom, 438 - 100 + 308);
}

TEST(LessonCatelog, DoubleClickOnATileSelectsItAndPlaysItsLesson)
{
    Grid g;
    const POINT t6 = g.middle(6);
    double_click(g.owner, t6.x, t6.y);
    EXPECT_EQ(g.grid.m_pSelected, g.tile(6));
    ASSERT_EQ(g.owner.requests.size(), 1u);
    const PlayRequest& r = g.owner.requests[0];
    EXPECT_EQ(r.message, WM_PLAY_LESSON);
    EXPECT_EQ(r.lesson, 6);
    EXPECT_EQ(r.title, std::wstring(g.tile(6)->m_strTitle.GetString()));
    EXPECT_FALSE(r.title.empty());
    // A whole-lesson request carries no path and 0 for both frames, unlike a knowledge-point
    // request, which carries its frame range.
    EXPECT_EQ(r.path, L"");
    EXPECT_EQ(r.start, 0);
    EXPECT_EQ(r.end, 0);
}

TEST(LessonCatelog, FirstArrowSelectsTileZeroAndBringsItIntoView)
{
    // Whatever its direction, an arrow key with nothing selected selects tile 0; from position 0
    // nothing scrolls, from 644 the grid asks for 33, shown as 32.
    for (UINT vk : { VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN }) {
        for (int start : { 0, 644 }) {
            SCOPED_TRACE(testing::Message() << "key " << vk << " from " << start);
            Grid g;
            g.grid.ScrollTo(start);
            key(vk);
            EXPECT_EQ(g.grid.m_pSelected, g.tile(0));
            EXPECT_EQ(g.tile(0)->m_nState, 2);
            EXPECT_EQ(g.asked(), start == 0 ? 0 : 33);
            EXPECT_EQ(g.pos(), start == 0 ? 0 : 32);
        }
    }
}

TEST(LessonCatelog, EnterPlaysTheSelectionOnlyWhenThereIsOne)
{
    Grid g;
    key(VK_RETURN);
    EXPECT_TRUE(g.owner.requests.empty());
    EXPECT_EQ(g.grid.m_pSelected, nullptr);
    key(VK_DOWN); // selects tile 0
    // Down moves one row of five (0 to 5) and right one tile (5 to 6), so Enter plays lesson 6.
    key(VK_DOWN);
    key(VK_RIGHT);
    key(VK_RETURN);
    ASSERT_EQ(g.owner.requests.size(), 1u);
    EXPECT_EQ(g.owner.requests[0].lesson, 6);
    EXPECT_EQ(g.tile(6)->m_nState, 2) << "Enter leaves the selection as it is";
}

TEST(LessonCatelog, ArrowKeysMoveTheSelectionWithinTheFixedBounds)
{
    struct Case {
        int from;
        UINT key;
        int to; // -1: nothing changes
    };
    // Down adds 5 only while the result is at most 15 (10 to 15, but 11 and 15 stay), up takes 5
    // only while it stays at least 0 (7 to 2, but 4 stays), and left and right step by one across
    // rows (5 to 4, 4 to 5).
    const Case cases[] = {
        { 10, VK_DOWN, 15 },
        { 11, VK_DOWN, -1 },
        { 15, VK_DOWN, -1 },
        { 0, VK_UP, -1 },
        { 4, VK_UP, -1 },
        { 7, VK_UP, 2 },
        { 0, VK_LEFT, -1 },
        { 5, VK_LEFT, 4 },
        { 15, VK_RIGHT, -1 },
        { 4, VK_RIGHT, 5 },
        { 3, VK_DOWN, 8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
        Grid g;
        g.select(c.from);
        // A known position and paint count let the no-change cases prove the key neither scrolled
        // nor repainted.
        g.grid.ScrollTo(100);
        run_until_idle();
        const int paints = g.owner.paints;
        key(c.key);
        if (c.to < 0) {
            EXPECT_EQ(g.grid.m_pSelected, g.tile(c.from));
            EXPECT_EQ(g.tile(c.from)->m_nState, 2);
            EXPECT_EQ(g.pos(), 100);
            EXPECT_EQ(g.owner.paints, paints) << "nothing repainted";
        } else {
            EXPECT_EQ(g.grid.m_pSelected, g.tile(c.to));
            EXPECT_EQ(g.tile(c.to)->m_nState, 2);
            EXPECT_EQ(g.tile(c.from)->m_nState, 0);
        }
    }
}

TEST(LessonCatelog, SelectingTheLastTileByKeyScrollsToTheEnd)
{
    Grid g;
    g.select(10);
    // Bringing tile 15's row (content 1066) into view asks for a position past the bar's maximum.
    key(VK_DOWN);
    EXPECT_EQ(g.grid.m_pSelected, g.tile(15));
    EXPECT_EQ(g.pos(), 644) << "asks for 655, clamped";
    key(VK_UP);
    EXPECT_EQ(g.pos(), 644) << "tile 10 (752..1048) is in view at 644";
    key(VK_UP);
    key(VK_UP);
    EXPECT_EQ(g.grid.m_pSelected, g.tile(0));
    // Reaching tile 0 by key asks for 33 here too, as in the first-arrow test from 644.
    EXPECT_EQ(g.asked(), 33);
}

TEST(LessonCatelog, DisabledGridIsDrawnButDeclinesMouseWheelAndKeys)
{
    Grid g;
    const POINT t1 = g.middle(1);
    // Disabling repaints the grid as usual, but every input below must be refused: no selection,
    // hover, request or scroll.
    g.grid.SetEnabled(FALSE);
    run_until_idle();
    EXPECT_EQ(g.owner.pixel(12, 300), kWhite);
    EXPECT_EQ(g.owner.pixel(5, 300), kBorder);
    double_click(g.owner, t1.x, t1.y);
    mouse_move(g.owner, t1.x, t1.y);
    wheel(g.owner, 600, 400, -120);
    EXPECT_FALSE(g.grid.OnKey(VK_DOWN));
    key(VK_DOWN);
    EXPECT_TRUE(g.owner.requests.empty());
    EXPECT_EQ(g.grid.m_pSelected, nullptr);
    EXPECT_EQ(g.grid.m_pHoverItem, nullptr);
    EXPECT_EQ(g.tile(1)->m_nState, 0);
    EXPECT_EQ(g.pos(), 0);

    // Hidden yet enabled, the grid still refuses keys.
    g.grid.SetVisible(FALSE);
    g.grid.SetEnabled(TRUE);
    EXPECT_FALSE(g.grid.OnKey(VK_DOWN));
}

TEST(LessonCatelog, DrawsWhiteContentTheBorderOpenUnderTheTabAndTheScrollBar)
{
    Grid g;
    // Border: left, bottom and right edges, top from x + 156 to the right corner.
    EXPECT_EQ(g.owner.pixel(5, 400), kBorder);
    EXPECT_EQ(g.owner.pixel(600, 727), kBorder);
    EXPECT_EQ(g.owner.pixel(1135, 400), kBorder);
    EXPECT_EQ(g.owner.pixel(600, 86), kBorder);
    EXPECT_EQ(g.owner.pixel(162, 86), kBorder);
    EXPECT_EQ(g.owner.pixel(100, 86), kWhite) << "open under the lessons tab";
    EXPECT_EQ(g.owner.pixel(12, 300), kWhite) << "left margin";
    EXPECT_EQ(g.owner.pixel(1129, 90), kThumb) << "the thumb at the top of the bar";
    const std::uint32_t track = g.owner.pixel(1128, 720);
    EXPECT_NE(track, kWhite) << "the track: quarter-opaque green over the white content";
    EXPECT_NE(track, kThumb);
    // x 4 is one left of the border column 5, outside the grid.
    EXPECT_EQ(g.owner.pixel(4, 400), PageOwner::kBackground);
    // A shipped thumbnail: neither white background nor the black missing-picture box.
    const std::uint32_t thumb = g.owner.pixel(19 + 100, 124 + 100);
    EXPECT_NE(thumb, kWhite);
    EXPECT_NE(thumb, kBlack);
}

TEST(LessonCatelog, DrawsThumbnailsBlackBoxesAndFramesMovedUpByTheScrollPosition)
{
    // Ten lessons in two rows: content height 701, range 0..60. Lesson 5 has no thumbnail.
    add_catalogue(catalogue(lessons(10)));
    // Each lesson i gets a solid thumbnail as PNG 6000 + i so a pixel tells which tile was drawn;
    // the 0 entry for lesson 5 is never used.
    const std::uint32_t colours[] = { 0xFFE00000, 0xFF00A000, 0xFF0000E0, 0xFFE0E000, 0xFF00E0E0, 0,
        0xFF808000, 0xFF800080, 0xFF008080, 0xFF404080 };
    for (int i = 0; i < 10; ++i)
        if (i != 5)
            add_resource(L"PNG", 6000 + i, solid_png(308, 414, colours[i]));
    // Hiding 6005 makes sure lesson 5 has no thumbnail to load, so its tile draws the black box.
    hide_resource(L"PNG", 6005);
    Grid g;
    EXPECT_EQ(g.grid.m_scroll.m_nMax, 60);
    EXPECT_EQ(g.owner.pixel(19 + 100, 124 + 100), colours[0]);
    EXPECT_EQ(g.owner.pixel(241 + 100, 124 + 100), colours[1]);
    EXPECT_EQ(g.owner.pixel(19 + 100, 438 + 100), kBlack);
    EXPECT_EQ(g.owner.pixel(241 + 100, 438 + 100), colours[6]);

    g.grid.ScrollTo(60);
    run_until_idle();
    EXPECT_EQ(g.pos(), 60);
    // At position 60 everything is drawn 60 higher: tile 5's picture point moves from client y 538
    // to 478.
    EXPECT_EQ(g.owner.pixel(19 + 100, 438 + 100 - 60), kBlack);
    EXPECT_EQ(g.owner.pixel(241 + 100, 438 + 100 - 60), colours[6]);
    EXPECT_EQ(g.owner.pixel(241 + 100, 124 + 100 - 60), colours[1]);
    // The content stays inside the grid: the band above it is the owner's.
    EXPECT_EQ(g.owner.pixel(241 + 100, 80), PageOwner::kBackground);

    // Hover on tile 6 at position 60 shows its frame around the scrolled picture.
    mouse_move(g.owner, 241 + 100, 438 + 100 - 60);
    EXPECT_EQ(g.tile(6)->m_nState, 1);
    // x 239 is 2 left of tile 6's picture, where only its hover frame draws; after the mouse moves
    // to the margin it is white again.
    EXPECT_NE(g.owner.pixel(241 - 2, 438 + 100 - 60), kWhite);
    mouse_move(g.owner, 10, 300);
    EXPECT_EQ(g.owner.pixel(241 - 2, 438 + 100 - 60), kWhite);
}

TEST(LessonCatelog, SkipsLessonsWithoutIndexOrTitleAndKeepsTheLastOfADuplicateIndex)
{
    // Elements without an index or a title are dropped whatever the element name, the comment is
    // ignored, and the later of two index-1 entries replaces the earlier.
    add_catalogue(catalogue("<Lesson index=\"0\" title=\"A\"/>"
                            "<Lesson title=\"no index\"/>"
                            "<Lesson index=\"1\"/>"
                            "<!-- a comment -->"
                            "<Lesson index=\"1\" title=\"B\"/>"
                            "<Lesson index=\"1\" title=\"B2\"/>"
                            "<AnyName index=\"2\" title=\"C\"/>"));
    Grid g;
    ASSERT_EQ(g.grid.m_mapLessons.size(), 3u);
    EXPECT_EQ(g.tile(0)->m_strTitle, CString(L"A"));
    EXPECT_EQ(g.tile(1)->m_strTitle, CString(L"B2"));
    EXPECT_EQ(g.tile(2)->m_strTitle, CString(L"C"));
    // With three tiles, tile 2 is in the third column: 19 + 2 * 222 = 463.
    EXPECT_EQ(g.tile(2)->GetRect()->X, 19 + 2 * 222);
    double_click(g.owner, g.middle(1).x, g.middle(1).y);
    ASSERT_EQ(g.owner.requests.size(), 1u);
    EXPECT_EQ(g.owner.requests[0].title, L"B2");
}

TEST(LessonCatelog, AnIndexGapLeavesTheTileAfterItUnplaced)
{
    // Indexes 0..14 plus 16: tiles 0..14 are placed, but 16 keeps a zero width.
    add_catalogue(catalogue(lessons(15) + "<Lesson index=\"16\" title=\"L16\"/>"));
    Grid g;
    ASSERT_EQ(g.grid.m_mapLessons.size(), 16u);
    EXPECT_EQ(g.tile(14)->GetRect()->X, 907);
    EXPECT_EQ(g.tile(14)->GetRect()->Y, 752);
    EXPECT_EQ(g.tile(16)->GetRect()->Width, 0) << "index 16 is never visited";
    // Down selects tile 0 first; then 14 is selected directly and tile 0's state cleared, so only
    // the right arrow moves the selection.
    key(VK_DOWN);
    g.select(14);
    g.tile(0)->m_nState = 0;
    key(VK_RIGHT);
    EXPECT_EQ(g.grid.m_pSelected, g.tile(16)) << "the tile after 14 in index order";
}

TEST(LessonCatelog, AnEmptyCatalogueGivesAnEmptyGridThatStillDraws)
{
    // An empty string, text that is not XML and a catalogue with no lessons each load zero tiles
    // and a range of 0.
    const std::string empties[] = { "", "not xml at all", catalogue("") };
    for (const std::string& xml : empties) {
        SCOPED_TRACE(xml);
        add_catalogue(xml);
        Grid g;
        EXPECT_TRUE(g.grid.m_mapLessons.empty());
        EXPECT_EQ(g.grid.m_scroll.m_nMax, 0);
        EXPECT_EQ(g.owner.pixel(500, 400), kWhite);
        EXPECT_EQ(g.owner.pixel(5, 400), kBorder);
        // Every kind of input is tried on the empty grid and must change nothing.
        key(VK_DOWN);
        key(VK_RETURN);
        double_click(g.owner, 100, 200);
        wheel(g.owner, 100, 200, -120);
        EXPECT_EQ(g.grid.m_pSelected, nullptr);
        EXPECT_EQ(g.pos(), 0);
        EXPECT_TRUE(g.owner.requests.empty());
    }
    hide_resource(L"XML", 5000);
    Grid missing;
    EXPECT_TRUE(missing.grid.m_mapLessons.empty());
}

TEST(LessonCatelog, EveryRowOfALongCatalogueCanBeScrolledIntoView)
{
    add_catalogue(catalogue(lessons(27)));
    Grid g;
    const Gdiplus::Rect last = *g.tile(26)->GetRect();
    // 27 lessons make six rows, so the last tile's top is 124 + 5 * 314 = 1694.
    EXPECT_EQ(last.Y, 124 + 5 * 314);
    g.grid.ScrollTo(100000);
    const int bottom_on_screen = last.Y + last.Height - g.pos();
    EXPECT_LE(bottom_on_screen, kPageY + kPageH);
    // At the largest position the last tile's bottom sits 9 pixels above the page's bottom, so
    // every row can be brought into view.
    EXPECT_EQ(kPageY + kPageH - bottom_on_screen, 9);
}

TEST(LessonCatelog, LoadingAgainRebuildsTheTilesAndForgetsTheOldSelection)
{
    Grid g;
    key(VK_DOWN);
    ASSERT_NE(g.grid.m_pSelected, nullptr);
    // Reloading rebuilds all 16 tiles and leaves nothing selected.
    g.grid.LoadFromXml();
    EXPECT_EQ(g.grid.m_mapLessons.size(), 16u);
    EXPECT_EQ(g.grid.m_pSelected, nullptr);
    // The rect is set again after the reload, as the fixture does after the first load, before the
    // next arrow key.
    g.grid.SetRect(Gdiplus::Rect(kPageX, kPageY, kPageW, kPageH));
    key(VK_DOWN);
    EXPECT_EQ(g.grid.m_pSelected, g.tile(0));
}

TEST(LessonCatelog, AContentPlaneTooLargeToDrawLeavesTheAreaToTheOwner)
{
    // 300 lessons in 60 rows: a content plane taller than a drawing surface may be.
    add_catalogue(catalogue(lessons(300)));
    Grid g;
    ASSERT_EQ(g.grid.m_mapLessons.size(), 300u);
    // The content is not drawn, so the owner background shows inside the border; the border still
    // draws and keys still move the selection, 0 then 5.
    EXPECT_EQ(g.owner.pixel(12, 300), PageOwner::kBackground);
    EXPECT_EQ(g.owner.pixel(5, 300), kBorder);
    key(VK_DOWN);
    key(VK_DOWN);
    EXPECT_EQ(g.grid.m_pSelected, g.tile(5));
}
