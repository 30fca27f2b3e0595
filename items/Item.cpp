// The item base: geometry, visibility, the base hit test and self-invalidation.
#include "items/Item.h"

#include "platform/win/WinUser.h"

#include <algorithm>

// The item that takes every mouse event from press to release; null when no item holds it.
CItem* g_pCapturedItem = nullptr;

CItem::CItem(HWND* phOwner)
    : m_phOwner(phOwner)
{
}

CItem::~CItem() = default;

BOOL CItem::Draw(Gdiplus::Graphics*, const Gdiplus::Rect& clip)
{
    if (!meets_clip(clip))
        return FALSE;
    return m_bVisible;
}

BOOL CItem::OnMouseEvent(int nEvent, UINT, const POINT* pt, int)
{
    // The captured item gets every event, even when it is hidden, disabled or the pointer is
    // outside it.
    if (g_pCapturedItem == this)
        return TRUE;
    if (!m_bVisible || !m_bEnabled)
        return FALSE;
    // The wheel goes to any visible, enabled item wherever the pointer is; every other event needs
    // a point inside.
    if (nEvent == ITEM_MOUSEWHEEL)
        return TRUE;
    return pt && hit_test(*pt);
}

void CItem::SetRect(const Gdiplus::Rect& rc)
{
    m_rect = rc;
}

void CItem::SetRect(const RECT& rc)
{
    // RECT {10, 20, 110, 70} becomes X 10, Y 20, width 100, height 50.
    SetRect(Gdiplus::Rect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top));
}

const Gdiplus::Rect* CItem::GetRect()
{
    return &m_rect;
}

void CItem::SetSize(const SIZE& size)
{
    SetRect(Gdiplus::Rect(m_rect.X, m_rect.Y, size.cx, size.cy));
}

Gdiplus::Size CItem::GetSize()
{
    return Gdiplus::Size(m_rect.Width, m_rect.Height);
}

void CItem::SetPos(const POINT& pt)
{
    SetPos(pt.x, pt.y);
}

void CItem::SetPos(int x, int y)
{
    m_rect.X = x;
    m_rect.Y = y;
}

Gdiplus::Point CItem::GetPos()
{
    return Gdiplus::Point(m_rect.X, m_rect.Y);
}

void CItem::Invalidate()
{
    // An item with no area has nothing on screen to repaint.
    if (m_rect.Width < 1 || m_rect.Height < 1)
        return;
    const HWND owner = owner_window();
    if (!owner)
        return; // no window yet: nothing to repaint
    // The area grows by one pixel on each side: X 10, Y 20, 100 × 50 gives {9, 19, 111, 71}.
    RECT area { m_rect.X - 1, m_rect.Y - 1, m_rect.X + m_rect.Width + 1,
        m_rect.Y + m_rect.Height + 1 };
    InvalidateRect(owner, &area, TRUE);
}

void CItem::SetVisible(BOOL bVisible)
{
    if (bVisible == m_bVisible)
        return;
    m_bVisible = bVisible;
    Invalidate();
}

void CItem::SetEnabled(BOOL bEnabled)
{
    // The flag is always stored. A hidden item is not repainted, since it shows nothing either
    // way.
    const BOOL changed = bEnabled != m_bEnabled;
    m_bEnabled = bEnabled;
    if (changed && m_bVisible)
        Invalidate();
}

BOOL CItem::hit_test(const POINT& pt) const
{
    // The sums use 64 bits so X plus Width cannot overflow int. The right and bottom edges lie
    // outside: X 10 with width 100 covers 10 to 109.
    const long long x = pt.x;
    const long long y = pt.y;
    return x >= m_rect.X && x < static_cast<long long>(m_rect.X) + m_rect.Width && y >= m_rect.Y
        && y < static_cast<long long>(m_rect.Y) + m_rect.Height;
}

BOOL CItem::meets_clip(const Gdiplus::Rect& clip) const
{
    const long long left = std::max<long long>(clip.X, m_rect.X);
    const long long top = std::max<long long>(clip.Y, m_rect.Y);
    const long long right = std::min<long long>(static_cast<long long>(clip.X) + clip.Width,
        static_cast<long long>(m_rect.X) + m_rect.Width);
    const long long bottom = std::min<long long>(static_cast<long long>(clip.Y) + clip.Height,
        static_cast<long long>(m_rect.Y) + m_rect.Height);
    // The comparisons are strict, so rectangles that only touch, or an empty one, do not meet.
    return right > left && bottom > top;
}
