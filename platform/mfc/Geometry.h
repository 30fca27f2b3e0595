// The class library's value types for points, sizes and rectangles, over POINT, SIZE and RECT.
// [X] CPoint, CSize: arithmetic, comparison, construction from a packed lParam
// [X] CRect: Width/Height, PtInRect (left/top inside, right/bottom outside), Offset/Inflate/
//     Deflate, Intersect/Union, Normalize, conversion to LPRECT/LPCRECT
#pragma once

#include "platform/base/Types.h"

#include <algorithm>

// CSize derives from SIZE and adds no data members, so it can be passed wherever a SIZE or SIZE
// reference is expected.
class CSize : public SIZE {
public:
    CSize() noexcept
        : SIZE { 0, 0 }
    {
    }
    CSize(int width, int height) noexcept
        : SIZE { width, height }
    {
    }
    CSize(SIZE size) noexcept
        : SIZE(size)
    {
    }

    bool operator==(const SIZE& other) const { return cx == other.cx && cy == other.cy; }
    bool operator!=(const SIZE& other) const { return !(*this == other); }
    CSize operator+(SIZE other) const { return CSize(cx + other.cx, cy + other.cy); }
    // Subtraction is per axis: CSize(5, 7) - CSize(2, 3) gives CSize(3, 4).
    CSize operator-(SIZE other) const { return CSize(cx - other.cx, cy - other.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
    void operator+=(SIZE other)
    {
        cx += other.cx;
        cy += other.cy;
    }
    void operator-=(SIZE other)
    {
        cx -= other.cx;
        cy -= other.cy;
    }
};

// CPoint derives from POINT and adds no data members, so a CPoint can go anywhere a POINT is
// taken.
class CPoint : public POINT {
public:
    CPoint() noexcept
        : POINT { 0, 0 }
    {
    }
    CPoint(int x_, int y_) noexcept
        : POINT { x_, y_ }
    {
    }
    CPoint(POINT point) noexcept
        : POINT(point)
    {
    }
    // This reads a size as the point at that offset from the origin, so CSize(3, 4) becomes
    // CPoint(3, 4).
    CPoint(SIZE size) noexcept
        : POINT { size.cx, size.cy }
    {
    }
    // The signed 16-bit x and y packed in a message's lParam.
    explicit CPoint(LPARAM packed) noexcept
        : POINT { GET_X_LPARAM(packed), GET_Y_LPARAM(packed) }
    {
    }

    void Offset(int dx, int dy)
    {
        x += dx;
        y += dy;
    }
    void Offset(POINT point) { Offset(point.x, point.y); }
    void Offset(SIZE size) { Offset(size.cx, size.cy); }
    void SetPoint(int x_, int y_)
    {
        x = x_;
        y = y_;
    }

    bool operator==(const POINT& other) const { return x == other.x && y == other.y; }
    bool operator!=(const POINT& other) const { return !(*this == other); }
    void operator+=(SIZE size) { Offset(size); }
    // Subtracting is done by offsetting with the negated components, so (5, 5) -= SIZE {2, 3}
    // gives (3, 2).
    void operator-=(SIZE size) { Offset(-size.cx, -size.cy); }
    void operator+=(POINT point) { Offset(point); }
    void operator-=(POINT point) { Offset(-point.x, -point.y); }
    CPoint operator+(SIZE size) const { return CPoint(x + size.cx, y + size.cy); }
    CPoint operator-(SIZE size) const { return CPoint(x - size.cx, y - size.cy); }
    CPoint operator+(POINT point) const { return CPoint(x + point.x, y + point.y); }
    // Point minus point is a distance, so the result is a CSize: (5, 7) - (2, 3) gives CSize(3,
    // 4).
    CSize operator-(POINT point) const { return CSize(x - point.x, y - point.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
};

// CRect derives from RECT, so it can be handed to any API taking RECT; nothing keeps it
// normalized.
class CRect : public RECT {
public:
    CRect() noexcept
        : RECT { 0, 0, 0, 0 }
    {
    }
    CRect(int l, int t, int r, int b) noexcept
        : RECT { l, t, r, b }
    {
    }
    CRect(const RECT& rect) noexcept
        : RECT(rect)
    {
    }
    // A null pointer gives an all-zero rectangle instead of reading through it.
    CRect(LPCRECT rect) noexcept
        : RECT(rect ? *rect : RECT { 0, 0, 0, 0 })
    {
    }
    // CRect(LPCRECT) turns a null pointer into an all-zero rectangle, so a null argument here
    // counts as empty and is dropped like any other empty rectangle.
    CRect(POINT point, SIZE size) noexcept
        : RECT { point.x, point.y, point.x + size.cx, point.y + size.cy }
    {
    }
    CRect(POINT top_left, POINT bottom_right) noexcept
        : RECT { top_left.x, top_left.y, bottom_right.x, bottom_right.y }
    {
    }

    // Width and Height are plain differences, so an inverted rectangle reports a negative value.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division truncates toward zero: (1, 1, 4, 4) has centre (2, 2), not (2.5, 2.5).
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    // These conversions let a CRect be passed straight to a function that takes LPRECT or LPCRECT.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    // Empty when it has no area (zero or negative width or height).
    BOOL IsRectEmpty() const { return (Width() <= 0 || Height() <= 0) ? TRUE : FALSE; }
    // Null is stricter than empty: (5, 5, 5, 5) is empty but not null, because null needs all four
    // edges to be zero.
    BOOL IsRectNull() const
    {
        return (left == 0 && top == 0 && right == 0 && bottom == 0) ? TRUE : FALSE;
    }
    // The left and top edges are inside, the right and bottom edges are not.
    BOOL PtInRect(POINT point) const
    {
        // For (0, 0, 10, 10), the point (0, 0) is inside, while (10, 5) and (5, 10) are outside.
        return (point.x >= left && point.x < right && point.y >= top && point.y < bottom) ? TRUE
                                                                                          : FALSE;
    }
    BOOL EqualRect(LPCRECT other) const
    {
        // A null `other` never compares equal.
        return (other && left == other->left && top == other->top && right == other->right
                   && bottom == other->bottom)
            ? TRUE
            : FALSE;
    }

    void SetRect(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void CopyRect(LPCRECT source)
    {
        // A null source leaves this rectangle unchanged.
        if (source)
            *static_cast<RECT*>(this) = *source;
    }

    void OffsetRect(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetRect(POINT point) { OffsetRect(point.x, point.y); }
    void OffsetRect(SIZE size) { OffsetRect(size.cx, size.cy); }
    void MoveToX(int x)
    {
        // The right edge must move before `left` is overwritten, because it uses the old left to
        // keep the width: (10, _, 30, _) moved to x 50 becomes (50, _, 70, _).
        right += x - left;
        left = x;
    }
    void MoveToY(int y)
    {
        // The bottom edge is updated first for the same reason, so the height is kept.
        bottom += y - top;
        top = y;
    }
    void MoveToXY(int x, int y)
    {
        MoveToX(x);
        MoveToY(y);
    }
    void MoveToXY(POINT point) { MoveToXY(point.x, point.y); }

    void InflateRect(int dx, int dy) { InflateRect(dx, dy, dx, dy); }
    void InflateRect(SIZE size) { InflateRect(size.cx, size.cy); }
    // Positive values push every edge outward and negative ones pull it inward: (10, 10, 20, 20)
    // inflated by (1, 2, 3, 4) gives (9, 8, 23, 24).
    void InflateRect(int l, int t, int r, int b)
    {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    // Deflating past half the width or height leaves an inverted rectangle, which IsRectEmpty then
    // reports as empty.
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(SIZE size) { InflateRect(-size.cx, -size.cy); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }

    // Swapping the edges makes right >= left and bottom >= top, so (10, 0, 0, 10) becomes (0, 0,
    // 10, 10).
    void NormalizeRect()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    // Sets this to the overlap of both; FALSE (and an all-zero rectangle) when they do not overlap.
    BOOL IntersectRect(LPCRECT a, LPCRECT b)
    {
        // With a null input this rectangle is left untouched, unlike the no-overlap case, which
        // clears it.
        if (!a || !b)
            return FALSE;
        // (0, 0, 10, 10) and (5, 5, 20, 20) give (5, 5, 10, 10). Rectangles that only share an
        // edge, such as (0, 0, 5, 5) and (5, 0, 10, 5), give zero width and count as not
        // overlapping.
        CRect result(std::max(a->left, b->left), std::max(a->top, b->top),
            std::min(a->right, b->right), std::min(a->bottom, b->bottom));
        if (result.IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        *this = result;
        return TRUE;
    }
    // Sets this to the smallest rectangle holding both; empty ones are left out.
    BOOL UnionRect(LPCRECT a, LPCRECT b)
    {
        CRect first(a), second(b);
        if (first.IsRectEmpty()) {
            *this = second;
        } else if (second.IsRectEmpty()) {
            *this = first;
        } else {
            SetRect(std::min(first.left, second.left), std::min(first.top, second.top),
                std::max(first.right, second.right), std::max(first.bottom, second.bottom));
        }
        // If both inputs are empty, `second` was copied in above, and it is cleared here to all
        // zeros.
        if (IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        return TRUE;
    }

    CRect& operator=(const RECT& rect)
    {
        *static_cast<RECT*>(this) = rect;
        return *this;
    }
    // This goes through EqualRect, so all four edges must match exactly; (0, 0, 0, 0) and (1, 1,
    // 1, 1) are both empty but not equal.
    bool operator==(const RECT& other) const { return EqualRect(&other) == TRUE; }
    bool operator!=(const RECT& other) const { return !(*this == other); }
    void operator+=(POINT point) { OffsetRect(point); }
    void operator-=(POINT point) { OffsetRect(-point.x, -point.y); }
    CRect operator+(POINT point) const
    {
        CRect result(*this);
        result.OffsetRect(point);
        return result;
    }
    CRect operator-(POINT point) const
    {
        CRect result(*this);
        result.OffsetRect(-point.x, -point.y);
        return result;
    }
    // The result starts all-zero, and IntersectRect clears it again when there is no overlap, so a
    // miss always yields (0, 0, 0, 0).
    CRect operator&(const RECT& other) const
    {
        CRect result;
        result.IntersectRect(this, &other);
        return result;
    }
    // Empty operands are left out, so an empty rectangle | r yields r, or all zeros when r is
    // empty too.
    CRect operator|(const RECT& other) const
    {
        CRect result;
        result.UnionRect(this, &other);
        return result;
    }
};
