// CPoint, CSize and CRect.
#include "platform/mfc/Geometry.h"

#include <gtest/gtest.h>

TEST(MfcGeometry, PtInRectTakesLeftAndTopEdgesButNotRightAndBottom)
{
    const CRect logo(855, 23, 931, 88);
    struct Case {
        POINT point;
        bool inside;
    };
    const Case cases[] = {
        { { 855, 23 }, true },
        { { 930, 87 }, true },
        { { 931, 50 }, false },
        { { 900, 88 }, false },
        { { 854, 50 }, false },
        { { 900, 22 }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(logo.PtInRect(c.point) == TRUE, c.inside) << c.point.x << "," << c.point.y;
}

TEST(MfcGeometry, RectArithmeticKeepsEdgesConsistent)
{
    CRect rect(10, 20, 110, 70);
    EXPECT_EQ(rect.Width(), 100);
    EXPECT_EQ(rect.Height(), 50);
    rect.InflateRect(1, 1);
    EXPECT_EQ(rect, CRect(9, 19, 111, 71));
    rect.OffsetRect(-9, -19);
    EXPECT_EQ(rect, CRect(0, 0, 102, 52));
    rect.DeflateRect(2, 2, 0, 0);
    EXPECT_EQ(rect, CRect(2, 2, 102, 52));
    EXPECT_EQ(rect.CenterPoint(), CPoint(52, 27));

    CRect overlap;
    EXPECT_TRUE(overlap.IntersectRect(CRect(0, 0, 10, 10), CRect(5, 5, 20, 20)));
    EXPECT_EQ(overlap, CRect(5, 5, 10, 10));
    EXPECT_FALSE(overlap.IntersectRect(CRect(0, 0, 10, 10), CRect(10, 0, 20, 10)));
    EXPECT_TRUE(overlap.IsRectNull());

    CRect both;
    both.UnionRect(CRect(0, 0, 10, 10), CRect(20, 5, 30, 30));
    EXPECT_EQ(both, CRect(0, 0, 30, 30));

    CRect flipped(10, 10, 0, 0);
    EXPECT_TRUE(flipped.IsRectEmpty());
    flipped.NormalizeRect();
    EXPECT_EQ(flipped, CRect(0, 0, 10, 10));

    LPRECT raw = rect;
    raw->left = 50;
    EXPECT_EQ(rect.left, 50);
}

TEST(MfcGeometry, PointFromLParamIsSigned16Bit)
{
    CPoint point(static_cast<LPARAM>(MAKELPARAM(static_cast<WORD>(-3), 700)));
    EXPECT_EQ(point, CPoint(-3, 700));
    EXPECT_EQ(CPoint(5, 5) - CPoint(2, 1), CSize(3, 4));
    EXPECT_EQ(CPoint(5, 5) + CSize(1, -1), CPoint(6, 4));
}
