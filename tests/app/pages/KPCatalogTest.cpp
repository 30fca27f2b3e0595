// The knowledge-points page with the shipped catalogue and small catalogues made here: layout,
// the scroll bar and wheel, hover and selection, arrow keys and their fixed bounds, play
// requests, and what the page draws.
#include "app/KPCatalog.h"

#include "PageFixture.h"
#include "content/Messages.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace pages_test;

namespace {

// Pixels read back from the owner, as 0xAARRGGBB with full alpha.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kBorder = 0xFF00C261;
// As the tests below show, a box frame is green in frame state 0, orange while hovered (state 1),
// and red when selected (state 2).
constexpr std::uint32_t kGreen = 0xFF288338;
constexpr std::uint32_t kOrange = 0xFFFBB611;
constexpr std::uint32_t kRed = 0xFFFB113D;

// The page as the main window holds it: id 1003, hidden while it loads, given the page
// rectangle, then shown.
struct Page {
    // Mirrors the main window's order: the id is set and the page hidden before loading, then
    // placed and shown. The page is added to the owner last.
    explicit Page(bool place = true)
    {
        page.m_nID = 1003;
        page.SetVisible(FALSE);
        page.LoadFromXml();
        if (place)
            page.SetRect(Gdiplus::Rect(kPageX, kPageY, kPageW, kPageH));
        page.SetVisible(TRUE);
        owner.add(&page);
    }

    // at() throws for a missing key, so naming a key the catalogue lacks fails the test instead of
    // yielding null.
    CKownledgePoint* box(std::uint32_t key) { return page.m_mapPoints.at(key); }
    // The content offset: the position the thumb's pixel stands for.
    int pos() { return page.m_scroll.position(); }
    // The position last asked of the bar: where a thumb pixel stands for 2 units, an odd
    // position shows one pixel less (the bar keeps the rest as its remainder).
    int asked() { return page.m_scroll.position() + page.m_scroll.m_nRemainder; }
    // Sets the selection directly, with frame state 2, without any input or repaint.
    void select(std::uint32_t key)
    {
        page.m_pSelected = box(key);
        box(key)->m_nFrameState = 2;
    }
    POINT middle(std::uint32_t key)
    {
        const Gdiplus::Rect r = *box(key)->GetRect();
        // Offsets 20 px into the box and subtracts the scroll position to turn content y into
        // client y. For example, box 60 at content y 846 with position 177 gives y 689.
        return POINT { r.X + 20, r.Y + 20 - pos() };
    }

    PageOwner owner;
    // owner is declared before page, so it is constructed first and destroyed after the page that
    // holds its handle's address.
    CKPCatalog page { &owner.m_hWnd };
};

std::string catalogue(const std::string& lessons)
{
    // The catalogue starts with the UTF-8 byte-order mark and an XML declaration, and the lessons
    // are wrapped in one LessonSet root.
    return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<LessonSet>" + lessons
        + "</LessonSet>";
}

std::string point(const std::string& title, int start, int end)
{
    std::ostringstream out;
    // The title is written without escaping, so a title must not contain quotes, < or &.
    out << "<KownledgePoint title=\"" << title << "\" startFrame=\"" << start << "\" endFrame=\""
        << end << "\"/>";
    return out.str();
}

} // namespace

TEST(KPCatalog, LaysTheShippedPointsOutSixToARow)
{
    Page p;
    ASSERT_EQ(p.page.m_mapPoints.size(), 64u);
    EXPECT_EQ(p.page.m_nKind, 0u);
    const int lefts[] = { 33, 214, 395, 576, 757, 938 };
    // Columns are 181 apart (153 wide plus a 28 gap) and rows are 73 apart. Key 63 is row 63 / 6 =
    // 10, so 116 + 730 = 846.
    for (std::uint32_t k = 0; k < 64; ++k) {
        const Gdiplus::Rect r = *p.box(k)->GetRect();
        EXPECT_EQ(r.X, lefts[k % 6]) << k;
        EXPECT_EQ(r.Y, 116 + 73 * static_cast<int>(k / 6)) << k;
        EXPECT_EQ(r.Width, 153);
        EXPECT_EQ(r.Height, 43);
    }
    EXPECT_EQ(p.box(63)->GetRect()->Y, 846);
    const Gdiplus::Rect bar = *p.page.m_scroll.GetRect();
    EXPECT_EQ(bar.X, 1124);
    EXPECT_EQ(bar.Y, 87);
    EXPECT_EQ(bar.Width, 10);
    EXPECT_EQ(bar.Height, 639);
    EXPECT_EQ(p.page.m_scroll.m_nMax, 177);

    // Lesson 0's three points are keys 0 to 2, lesson 1's first is key 3.
    EXPECT_EQ(p.box(0)->m_nLessonIndex, 0);
    EXPECT_EQ(p.box(2)->m_nLessonIndex, 0);
    EXPECT_EQ(p.box(3)->m_nLessonIndex, 1);
    EXPECT_EQ(p.box(63)->m_nLessonIndex, 15);
    EXPECT_EQ(p.box(0)->m_dwStyle, 0x102u);
    EXPECT_EQ(p.box(0)->m_crText, 0xFFFFFFFFu);
    EXPECT_EQ(p.box(0)->m_crHover, 0xFFFFFFFFu);
    EXPECT_EQ(p.box(0)->m_fFontSize, 12.0f);
    EXPECT_EQ(p.box(0)->m_nAlign, 1);
}

TEST(KPCatalog, LoadsOnlyOnce)
{
    Page p;
    CKownledgePoint* first = p.box(0);
    // A second load still reports success but keeps the same 64 box objects, with no duplicates.
    EXPECT_TRUE(p.page.LoadFromXml());
    EXPECT_EQ(p.page.m_mapPoints.size(), 64u);
    EXPECT_EQ(p.box(0), first);
}

TEST(KPCatalog, WheelScrollsOneRowPitchEitherWay)
{
    Page p;
    // The bar's first 38 thumb pixels stand for 2 units each: 73 shows as 72, and the next
    // notch starts from what shows.
    struct Step {
        int delta;
        int asked;
        int pos;
    };
    // From 0, a notch down asks 73 and shows 72 (remainder 1). The next notch goes from 72 to 145,
    // then 145 + 73 = 218 is clamped to 177. Going up: 177 - 73 = 104, then 31, which shows as 30,
    // then 30 - 73 is clamped to 0.
    const Step steps[] = { { -120, 73, 72 }, { -120, 145, 145 }, { -120, 177, 177 },
        { 120, 104, 104 }, { 120, 31, 30 }, { 120, 0, 0 } };
    for (const Step& s : steps) {
        wheel(p.owner, 600, 20, s.delta);
        EXPECT_EQ(p.asked(), s.asked) << s.delta;
        EXPECT_EQ(p.pos(), s.pos) << s.delta;
    }
    const int paints = p.owner.paints;
    wheel(p.owner, 600, 400, 120);
    EXPECT_EQ(p.owner.paints, paints) << "a notch up at the top repaints nothing";
    const POINT anywhere { 0, 0 };
    EXPECT_TRUE(p.page.OnMouseEvent(ITEM_MOUSEWHEEL, 0, &anywhere, 0));
    EXPECT_EQ(p.asked(), 73) << "a delta of 0 counts as a notch down";
    // 0x10078 keeps only its low 16 bits, 0x0078 = 120, which is one notch up: 73 - 73 = 0.
    EXPECT_TRUE(p.page.OnMouseEvent(ITEM_MOUSEWHEEL, 0, &anywhere, 0x10078));
    EXPECT_EQ(p.pos(), 0) << "only the low 16 bits count";
}

TEST(KPCatalog, ScrollBarPressScrollsAndMousePointsMoveIntoTheContentPlane)
{
    Page p;
    // 87 + 638 is the last pixel row of the 639-high bar, so the press jumps to the maximum of
    // 177. Releasing the button frees the capture.
    mouse_down(p.owner, 1128, 87 + 638);
    mouse_up(p.owner, 1128, 87 + 638);
    EXPECT_EQ(p.pos(), 177);
    EXPECT_EQ(g_pCapturedItem, nullptr);
    // Box 60 (content 33, 846) shows at client y 846 - 177 = 669.
    mouse_move(p.owner, 40, 675);
    EXPECT_EQ(p.page.m_pHoverItem, p.box(60));
    EXPECT_EQ(p.box(60)->m_nFrameState, 1);
    // The double click both selects box 60 and posts one play request carrying its lesson, frames
    // and title.
    double_click(p.owner, 40, 675);
    EXPECT_EQ(p.page.m_pSelected, p.box(60));
    ASSERT_EQ(p.owner.requests.size(), 1u);
    EXPECT_EQ(p.owner.requests[0].message, WM_PLAY_KNOWLEDGE_POINT);
    EXPECT_EQ(p.owner.requests[0].lesson, 15);
    EXPECT_EQ(p.owner.requests[0].start, p.box(60)->m_nStartFrame);
    EXPECT_EQ(p.owner.requests[0].end, p.box(60)->m_nEndFrame);
    EXPECT_EQ(p.owner.requests[0].title, std::wstring(p.box(60)->m_strText.GetString()));
}

TEST(KPCatalog, HoverFollowsTheMouseAndPressesMoveTheSelection)
{
    Page p;
    const POINT b0 = p.middle(0);
    const POINT b1 = p.middle(1);
    mouse_move(p.owner, b0.x, b0.y);
    EXPECT_EQ(p.page.m_pHoverItem, p.box(0));
    mouse_move(p.owner, b1.x, b1.y);
    EXPECT_EQ(p.box(0)->m_nFrameState, 0);
    EXPECT_EQ(p.box(1)->m_nFrameState, 1);
    // x 214 is box 1's left edge, where its frame is drawn.
    EXPECT_EQ(p.owner.pixel(214, 116 + 20), kOrange);

    click(p.owner, b1.x, b1.y);
    EXPECT_EQ(p.page.m_pSelected, p.box(1));
    EXPECT_EQ(p.owner.pixel(214, 116 + 20), kRed);
    click(p.owner, b0.x, b0.y);
    EXPECT_EQ(p.page.m_pSelected, p.box(0));
    EXPECT_EQ(p.box(1)->m_nFrameState, 0);
    EXPECT_EQ(p.owner.pixel(214, 116 + 20), kGreen);
    EXPECT_EQ(p.owner.pixel(33, 116 + 20), kRed);

    // Empty space between boxes: selection stays, hover ends and the hovered box loses it.
    const POINT b2 = p.middle(2);
    mouse_move(p.owner, b2.x, b2.y);
    EXPECT_EQ(p.box(2)->m_nFrameState, 1);
    // x 20 is left of the first column at 33, so this click hits no box.
    click(p.owner, 20, 300);
    EXPECT_EQ(p.page.m_pSelected, p.box(0));
    EXPECT_EQ(p.page.m_pHoverItem, nullptr);
    EXPECT_EQ(p.box(2)->m_nFrameState, 0);
    EXPECT_EQ(p.owner.pixel(395, 116 + 20), kGreen);
    EXPECT_EQ(p.owner.pixel(33, 116 + 20), kRed) << "a selected box keeps its frame";
    EXPECT_TRUE(p.owner.requests.empty());
    // Each single click made the box post a command with id 0.
    for (WPARAM w : p.owner.commands)
        EXPECT_EQ(w, 0u);
}

TEST(KPCatalog, FirstArrowSelectsBoxZeroAndBringsItIntoView)
{
    struct Case {
        int from;
        int to;
    };
    // Each case is {scroll position before the key, position asked after}. Positions up to 25
    // already show box 0 and are left alone. Any later position is brought back to 25.
    const Case cases[] = { { 0, 0 }, { 25, 25 }, { 26, 25 }, { 177, 25 } };
    for (UINT vk : { VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "key " << vk << " from " << c.from);
            Page p;
            p.page.ScrollTo(c.from);
            key(vk);
            EXPECT_EQ(p.page.m_pSelected, p.box(0));
            EXPECT_EQ(p.box(0)->m_nFrameState, 2);
            EXPECT_EQ(p.asked(), c.to);
        }
    }
}

TEST(KPCatalog, EnterOnTheFirstBoxPlaysTheFirstPointOfTheShippedCatalogue)
{
    Page p;
    // With no selection, Enter does nothing. The first arrow then selects box 0, and Enter plays
    // it.
    key(VK_RETURN);
    EXPECT_TRUE(p.owner.requests.empty()) << "no selection: nothing";
    key(VK_DOWN);
    key(VK_RETURN);
    ASSERT_EQ(p.owner.requests.size(), 1u);
    const PlayRequest& r = p.owner.requests[0];
    EXPECT_EQ(r.message, WM_PLAY_KNOWLEDGE_POINT);
    EXPECT_EQ(r.lesson, 0);
    EXPECT_EQ(r.path, L"");
    EXPECT_EQ(r.title, L"什么是围棋");
    EXPECT_EQ(r.start, 0);
    EXPECT_EQ(r.end, 4260);
}

TEST(KPCatalog, ArrowKeysMoveTheSelectionWithinTheFixedBounds)
{
    struct Case {
        std::uint32_t from;
        UINT key;
        int to; // -1: nothing changes
    };
    // Keys move within 0..63 only. Down from 58 would be 64 and Up from 5 would be -1, so neither
    // moves. Left and Right step across row ends, for example 6 to 5 and 5 to 6.
    const Case cases[] = {
        { 57, VK_DOWN, 63 },
        { 58, VK_DOWN, -1 },
        { 63, VK_DOWN, -1 },
        { 0, VK_UP, -1 },
        { 5, VK_UP, -1 },
        { 6, VK_UP, 0 },
        { 0, VK_LEFT, -1 },
        { 6, VK_LEFT, 5 },
        { 63, VK_RIGHT, -1 },
        { 5, VK_RIGHT, 6 },
        { 10, VK_DOWN, 16 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
        Page p;
        p.select(c.from);
        p.page.ScrollTo(100);
        // Lets the scroll repaint settle so that any paint counted after the key comes from the
        // key.
        run_until_idle();
        const int paints = p.owner.paints;
        key(c.key);
        if (c.to < 0) {
            EXPECT_EQ(p.page.m_pSelected, p.box(c.from));
            EXPECT_EQ(p.box(c.from)->m_nFrameState, 2);
            EXPECT_EQ(p.pos(), 100);
            EXPECT_EQ(p.owner.paints, paints) << "nothing repainted";
        } else {
            const std::uint32_t to = static_cast<std::uint32_t>(c.to);
            EXPECT_EQ(p.page.m_pSelected, p.box(to));
            EXPECT_EQ(p.box(to)->m_nFrameState, 2);
            EXPECT_EQ(p.box(c.from)->m_nFrameState, 0);
        }
    }
}

TEST(KPCatalog, SelectingABoxOfTheLastRowScrollsToTheEnd)
{
    Page p;
    p.select(54);
    key(VK_DOWN);
    EXPECT_EQ(p.page.m_pSelected, p.box(60));
    EXPECT_EQ(p.pos(), 177) << "asks for 182, clamped";
}

TEST(KPCatalog, DisabledPageIsDrawnButDeclinesMouseWheelAndKeys)
{
    Page p;
    const POINT b1 = p.middle(1);
    p.page.SetEnabled(FALSE);
    run_until_idle();
    // A disabled page is still painted with the normal green frames.
    EXPECT_EQ(p.owner.pixel(214 + 2, 116 + 2), kGreen);
    double_click(p.owner, b1.x, b1.y);
    wheel(p.owner, 600, 400, -120);
    // OnKey returns false, declining the key.
    EXPECT_FALSE(p.page.OnKey(VK_DOWN));
    EXPECT_FALSE(p.page.OnKey(VK_RETURN));
    EXPECT_TRUE(p.owner.requests.empty());
    EXPECT_EQ(p.page.m_pSelected, nullptr);
    EXPECT_EQ(p.pos(), 0);
}

TEST(KPCatalog, DrawsTheBorderOpenUnderTheTabBoxesAndTheScrollBar)
{
    Page p;
    EXPECT_EQ(p.owner.pixel(5, 400), kBorder);
    EXPECT_EQ(p.owner.pixel(1135, 400), kBorder);
    EXPECT_EQ(p.owner.pixel(600, 727), kBorder);
    EXPECT_EQ(p.owner.pixel(100, 86), kBorder);
    EXPECT_EQ(p.owner.pixel(162, 86), kBorder);
    EXPECT_EQ(p.owner.pixel(240, 86), kWhite) << "open under the knowledge-points tab";
    EXPECT_EQ(p.owner.pixel(320, 86), kBorder);
    EXPECT_EQ(p.owner.pixel(20, 300), kWhite);
    EXPECT_EQ(p.owner.pixel(33 + 2, 116 + 2), kGreen);
    // The last column starts at 938 and is 153 wide, so it ends at 1091.
    EXPECT_EQ(p.owner.pixel(1091 - 2, 116 + 2), kGreen) << "the last column ends at 1091";
    EXPECT_EQ(p.owner.pixel(1091, 116 + 2), kWhite);
    EXPECT_EQ(p.owner.pixel(1129, 90), 0xFF11E47B) << "the thumb";

    // Scrolled: box 6 (content y 189 to 232) shows moved up by the position.
    p.page.ScrollTo(100);
    run_until_idle();
    ASSERT_EQ(p.pos(), 100);
    EXPECT_EQ(p.owner.pixel(33 + 2, 189 - 100), kGreen);
    EXPECT_EQ(p.owner.pixel(33 + 2, 231 - 100), kGreen);
    EXPECT_EQ(p.owner.pixel(33 + 2, 232 - 100), kWhite) << "between rows";
    EXPECT_EQ(p.owner.pixel(33 + 2, 188 - 100), kWhite) << "between rows";
}

TEST(KPCatalog, SkipsIncompletePointsAndLessonsWithoutIndexWithoutGapsInTheKeys)
{
    // Dropped: a point without endFrame, a point without a title, every point of the lesson
    // without an index, and the comment. The <Other> element with a title and an empty endFrame is
    // kept as key 3.
    add_catalogue(catalogue("<Lesson index=\"0\" title=\"A\">" + point("a0", 0, 10)
        + "<KownledgePoint title=\"no end\" startFrame=\"1\"/>"
          "<KownledgePoint startFrame=\"1\" endFrame=\"2\"/>"
        + point("a1", 10, 20) + "</Lesson>" + "<Lesson title=\"no index\">" + point("x", 0, 1)
        + point("y", 1, 2) + "</Lesson>" + "<Lesson index=\"3\">" + point("c0", 5, 6)
        + "<!-- comment -->" + "<Other title=\"c1\" startFrame=\"7\" endFrame=\"\"/></Lesson>"));
    Page p;
    ASSERT_EQ(p.page.m_mapPoints.size(), 4u);
    EXPECT_EQ(p.box(0)->m_strText, CString(L"a0"));
    EXPECT_EQ(p.box(1)->m_strText, CString(L"a1"));
    EXPECT_EQ(p.box(2)->m_strText, CString(L"c0"));
    EXPECT_EQ(p.box(2)->m_nLessonIndex, 3);
    EXPECT_EQ(p.box(3)->m_nEndFrame, -1) << "an empty number reads as -1";
    // Key 3 lands in the fourth column because keys stay contiguous after the skipped entries.
    EXPECT_EQ(p.box(3)->GetRect()->X, 576);
    // All four boxes fit in one row, so there is nothing to scroll.
    EXPECT_EQ(p.page.m_scroll.m_nMax, 0);

    // The first Right selects box 0, and the next three move it to 3.
    key(VK_RIGHT);
    key(VK_RIGHT);
    key(VK_RIGHT);
    key(VK_RIGHT);
    EXPECT_EQ(p.page.m_pSelected, p.box(3));
    key(VK_RIGHT);
    EXPECT_EQ(p.page.m_pSelected, p.box(3)) << "no box after the last";
    key(VK_UP);
    // Up from 3 would be -3 and Down would be 9, so neither key has a box to reach.
    key(VK_DOWN);
    EXPECT_EQ(p.page.m_pSelected, p.box(3)) << "no box six further on";
}

TEST(KPCatalog, PointsBeyondTheSixtyFourthAreDrawnAndClickableButNotReachedByKeys)
{
    std::string points;
    for (int i = 0; i < 70; ++i)
        points += point("p" + std::to_string(i), i, i + 1);
    add_catalogue(catalogue("<Lesson index=\"0\" title=\"A\">" + points + "</Lesson>"));
    Page p;
    ASSERT_EQ(p.page.m_mapPoints.size(), 70u);
    // Key 69 is in row 69 / 6 = 11.
    EXPECT_EQ(p.box(69)->GetRect()->Y, 116 + 73 * 11);
    p.select(63);
    key(VK_RIGHT);
    EXPECT_EQ(p.page.m_pSelected, p.box(63));
    // 1000 is beyond the maximum and is clamped, which brings the last rows into view.
    p.page.ScrollTo(1000);
    run_until_idle();
    const POINT b66 = p.middle(66);
    // 18 px above the middle point is 2 px below box 66's top edge, where its frame is drawn.
    EXPECT_EQ(p.owner.pixel(b66.x, b66.y - 18), kGreen);
    click(p.owner, b66.x, b66.y);
    EXPECT_EQ(p.page.m_pSelected, p.box(66));
}

TEST(KPCatalog, AnEmptyPageStillDrawsAndIgnoresKeysAndClicks)
{
    // Tries both an empty file and a LessonSet with no lessons.
    for (const std::string& xml : { std::string(), catalogue("") }) {
        add_catalogue(xml);
        Page p;
        EXPECT_TRUE(p.page.m_mapPoints.empty());
        EXPECT_EQ(p.page.m_scroll.m_nMax, 0);
        EXPECT_EQ(p.owner.pixel(500, 400), kWhite);
        EXPECT_EQ(p.owner.pixel(5, 400), kBorder);
        key(VK_DOWN);
        key(VK_RETURN);
        double_click(p.owner, 100, 200);
        EXPECT_EQ(p.page.m_pSelected, nullptr);
        EXPECT_TRUE(p.owner.requests.empty());
    }
    // Before loading: an empty page accepts a rect.
    PageOwner owner;
    CKPCatalog unloaded(&owner.m_hWnd);
    // SetRect works on a page that was never loaded, and the maximum stays 0.
    unloaded.SetRect(Gdiplus::Rect(kPageX, kPageY, kPageW, kPageH));
    EXPECT_EQ(unloaded.m_scroll.m_nMax, 0);
}
