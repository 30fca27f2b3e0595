// GDI+ text: fonts in points, the interface font's CJK fallback, DrawString's clipping,
// alignment, wrapping and ellipsis, and MeasureString.
#include "GdiplusFixture.h"

#include <fontconfig/fontconfig.h>
#include <string>

using namespace draw_test;
using namespace Gdiplus;

namespace {

// Opaque white. Every ink count compares pixels against this exact value.
constexpr std::uint32_t paper = 0xFFFFFFFFu;

struct TextCase {
    std::wstring text;
    RectF layout;
    StringAlignment align { StringAlignmentNear };
    StringAlignment line_align { StringAlignmentNear };
    StringTrimming trimming { StringTrimmingNone };
    REAL points { 12 };
};

// Draws `c` in black on white paper and returns the paper.
std::shared_ptr<platform::Surface> draw(const TextCase& c, int width = 240, int height = 120)
{
    auto canvas = std::make_shared<Canvas>(width, height, paper);
    FontFamily family(L"微软雅黑");
    // Falls back to the generic sans serif when the interface family is missing, so the drawing
    // tests still run.
    const FontFamily* use = family.IsAvailable() ? &family : FontFamily::GenericSansSerif();
    Font font(use, c.points, FontStyleRegular, UnitPoint);
    // No format flags are set, so text wraps unless a test sets NoWrap.
    StringFormat format(0, LANG_NEUTRAL);
    format.SetAlignment(c.align);
    format.SetLineAlignment(c.line_align);
    format.SetTrimming(c.trimming);
    SolidBrush ink(Color(0xFF000000u));
    Graphics graphics(canvas->dc);
    EXPECT_EQ(graphics.DrawString(c.text.c_str(), -1, &font, c.layout, &format, &ink), Ok);
    auto surface = canvas->surface;
    // The returned pointer does not own the surface. Its deleter only captures `canvas`, which
    // keeps surface and DC alive until the last copy of the pointer goes.
    return std::shared_ptr<platform::Surface>(surface.get(), [canvas](platform::Surface*) {});
}

int ink_outside(const platform::Surface& surface, const RectF& r)
{
    int const total = count_differing(surface, 0, 0, surface.width(), surface.height(), paper);
    // The rectangle is truncated to whole pixels: RectF(20, 20, 90, 30) counts [20,110)x[20,50).
    // Anything differing beyond that counts as ink outside.
    int const inside = count_differing(surface, static_cast<int>(r.X), static_cast<int>(r.Y),
        static_cast<int>(r.X + r.Width), static_cast<int>(r.Y + r.Height), paper);
    return total - inside;
}

bool same_pixels(const platform::Surface& a, const platform::Surface& b)
{
    // Walks only a's size, so b must be at least as large.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

} // namespace

class GdiplusText : public GdiplusTest { };

TEST_F(GdiplusText, InterfaceFontResolvesToAFamilyWithCjkGlyphs)
{
    FontFamily family(L"微软雅黑");
    ASSERT_TRUE(family.IsAvailable());
    EXPECT_EQ(family.GetLastStatus(), Ok);
    // The alias is registered with fontconfig: the name itself now finds a font holding 围 and 棋.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("微软雅黑"));
    // Substitution and defaults must run on the parsed pattern before FcFontMatch, as fontconfig
    // matching expects.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    ASSERT_NE(match, nullptr);
    FcCharSet* charset = nullptr;
    ASSERT_EQ(FcPatternGetCharSet(match, FC_CHARSET, 0, &charset), FcResultMatch);
    EXPECT_TRUE(FcCharSetHasChar(charset, 0x56F4));
    EXPECT_TRUE(FcCharSetHasChar(charset, 0x68CB));
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);

    auto surface = draw({ L"围棋", RectF(10, 10, 100, 40) });
    // More than 30 differing pixels inside the 100x40 layout box shows the two characters produced
    // ink.
    EXPECT_GT(count_differing(*surface, 10, 10, 110, 50, paper), 30);

    FontFamily missing(L"No Such Family Anywhere");
    EXPECT_FALSE(missing.IsAvailable());
    EXPECT_EQ(missing.GetLastStatus(), FontFamilyNotFound);
    // Building a Font from a missing family must report failure rather than succeed.
    Font unusable(&missing, 12, FontStyleRegular, UnitPoint);
    EXPECT_NE(unusable.GetLastStatus(), Ok);
    EXPECT_TRUE(FontFamily::GenericSansSerif()->IsAvailable());
}

TEST_F(GdiplusText, PointsAreConvertedAtNinetySixDpi)
{
    Canvas canvas(10, 10);
    Graphics graphics(canvas.dc);
    Font points(FontFamily::GenericSansSerif(), 12, FontStyleRegular, UnitPoint);
    Font pixels(FontFamily::GenericSansSerif(), 16, FontStyleRegular, UnitPixel);
    // At 96 dpi a point is 96/72 pixels, so 12 pt is 16 px and the two fonts must measure the
    // same.
    EXPECT_FLOAT_EQ(points.pixel_size(), 16.0f);
    RectF a, b;
    ASSERT_EQ(graphics.MeasureString(L"Go board", -1, &points, PointF(0, 0), &a), Ok);
    ASSERT_EQ(graphics.MeasureString(L"Go board", -1, &pixels, PointF(0, 0), &b), Ok);
    EXPECT_GT(a.Width, 0);
    EXPECT_FLOAT_EQ(a.Width, b.Width);
    EXPECT_FLOAT_EQ(a.Height, b.Height);
    // Between 14 and 30 pixels brackets a single line of 16-pixel text.
    EXPECT_GT(a.Height, 14);
    EXPECT_LT(a.Height, 30);
}

TEST_F(GdiplusText, InkStaysInsideTheLayoutRectangle)
{
    TextCase const cases[] = {
        { L"Hello there, children of the board", RectF(20, 20, 90, 30) },
        { L"  leading and trailing  ", RectF(30, 40, 60, 18), StringAlignmentCenter,
            StringAlignmentCenter },
        { L"围棋围棋围棋围棋围棋围棋围棋围棋围棋围棋", RectF(10, 10, 50, 50) },
        { L"Wide", RectF(5, 5, 200, 100), StringAlignmentNear, StringAlignmentNear,
            StringTrimmingNone, 60 },
    };
    // Each case must leave more than 20 ink pixels and none outside its layout, covering wrapped
    // CJK lines, centred spaces, and 60-point (80-pixel) glyphs in a 100-pixel-high box.
    for (auto const& c : cases) {
        auto surface = draw(c);
        EXPECT_GT(count_differing(*surface, 0, 0, 240, 120, paper), 20);
        EXPECT_EQ(ink_outside(*surface, c.layout), 0);
    }
}

TEST_F(GdiplusText, AlignmentMovesTheInk)
{
    RectF const box(10, 10, 200, 80);
    auto near = ink_box(*draw({ L"Go", box, StringAlignmentNear, StringAlignmentNear }), paper);
    auto centre
        = ink_box(*draw({ L"Go", box, StringAlignmentCenter, StringAlignmentCenter }), paper);
    auto far = ink_box(*draw({ L"Go", box, StringAlignmentFar, StringAlignmentFar }), paper);
    ASSERT_GT(near.pixels, 0);
    EXPECT_LT(near.left, 20);
    // The box spans x 10..210 and y 10..90, so centred ink should centre near (110, 50). Far ink
    // should reach past x 195 and y 80.
    EXPECT_NEAR((centre.left + centre.right) / 2.0, 110, 6);
    EXPECT_NEAR((centre.top + centre.bottom) / 2.0, 50, 8);
    EXPECT_GT(far.right, 195);
    EXPECT_GT(far.bottom, 80);
    EXPECT_LT(near.top, 25);
    // Moving the text must not change how many pixels it inks.
    EXPECT_EQ(near.pixels, centre.pixels);
}

TEST_F(GdiplusText, TextWrapsAndCjkBreaksBetweenCharacters)
{
    Canvas canvas(10, 10);
    Graphics graphics(canvas.dc);
    FontFamily family(L"微软雅黑");
    Font font(&family, 12, FontStyleRegular, UnitPoint);
    StringFormat format(0, LANG_NEUTRAL);
    RectF bounds;
    INT lines = 0;
    INT fitted = 0;
    ASSERT_EQ(graphics.MeasureString(L"围棋围棋围棋围棋", -1, &font, RectF(0, 0, 50, 500), &format,
                  &bounds, &fitted, &lines),
        Ok);
    // The string has no spaces, so needing at least 3 lines for 8 characters shows breaks fall
    // between CJK characters. All 8 still fit in the 500-pixel height.
    EXPECT_GE(lines, 3);
    EXPECT_EQ(fitted, 8);
    EXPECT_LE(bounds.Width, 50);
    ASSERT_EQ(graphics.MeasureString(L"one two three four", -1, &font, RectF(0, 0, 60, 500),
                  &format, &bounds, nullptr, &lines),
        Ok);
    EXPECT_GE(lines, 2);
    // NoWrap keeps the text on one line even though it is wider than 60 pixels.
    format.SetFormatFlags(StringFormatFlagsNoWrap);
    ASSERT_EQ(graphics.MeasureString(L"one two three four", -1, &font, RectF(0, 0, 60, 500),
                  &format, &bounds, nullptr, &lines),
        Ok);
    EXPECT_EQ(lines, 1);
}

TEST_F(GdiplusText, EllipsisTrimsTheLastVisibleLine)
{
    std::wstring const text = L"This lesson teaches how stones are captured when surrounded";
    // 22 pixels holds one line of this text, so both drawings show only the first line. The
    // trimmed one differs because its line ends in an ellipsis.
    RectF const box(10, 10, 120, 22);
    auto trimmed = draw(
        { text, box, StringAlignmentNear, StringAlignmentNear, StringTrimmingEllipsisCharacter });
    auto plain = draw({ text, box, StringAlignmentNear, StringAlignmentNear, StringTrimmingNone });
    EXPECT_EQ(ink_outside(*trimmed, box), 0);
    EXPECT_EQ(ink_outside(*plain, box), 0);
    EXPECT_FALSE(same_pixels(*trimmed, *plain));

    Canvas canvas(10, 10);
    Graphics graphics(canvas.dc);
    Font font(FontFamily::GenericSansSerif(), 12, FontStyleRegular, UnitPoint);
    StringFormat format(0, LANG_NEUTRAL);
    format.SetTrimming(StringTrimmingEllipsisCharacter);
    RectF bounds;
    INT fitted = 0;
    INT lines = 0;
    ASSERT_EQ(
        graphics.MeasureString(text.c_str(), -1, &font, box, &format, &bounds, &fitted, &lines),
        Ok);
    EXPECT_EQ(lines, 1);
    // Fewer characters fit than the string holds, since the text is cut after the one visible
    // line.
    EXPECT_LT(fitted, static_cast<INT>(text.size()));
}

TEST_F(GdiplusText, EmptyTextAndBadArgumentsDrawNothing)
{
    Canvas canvas(50, 30, paper);
    Graphics graphics(canvas.dc);
    Font font(FontFamily::GenericSansSerif(), 12, FontStyleRegular, UnitPoint);
    SolidBrush ink(Color(0xFF000000u));
    StringFormat format;
    // Empty text and a zero length succeed, and a null font or string fails. None of the four may
    // leave ink, as checked after the last call.
    EXPECT_EQ(graphics.DrawString(L"", -1, &font, RectF(0, 0, 50, 30), &format, &ink), Ok);
    EXPECT_EQ(graphics.DrawString(L"abc", 0, &font, RectF(0, 0, 50, 30), &format, &ink), Ok);
    EXPECT_NE(graphics.DrawString(L"abc", -1, nullptr, RectF(0, 0, 50, 30), &format, &ink), Ok);
    EXPECT_NE(graphics.DrawString(nullptr, -1, &font, RectF(0, 0, 50, 30), &format, &ink), Ok);
    EXPECT_EQ(count_differing(*canvas.surface, 0, 0, 50, 30, paper), 0);
    // The length counts characters: only "ab" is drawn.
    EXPECT_EQ(
        graphics.DrawString(L"ab\u56F4\u68CB", 2, &font, RectF(0, 0, 50, 30), &format, &ink), Ok);
    EXPECT_GT(count_differing(*canvas.surface, 0, 0, 50, 30, paper), 0);
}

TEST_F(GdiplusText, UnderlineAndBoldChangeTheInk)
{
    auto draw_style = [](INT style) {
        auto canvas = std::make_unique<Canvas>(120, 40, paper);
        Graphics graphics(canvas->dc);
        Font font(FontFamily::GenericSansSerif(), 12, style, UnitPoint);
        SolidBrush ink(Color(0xFF000000u));
        // A null StringFormat is passed and the status is not checked, so only the style changes
        // the ink.
        graphics.DrawString(L"Go game", -1, &font, RectF(0, 0, 120, 40), nullptr, &ink);
        return ink_box(*canvas->surface, paper);
    };
    auto regular = draw_style(FontStyleRegular);
    auto bold = draw_style(FontStyleBold);
    auto underline = draw_style(FontStyleUnderline);
    // Bold thickens strokes into more ink. Underline adds a line at or below the lowest glyph ink.
    EXPECT_GT(bold.pixels, regular.pixels);
    EXPECT_GT(underline.pixels, regular.pixels);
    EXPECT_GE(underline.bottom, regular.bottom);
}
