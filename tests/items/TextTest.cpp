// The text item: hover, press, click and double click of a link under real input, its cursor,
// and how it lays its text out (wrapping, ellipsis, alignment, fill, colours).
#include "items/Text.h"

#include "Fixtures.h"
#include "items/InterfaceFont.h"
#include "platform/win/Windowing.h"

#include <gtest/gtest.h>

#include <memory>

using items_test::OwnerWindow;

namespace {

// In ARGB, kInk is pure blue and kHoverInk pure red, so the reddish and bluish counts of ink_of
// can tell which of the two a drawing used. kPaper is the one value that ink_of does not count as
// ink.
constexpr ARGB kInk = 0xFF0000FF;
constexpr ARGB kHoverInk = 0xFFFF0000;
constexpr ARGB kPaper = 0xFFFFFFFF;

// The About box's web link: an underlined 10-point link at (20, 20), 200 x 30, id 1025.
struct LinkOnWindow {
    // The link gets the address of the window's handle, not the handle itself. The final
    // run_until_idle lets queued window messages finish, so each test starts from a settled window
    // with nothing pending.
    LinkOnWindow()
        : window(POINT { 300, 300 }, SIZE { 260, 120 })
        , link(&window.m_hWnd)
    {
        link.m_nID = 1025;
        link.m_fFontSize = 10.0f;
        link.SetText(L"www.example.org");
        link.SetStyle(TEXT_STYLE_LINK | TEXT_STYLE_UNDERLINE);
        link.SetTextColor(kInk);
        link.SetHoverColor(kHoverInk);
        link.SetRect(Gdiplus::Rect(20, 20, 200, 30));
        window.add(&link);
        items_test::run_until_idle();
    }
    // Both points are given in window coordinates and converted to screen coordinates, which the
    // input helpers take. (100, 30) lies inside the link's 20..219 by 20..49 rectangle, and (100,
    // 100) lies below it.
    POINT inside() const { return window.screen(100, 30); }
    POINT outside() const { return window.screen(100, 100); }
    // Runs the queue first, so that posted notifications have arrived. Each notification must be a
    // WM_COMMAND carrying id 1025 in the low word and the owner's handle as lParam. Only the code
    // in the high word is returned. Clearing the list makes each call report just what arrived
    // since the last call.
    std::vector<WORD> codes()
    {
        items_test::run_until_idle();
        std::vector<WORD> out;
        for (const auto& n : window.notifications) {
            EXPECT_EQ(n.message, static_cast<UINT>(WM_COMMAND));
            EXPECT_EQ(LOWORD(n.wParam), 1025);
            EXPECT_EQ(n.lParam, reinterpret_cast<LPARAM>(window.m_hWnd));
            out.push_back(HIWORD(n.wParam));
        }
        window.notifications.clear();
        return out;
    }
    OwnerWindow window;
    CText link;
};

TEST(CText, StartsWithItsDefaults)
{
    // A null owner handle pointer is accepted, and the drawing helpers below rely on that.
    CText text(nullptr);
    EXPECT_EQ(text.m_nKind, 1u);
    EXPECT_TRUE(text.m_strText.IsEmpty());
    EXPECT_EQ(text.m_dwStyle, 0u);
    EXPECT_EQ(text.m_nAlign, 1);
    EXPECT_EQ(text.m_fFontSize, 12.0f);
    EXPECT_EQ(text.m_nState, 0);
    EXPECT_EQ(text.m_crText, 0xFF404040u);
    EXPECT_EQ(text.m_crHover, 0xFF3F4DDCu);
}

TEST(CText, LinkHoversWithTheHandAndClicksOnRelease)
{
    LinkOnWindow t;
    // Hovering sets state 1. Pressing sets 2, and releasing returns to 1. The click is reported on
    // release, never on press.
    items_test::mouse_move(t.inside());
    EXPECT_EQ(t.link.m_nState, 1);
    EXPECT_EQ(platform::current_cursor(), platform::CursorKind::Hand);
    items_test::mouse_move(t.window.screen(110, 30)); // each move first sets the class arrow
    EXPECT_EQ(platform::current_cursor(), platform::CursorKind::Hand);
    items_test::mouse_down(t.inside());
    EXPECT_EQ(t.link.m_nState, 2);
    // The press leaves no globally captured item behind.
    EXPECT_EQ(g_pCapturedItem, nullptr);
    items_test::mouse_up(t.inside());
    EXPECT_EQ(t.link.m_nState, 1);
    EXPECT_EQ(t.codes(), (std::vector<WORD> { BN_CLICKED }));
    items_test::mouse_move(t.outside());
    EXPECT_EQ(t.link.m_nState, 0);
    EXPECT_EQ(platform::current_cursor(), platform::CursorKind::Arrow);
}

TEST(CText, DoubleClickPostsClickThenDoubleClick)
{
    LinkOnWindow t;
    // The first press and release post BN_CLICKED. The second press arrives as a double click and
    // posts only BN_DOUBLECLICKED. The pointer stays inside, so the state ends at hover.
    items_test::double_click(t.inside());
    EXPECT_EQ(t.codes(), (std::vector<WORD> { BN_CLICKED, BN_DOUBLECLICKED }));
    EXPECT_EQ(t.link.m_nState, 1);
}

TEST(CText, PressReleasedOutsideStaysPressedUntilTheNextClick)
{
    LinkOnWindow t;
    items_test::mouse_down(t.inside());
    // After the pointer leaves, the pressed state 2 survives. Only the cursor goes back to the
    // arrow.
    items_test::mouse_move(t.outside());
    EXPECT_EQ(t.link.m_nState, 2);
    EXPECT_EQ(platform::current_cursor(), platform::CursorKind::Arrow);
    // A release outside posts nothing and does not clear the press. Only the next full click
    // inside posts, and it returns the state to hover.
    items_test::mouse_up(t.outside());
    EXPECT_EQ(t.link.m_nState, 2);
    EXPECT_TRUE(t.codes().empty());
    items_test::click(t.inside());
    EXPECT_EQ(t.codes(), (std::vector<WORD> { BN_CLICKED }));
    EXPECT_EQ(t.link.m_nState, 1);
}

TEST(CText, ReleaseWithoutAPressPostsNothing)
{
    // BN_CLICKED comes only from a release that follows a press (state 2), never from the idle or
    // hover state.
    for (int state : { 0, 1 }) {
        LinkOnWindow t;
        t.link.m_nState = state;
        items_test::mouse_up(t.inside());
        EXPECT_TRUE(t.codes().empty()) << state;
    }
}

TEST(CText, HiddenOrDisabledLinkHoversButRefusesClicks)
{
    for (bool hide : { true, false }) {
        LinkOnWindow t;
        if (hide)
            t.link.SetVisible(FALSE);
        else
            t.link.SetEnabled(FALSE);
        items_test::mouse_move(t.inside());
        EXPECT_EQ(t.link.m_nState, 1) << hide;
        EXPECT_EQ(platform::current_cursor(), platform::CursorKind::Hand) << hide;
        // The window's routing log records a taker of 0 for the move, even though hover and the
        // hand cursor still apply.
        EXPECT_EQ(t.window.routed.back().taker, 0) << hide;
        items_test::double_click(t.inside());
        EXPECT_EQ(t.link.m_nState, 1) << hide;
        EXPECT_TRUE(t.codes().empty()) << hide;
    }
}

TEST(CText, DoubleClickFromAnyStatePostsAndShowsHover)
{
    for (int state : { 0, 1, 2 }) {
        LinkOnWindow t;
        t.link.m_nState = state;
        // The point is relative to the window and is passed straight to OnMouseEvent, bypassing
        // routing. Whatever the starting state, a double click returns TRUE, posts one
        // BN_DOUBLECLICKED and leaves the state at hover.
        const POINT pt { 100, 30 };
        EXPECT_TRUE(t.link.OnMouseEvent(ITEM_LBUTTONDBLCLK, 0, &pt, 0));
        EXPECT_EQ(t.link.m_nState, 1) << state;
        EXPECT_EQ(t.codes(), (std::vector<WORD> { BN_DOUBLECLICKED })) << state;
    }
}

TEST(CText, WheelAndLeave)
{
    LinkOnWindow t;
    const POINT far { 900, 900 };
    // The wheel is reported as handled even far outside the rectangle.
    EXPECT_TRUE(t.link.OnMouseEvent(ITEM_MOUSEWHEEL, 0, &far, 120));
    t.link.m_nState = 1;
    // Leaving returns FALSE. It clears hover (1 becomes 0) but keeps a press (2 stays 2), and
    // posts nothing either way.
    EXPECT_FALSE(t.link.OnMouseEvent(ITEM_MOUSELEAVE, 0, &far, 0));
    EXPECT_EQ(t.link.m_nState, 0);
    t.link.m_nState = 2;
    EXPECT_FALSE(t.link.OnMouseEvent(ITEM_MOUSELEAVE, 0, &far, 0));
    EXPECT_EQ(t.link.m_nState, 2);
    EXPECT_TRUE(t.codes().empty());
}

TEST(CText, SettersInvalidateOnlyOnAChange)
{
    LinkOnWindow t;
    struct Case {
        const char* what;
        void (*act)(CText&);
        bool invalidates;
    };
    // Each "same" row comes before its "new" row, so it still compares against the fixture's
    // value. Text comparison is case-sensitive, which is why a change of case alone counts as a
    // change.
    const Case cases[] = {
        { "same text", [](CText& c) { c.SetText(L"www.example.org"); }, false },
        { "text differing in case", [](CText& c) { c.SetText(L"WWW.example.org"); }, true },
        { "same colour", [](CText& c) { c.SetTextColor(kInk); }, false },
        { "new colour", [](CText& c) { c.SetTextColor(0xFF000000); }, true },
        { "same hover colour", [](CText& c) { c.SetHoverColor(kHoverInk); }, false },
        { "new hover colour", [](CText& c) { c.SetHoverColor(0xFF00FF00); }, true },
        { "same style", [](CText& c) { c.SetStyle(TEXT_STYLE_LINK | TEXT_STYLE_UNDERLINE); },
            false },
        { "new style", [](CText& c) { c.SetStyle(TEXT_STYLE_FILL); }, true },
    };
    for (const auto& c : cases) {
        // validate() clears any pending update region, so update_rect() afterwards reflects only
        // what the setter invalidated.
        t.window.validate();
        c.act(t.link);
        EXPECT_EQ(t.window.update_rect().has_value(), c.invalidates) << c.what;
    }
}

TEST(InterfaceFont, MakesFontsInPointsAcrossGdiplusStartups)
{
    // The loop runs twice, and GDI+ is started again at the end of each pass. The second pass
    // therefore checks that CreateInterfaceFont still makes a 10-point underlined font in a fresh
    // GDI+ session.
    for (int session = 0; session < 2; ++session) {
        auto font = CreateInterfaceFont(10.0f, Gdiplus::FontStyleUnderline);
        ASSERT_NE(font, nullptr) << session;
        EXPECT_EQ(font->GetSize(), 10.0f);
        EXPECT_EQ(font->GetUnit(), Gdiplus::UnitPoint);
        EXPECT_EQ(font->GetStyle(), Gdiplus::FontStyleUnderline);
        ULONG_PTR token = 0;
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    }
}

// ---- Layout -------------------------------------------------------------------------------------

// Where a drawing put ink (pixels that are not paper).
struct Ink {
    // The bounds start past any real pixel, so the first ink pixel sets all four through min and
    // max. They are inclusive pixel positions.
    int left { 1 << 20 }, top { 1 << 20 }, right { -1 }, bottom { -1 };
    int count { 0 };
    int rows_with_ink { 0 };
    int reddish { 0 }, bluish { 0 };
    bool any() const { return count > 0; }
};

std::unique_ptr<Gdiplus::Bitmap> paper(int width, int height)
{
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(width, height);
    Gdiplus::Graphics g(bitmap.get());
    g.Clear(Gdiplus::Color(kPaper));
    return bitmap;
}

// Scans every pixel. Anything not exactly kPaper counts as ink, antialiased edges included. A
// pixel is reddish only if red beats blue by more than 60, so greys and even blends count as
// neither. For example, R 200 and B 100 is reddish because 200 > 160.
Ink ink_of(Gdiplus::Bitmap& bitmap)
{
    Ink ink;
    for (int y = 0; y < static_cast<int>(bitmap.GetHeight()); ++y) {
        bool row = false;
        for (int x = 0; x < static_cast<int>(bitmap.GetWidth()); ++x) {
            Gdiplus::Color c;
            bitmap.GetPixel(x, y, &c);
            if (c.GetValue() == kPaper)
                continue;
            row = true;
            ++ink.count;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            if (c.GetR() > c.GetB() + 60)
                ++ink.reddish;
            if (c.GetB() > c.GetR() + 60)
                ++ink.bluish;
        }
        ink.rows_with_ink += row ? 1 : 0;
    }
    return ink;
}

// Compares exact ARGB values over a's size. Both bitmaps come from paper(240, 120), so the sizes
// match.
bool same_pixels(Gdiplus::Bitmap& a, Gdiplus::Bitmap& b)
{
    for (int y = 0; y < static_cast<int>(a.GetHeight()); ++y) {
        for (int x = 0; x < static_cast<int>(a.GetWidth()); ++x) {
            Gdiplus::Color ca, cb;
            a.GetPixel(x, y, &ca);
            b.GetPixel(x, y, &cb);
            if (ca.GetValue() != cb.GetValue())
                return false;
        }
    }
    return true;
}

// Draws a fresh ownerless CText on a 240 x 120 sheet, with the whole sheet as the clip rectangle.
// Fields are set directly rather than through setters. The defaults give centred text, no style
// and state 0. A FALSE return from Draw fails the test.
std::unique_ptr<Gdiplus::Bitmap> draw_text(
    const wchar_t* s, Gdiplus::Rect rect, int align = 1, DWORD style = 0, int state = 0)
{
    auto bitmap = paper(240, 120);
    Gdiplus::Graphics g(bitmap.get());
    CText text(nullptr);
    text.m_strText = s;
    text.m_dwStyle = style;
    text.m_nAlign = align;
    text.m_nState = state;
    text.m_crText = kInk;
    text.m_crHover = kHoverInk;
    text.SetRect(rect);
    EXPECT_TRUE(text.Draw(&g, Gdiplus::Rect(0, 0, 240, 120)));
    return bitmap;
}

// The same string drawn straight with GDI+ in the text item's layout, with `trimming`.
std::unique_ptr<Gdiplus::Bitmap> draw_reference(
    const wchar_t* s, Gdiplus::Rect rect, Gdiplus::StringTrimming trimming)
{
    auto bitmap = paper(240, 120);
    Gdiplus::Graphics g(bitmap.get());
    // 12 points matches CText's default font size.
    auto font = CreateInterfaceFont(12.0f);
    // Format flags of 0 leave word wrapping on, as the item does.
    Gdiplus::StringFormat format(0, LANG_NEUTRAL);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetTrimming(trimming);
    Gdiplus::SolidBrush brush { Gdiplus::Color(kInk) };
    // The layout is the item rectangle moved 2 pixels down, the same shift the first layout test
    // expects of the item.
    const Gdiplus::RectF layout(static_cast<float>(rect.X), static_cast<float>(rect.Y) + 2.0f,
        static_cast<float>(rect.Width), static_cast<float>(rect.Height));
    g.DrawString(s, -1, font.get(), layout, &format, &brush);
    return bitmap;
}

constexpr const wchar_t* kLong = L"The quick brown fox jumps over the lazy dog again and again";

// Ink must stay within the rectangle moved 2 pixels down, and be centred horizontally within 3
// pixels and vertically within 4.
TEST(CText, InkStaysInsideTheRectangleMovedTwoPixelsDown)
{
    const Gdiplus::Rect rect(30, 20, 180, 40);
    auto bitmap = draw_text(L"Go", rect);
    const Ink ink = ink_of(*bitmap);
    ASSERT_TRUE(ink.any());
    EXPECT_GE(ink.left, rect.X);
    EXPECT_LT(ink.right, rect.X + rect.Width);
    EXPECT_GE(ink.top, rect.Y + 2);
    EXPECT_LT(ink.bottom, rect.Y + rect.Height + 2);
    // Centred both ways (within a few pixels of the layout's middle).
    EXPECT_NEAR((ink.left + ink.right) / 2.0, rect.X + rect.Width / 2.0, 3.0);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, rect.Y + 2 + rect.Height / 2.0, 4.0);
}

TEST(CText, LongTextWrapsIntoACentredBlock)
{
    const Gdiplus::Rect one_line(10, 10, 220, 24);
    const Gdiplus::Rect tall(10, 10, 220, 100);
    const Ink single = ink_of(*draw_text(kLong, one_line));
    const Ink wrapped = ink_of(*draw_text(kLong, tall));
    ASSERT_TRUE(wrapped.any());
    // Wrapping is judged by ink height. The block in the 100-pixel rectangle must be more than
    // twice as tall as the single 24-pixel line, and still centred vertically within 6 pixels.
    EXPECT_GT(wrapped.bottom - wrapped.top, 2 * (single.bottom - single.top));
    EXPECT_NEAR((wrapped.top + wrapped.bottom) / 2.0, tall.Y + 2 + tall.Height / 2.0, 6.0);
}

TEST(CText, TextThatDoesNotFitEndsWithAnEllipsis)
{
    const Gdiplus::Rect rect(10, 10, 120, 24);
    auto drawn = draw_text(kLong, rect);
    auto with_ellipsis = draw_reference(kLong, rect, Gdiplus::StringTrimmingEllipsisCharacter);
    auto cut = draw_reference(kLong, rect, Gdiplus::StringTrimmingCharacter);
    // The drawing matches the reference that trims with an ellipsis pixel for pixel, and differs
    // from the one that trims at a plain character. That difference is the evidence of the
    // ellipsis.
    EXPECT_TRUE(same_pixels(*drawn, *with_ellipsis));
    EXPECT_FALSE(same_pixels(*drawn, *cut));
}

TEST(CText, AlignmentPlacesTheInk)
{
    struct Case {
        int align;
        const char* where;
    };
    // 0 is left, 1 centre and 2 right. The out-of-range 7 draws like left.
    const Case cases[] = { { 0, "left" }, { 1, "centre" }, { 2, "right" }, { 7, "left" } };
    const Gdiplus::Rect rect(20, 20, 200, 30);
    for (const auto& c : cases) {
        const Ink ink = ink_of(*draw_text(L"Go", rect, c.align));
        ASSERT_TRUE(ink.any());
        const std::string where = c.where;
        if (where == "left")
            EXPECT_LT(ink.left - rect.X, 10) << c.align;
        else if (where == "right")
            EXPECT_LT(rect.X + rect.Width - 1 - ink.right, 10) << c.align;
        else
            EXPECT_NEAR((ink.left + ink.right) / 2.0, rect.X + rect.Width / 2.0, 3.0);
    }
}

TEST(CText, EmptyTextDrawsOnlyTheFill)
{
    const Gdiplus::Rect rect(20, 20, 50, 30);
    {
        // Without fill, an empty string draws nothing at all, not even an underline.
        const Ink ink = ink_of(*draw_text(L"", rect, 1, TEXT_STYLE_UNDERLINE));
        EXPECT_FALSE(ink.any());
    }
    auto bitmap = draw_text(L"", rect, 1, TEXT_STYLE_FILL | TEXT_STYLE_UNDERLINE);
    const Ink ink = ink_of(*bitmap);
    // With fill, exactly the 50 x 30 = 1500 pixels of the rectangle change. (20, 20) and (69, 49)
    // are its inclusive corners, and both hold the expected fill value.
    EXPECT_EQ(ink.count, 50 * 30);
    Gdiplus::Color c;
    bitmap->GetPixel(20, 20, &c);
    EXPECT_EQ(c.GetValue(), 0xFF288338u);
    bitmap->GetPixel(69, 49, &c);
    EXPECT_EQ(c.GetValue(), 0xFF288338u);
}

TEST(CText, FillLiesUnderTheText)
{
    const Ink ink
        = ink_of(*draw_text(L"Go Go", Gdiplus::Rect(20, 20, 200, 30), 1, TEXT_STYLE_FILL));
    // Blue text pixels still show over the fill, so the fill does not cover the text.
    EXPECT_GT(ink.bluish, 10);
}

TEST(CText, InkColourFollowsTheState)
{
    struct Case {
        int state;
        bool hover_colour;
    };
    // States 1 and 2 use the hover colour. State 0 and the out-of-range 5 use the text colour. No
    // pixel of the other colour may appear.
    const Case cases[] = { { 0, false }, { 1, true }, { 2, true }, { 5, false } };
    for (const auto& c : cases) {
        const Ink ink = ink_of(*draw_text(L"Go Go", Gdiplus::Rect(20, 20, 200, 30), 1, 0, c.state));
        EXPECT_GT(c.hover_colour ? ink.reddish : ink.bluish, 10) << c.state;
        EXPECT_EQ(c.hover_colour ? ink.bluish : ink.reddish, 0) << c.state;
    }
}

TEST(CText, UnderlineChangesTheInk)
{
    const Gdiplus::Rect rect(20, 20, 200, 30);
    auto plain = draw_text(L"Go", rect);
    auto underlined = draw_text(L"Go", rect, 1, TEXT_STYLE_UNDERLINE);
    EXPECT_FALSE(same_pixels(*plain, *underlined));
    // An underline can only add pixels to the plain drawing.
    EXPECT_GT(ink_of(*underlined).count, ink_of(*plain).count);
}

TEST(CText, HiddenOrClippedTextDrawsNothing)
{
    auto bitmap = paper(100, 100);
    Gdiplus::Graphics g(bitmap.get());
    CText text(nullptr);
    text.m_strText = L"Go";
    text.SetRect(Gdiplus::Rect(10, 10, 50, 20));
    // The item covers x 10..59 and the clip starts at x 60. The rectangles only touch, so Draw
    // returns FALSE.
    EXPECT_FALSE(text.Draw(&g, Gdiplus::Rect(60, 0, 40, 100)));
    text.m_bVisible = FALSE;
    // An invisible item returns FALSE even when fully inside the clip, and the sheet stays
    // untouched.
    EXPECT_FALSE(text.Draw(&g, Gdiplus::Rect(0, 0, 100, 100)));
    EXPECT_FALSE(ink_of(*bitmap).any());
}

TEST(CText, LinkInkOnTheWindowTurnsToTheHoverColour)
{
    LinkOnWindow t;
    auto count = [&](bool red) {
        int n = 0;
        // Rows run to 51 so that the 2-pixel downward shift of the text is covered. pixel() packs
        // red in bits 16..23 and blue in bits 0..7, as the shifts show.
        for (int y = 20; y < 52; ++y)
            for (int x = 20; x < 220; ++x) {
                const std::uint32_t p = t.window.pixel(x, y);
                const int r = (p >> 16) & 0xFF, b = p & 0xFF;
                n += red ? (r > b + 60) : (b > r + 60);
            }
        return n;
    };
    EXPECT_GT(count(false), 10);
    EXPECT_EQ(count(true), 0);
    // The hover repaint reaches the window's real pixels, turning every coloured pixel from ink to
    // hover colour.
    items_test::mouse_move(t.inside());
    EXPECT_GT(count(true), 10);
    EXPECT_EQ(count(false), 0);
}

} // namespace
