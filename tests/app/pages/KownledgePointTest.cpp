// The knowledge-point box on its own: green fill and white title, the frames of the shipped
// PNG 157, frame-state changes, keys, play requests and the area it repaints.
#include "app/KownledgePoint.h"

#include "PageFixture.h"
#include "content/Messages.h"
#include "platform/kernel/Resource.h"

#include <gtest/gtest.h>

#include <utility>

using namespace pages_test;

namespace {

// Expected colours are compared with what owner.pixel returns, and kGreen is both the box fill
// and, in state 0, the box's outermost pixel, because that state loads no frame picture.
constexpr std::uint32_t kGreen = 0xFF288338;
constexpr std::uint32_t kOrange = 0xFFFBB611; // RGB 251, 182, 17
constexpr std::uint32_t kRed = 0xFFFB113D; // RGB 251, 17, 61

// A box at (x, y, 153, 43) set up as the page sets it up.
struct BoxOnOwner {
    // The box's corner in the owner's client area; every pixel and repaint check below is an
    // offset from it, e.g. the repaint rect's left 27 is x - 6.
    static constexpr int x = 33;
    static constexpr int y = 116;

    // Mirrors the page's setup: lesson 0, the title, and frames 0 to 4260, which the Enter test
    // reads back from the posted request; owner.add comes last, after the rect is set.
    BoxOnOwner()
    {
        box.m_nLessonIndex = 0;
        box.SetText(L"什么是围棋");
        box.m_nStartFrame = 0;
        box.m_nEndFrame = 4260;
        box.SetStyle(0x102);
        box.SetTextColor(0xFFFFFFFF);
        box.SetHoverColor(0xFFFFFFFF);
        box.SetRect(Gdiplus::Rect(x, y, 153, 43));
        owner.add(&box);
    }

    // Invalidates the whole owner client area and pumps messages until idle, so the pixel reads
    // that follow see a paint that used the current m_nFrameState.
    void repaint()
    {
        InvalidateRect(owner.m_hWnd, nullptr, TRUE);
        run_until_idle();
    }

    // owner is declared before box, and members are built in declaration order, so owner.m_hWnd
    // exists when box receives its address.
    PageOwner owner;
    CKownledgePoint box { &owner.m_hWnd };
};

} // namespace

TEST(KownledgePoint, StartsWithoutAPointAndWithTheTextItemsKind)
{
    // A null window handle makes a box with no owner; lesson and both frames start at -1 until the
    // page sets them.
    HWND none = nullptr;
    CKownledgePoint box(&none);
    EXPECT_EQ(box.m_nFrameState, 0);
    EXPECT_EQ(box.m_nLessonIndex, -1);
    EXPECT_EQ(box.m_nStartFrame, -1);
    EXPECT_EQ(box.m_nEndFrame, -1);
    EXPECT_EQ(box.m_nKind, 1u);
    EXPECT_EQ(box.m_nID, 0u);
    EXPECT_EQ(box.m_imgFrame.m_pImage, nullptr);
    box.Play(); // no owner window: nothing is posted
}

TEST(KownledgePoint, DrawsGreenWithTheFrameOfItsState)
{
    BoxOnOwner t;
    const int x = BoxOnOwner::x;
    const int y = BoxOnOwner::y;
    struct Case {
        int state;
        std::uint32_t edge; // the box's outermost pixel, under the frame's opaque line
        std::uint32_t outside; // 6 pixels out: beyond the frame
    };
    // State 0 expects the fill at the edge, states 1 and 2 expect the orange and red opaque line
    // of the frame, and 6 pixels out stays the owner background in all three.
    const Case cases[] = { { 0, kGreen, PageOwner::kBackground },
        { 1, kOrange, PageOwner::kBackground }, { 2, kRed, PageOwner::kBackground } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        t.box.m_nFrameState = c.state;
        t.repaint();
        // Left column x, right column x + 152 (the last of width 153) and bottom row y + 42 (the
        // last of height 43) all lie under the frame line.
        EXPECT_EQ(t.owner.pixel(x, y + 20), c.edge);
        EXPECT_EQ(t.owner.pixel(x + 152, y + 20), c.edge);
        EXPECT_EQ(t.owner.pixel(x + 70, y + 42), c.edge);
        EXPECT_EQ(t.owner.pixel(x + 3, y + 3), kGreen) << "the frame's middle is transparent";
        EXPECT_EQ(t.owner.pixel(x - 6, y + 20), c.outside);
        // Loop order is 0, 1, 2, so state 0 is painted before any frame is needed and must leave
        // the picture unloaded; states 1 and 2 have loaded it by their check.
        EXPECT_EQ(t.box.m_imgFrame.m_pImage != nullptr, c.state != 0);
    }
}

TEST(KownledgePoint, AMissingFramePictureLeavesTheBoxPlainAndIsTriedAgain)
{
    // Hidden before the first paint, the frame picture fails to load, and the state-2 edge stays
    // green instead of red.
    hide_resource(L"PNG", 157);
    BoxOnOwner t;
    t.box.m_nFrameState = 2;
    t.repaint();
    EXPECT_EQ(t.owner.pixel(BoxOnOwner::x, BoxOnOwner::y + 20), kGreen);
    // Resetting the table brings PNG 157 back; the red edge on the next paint shows a failed load
    // is tried again rather than remembered.
    platform::ResourceTable::the().reset_for_testing();
    t.repaint();
    EXPECT_EQ(t.owner.pixel(BoxOnOwner::x, BoxOnOwner::y + 20), kRed);
}

TEST(KownledgePoint, FrameStateFollowsMovesPressesAndMisses)
{
    BoxOnOwner t;
    const POINT in { BoxOnOwner::x + 10, BoxOnOwner::y + 10 };
    const POINT out { 5, 5 };
    struct Step {
        int event;
        POINT pt;
        BOOL taken;
        int state;
    };
    // Each row is an event, a point, whether the box takes it and the frame state after it: hover
    // sets 1 and leaving clears it, but a press inside sets 2, which later moves, leaving and a
    // release all keep.
    const Step steps[] = {
        { ITEM_MOUSEMOVE, in, TRUE, 1 },
        { ITEM_MOUSEMOVE, out, FALSE, 0 },
        { ITEM_LBUTTONDOWN, out, FALSE, 0 },
        { ITEM_LBUTTONDOWN, in, TRUE, 2 },
        { ITEM_MOUSEMOVE, in, TRUE, 2 },
        { ITEM_MOUSEMOVE, out, FALSE, 2 },
        { ITEM_LBUTTONUP, in, TRUE, 2 },
    };
    for (const Step& s : steps) {
        // Events go straight to OnMouseEvent with client points, not through the owner window.
        EXPECT_EQ(t.box.OnMouseEvent(s.event, 0, &s.pt, 0), s.taken) << s.event;
        EXPECT_EQ(t.box.m_nFrameState, s.state) << s.event;
    }
    // Down arrow toggles the frame state: 2 goes to 0, while 0 and the hover state 1 both go to 2.
    const std::pair<int, int> toggles[] = { { 2, 0 }, { 0, 2 }, { 1, 2 } };
    for (auto [before, after] : toggles) {
        t.box.m_nFrameState = before;
        EXPECT_TRUE(t.box.OnKey(VK_DOWN));
        EXPECT_EQ(t.box.m_nFrameState, after);
    }
}

TEST(KownledgePoint, EnterAndDoubleClickPostOneRequestAndAClickOnlyACommand)
{
    BoxOnOwner t;
    EXPECT_TRUE(t.box.OnKey(VK_RETURN));
    // The request is posted, so the queue must be pumped before the owner records it.
    run_until_idle();
    ASSERT_EQ(t.owner.requests.size(), 1u);
    const PlayRequest& r = t.owner.requests[0];
    EXPECT_EQ(r.message, WM_PLAY_KNOWLEDGE_POINT);
    EXPECT_EQ(r.lesson, 0);
    EXPECT_EQ(r.path, L"");
    EXPECT_EQ(r.title, L"什么是围棋");
    EXPECT_EQ(r.start, 0);
    EXPECT_EQ(r.end, 4260);
    EXPECT_EQ(t.box.m_nFrameState, 0) << "Enter does not select";

    // A click whose release reaches the box (the main window gives pages no release; the box's
    // own answer is a command with id 0, which the main window ignores).
    t.owner.requests.clear();
    const POINT in { BoxOnOwner::x + 20, BoxOnOwner::y + 20 };
    // The press goes through the owner window; the release is then handed to the box directly.
    mouse_down(t.owner, in.x, in.y);
    EXPECT_TRUE(t.box.OnMouseEvent(ITEM_LBUTTONUP, 0, &in, 0));
    run_until_idle();
    // A single click posts no play request; its only output is the command with id 0.
    EXPECT_TRUE(t.owner.requests.empty());
    ASSERT_EQ(t.owner.commands.size(), 1u);
    EXPECT_EQ(t.owner.commands[0], 0u);

    t.owner.commands.clear();
    // Through the owner, the double click posts exactly one request and leaves item state 1 and
    // frame state 2.
    double_click(t.owner, BoxOnOwner::x + 20, BoxOnOwner::y + 20);
    EXPECT_EQ(t.owner.requests.size(), 1u);
    EXPECT_EQ(t.box.m_nState, 1);
    EXPECT_EQ(t.box.m_nFrameState, 2);
}

TEST(KownledgePoint, InvalidatesItsFramedAreaMovedUpByTheScrollPosition)
{
    BoxOnOwner t;
    t.owner.validate();
    // Rect (33, 116, 153, 43) scrolled by 25 sits at client y 91; the area is 6 larger before and
    // 12 after on each axis: left 27, top 85, right 33 + 153 + 12 = 198, bottom 91 + 43 + 12 =
    // 146.
    t.box.InvalidateScrolled(25);
    auto rc = t.owner.update_rect();
    ASSERT_TRUE(rc.has_value());
    EXPECT_EQ(rc->left, 27);
    EXPECT_EQ(rc->top, 85);
    EXPECT_EQ(rc->right, 198);
    EXPECT_EQ(rc->bottom, 146);

    t.owner.validate();
    // A zero-width rect must invalidate nothing, so after validating, the owner has no update
    // rect.
    t.box.SetRect(Gdiplus::Rect(33, 116, 0, 43));
    t.owner.validate();
    t.box.InvalidateScrolled(0);
    EXPECT_FALSE(t.owner.update_rect().has_value());
}
