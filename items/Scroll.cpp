// The scroll bar item: thumb arithmetic, dragging and drawing.
#include "items/Scroll.h"

#include "platform/win/WinUser.h"

#include <algorithm>
#include <limits>

namespace {

constexpr ARGB kTrackColour = 0x4011E47B;
constexpr ARGB kThumbColour = 0xFF11E47B;

// Saturates 64-bit intermediate results into the int range, so products such as height times view
// size cannot wrap.
int clamp_to_int(long long v)
{
    return static_cast<int>(
        std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

CScroll::CScroll(HWND* phOwner)
    : CItem(phOwner)
{
}

CScroll::~CScroll() = default;

// With min 0, range 10 and 4 free pixels, q is 2 and r is 2, so pixels 0 to 4 stand for 0, 3, 6, 8
// and 10.
int CScroll::position_of_pixel(int p) const
{
    const long long q = m_nUnitsPerPixel;
    const long long r = m_nLongSteps;
    if (p < r)
        return clamp_to_int(m_nMin + (q + 1) * p);
    return clamp_to_int(m_nMin + (q + 1) * r + q * (p - r));
}

// Reverses position_of_pixel; with q 2 and r 2, position 7 lies past the first 6 units, giving
// pixel 2 with remainder 1.
void CScroll::place_thumb_at(int c)
{
    const long long q = m_nUnitsPerPixel;
    const long long r = m_nLongSteps;
    const long long d = static_cast<long long>(c) - m_nMin;
    long long p = 0;
    long long remainder = 0;
    if (d < (q + 1) * r) {
        p = d / (q + 1);
        remainder = d % (q + 1);
    } else {
        const long long beyond = d - (q + 1) * r;
        p = r + (q != 0 ? beyond / q : 0);
        remainder = q != 0 ? beyond % q : 0;
    }
    // A position below min would give a negative pixel, so the thumb is held at 0.
    m_nThumbPos = p < 0 ? 0 : clamp_to_int(p);
    m_nRemainder = clamp_to_int(remainder);
}

void CScroll::apply_geometry(long long extent, long long range)
{
    const long long height = m_rect.Height;
    if (extent > 0) {
        // The thumb is the bar height scaled by view over extent, e.g. height 100, view 100 and
        // extent 400 give 25, then raised to m_nMinThumbLen if shorter.
        m_nThumbLen = clamp_to_int(height * m_nViewSize / extent);
        if (m_nThumbLen < m_nMinThumbLen)
            m_nThumbLen = m_nMinThumbLen;
    }
    const long long free = height - m_nThumbLen;
    // When the thumb fills the bar, q and r keep their previous values.
    if (free == 0)
        return;
    m_nUnitsPerPixel = std::max(1, clamp_to_int(range / free));
    m_nLongSteps = std::max(0, clamp_to_int(range % free));
}

void CScroll::SetRect(const Gdiplus::Rect& rc)
{
    m_rect = rc;
    if (m_nViewSize < rc.Height)
        m_nViewSize = rc.Height;
    // The position is read before the geometry changes so the thumb can be put back at the same
    // content position under the new q and r.
    const int c = position();
    const long long range = static_cast<long long>(m_nMax) - m_nMin;
    // The extent is range plus view, so the thumb covers view / (range + view) of the bar.
    apply_geometry(range + m_nViewSize, range);
    place_thumb_at(c);
    Invalidate();
}

int CScroll::SetScrollPos(int c)
{
    if (c < m_nMin)
        c = m_nMin;
    if (c > m_nMax)
        c = m_nMax;
    const int previous = position();
    place_thumb_at(c);
    Invalidate();
    return previous;
}

void CScroll::SetContentExtent(int extent)
{
    if (m_rect.Width < 1 || m_rect.Height < 1)
        return;
    if (extent < 0)
        extent = m_nViewSize;
    m_nMin = 0;
    // The maximum is the extent less the view, e.g. extent 500 and view 100 give 400.
    m_nMax = clamp_to_int(static_cast<long long>(extent) - m_nViewSize);
    const int c = std::min(position(), m_nMax);
    apply_geometry(extent, m_nMax);
    place_thumb_at(c);
    // When the content shrinks below the current position, the clamped position is posted to the
    // owner.
    if (position() >= m_nMax)
        post_position(position());
    Invalidate();
}

void CScroll::TrackThumb(POINT pt)
{
    const long long end = static_cast<long long>(m_rect.Height) - m_nThumbLen;
    // Centres the thumb on the mouse, e.g. bar top 50, thumb 20 and mouse at 80 give pixel 80 - 50
    // - 10 = 20.
    long long p = static_cast<long long>(pt.y) - m_rect.Y - m_nThumbLen / 2;
    bool past_end = false;
    if (p > end) {
        p = end;
        past_end = true;
    }
    if (p < 0)
        p = 0;
    // On the same pixel nothing is posted, unless the thumb sits on pixel 1 with a remainder, or
    // is pushed past the end with a remainder other than q; then the remainder is cleared and the
    // position posted.
    if (p == m_nThumbPos) {
        const bool stale_second_pixel = m_nThumbPos == 1 && m_nRemainder != 0;
        const bool stale_end = past_end && m_nRemainder != m_nUnitsPerPixel;
        if (!stale_second_pixel && !stale_end)
            return;
        m_nRemainder = 0;
    }
    m_nThumbPos = clamp_to_int(p);
    post_position(position());
}

void CScroll::post_position(int position)
{
    const HWND owner = owner_window();
    if (!owner)
        return;
    // Only the low 16 bits of the position go into the high word.
    const WPARAM wParam = MAKEWPARAM(SB_THUMBPOSITION, LOWORD(static_cast<unsigned>(position)));
    PostMessageW(owner, WM_VSCROLL, wParam, reinterpret_cast<LPARAM>(owner));
}

BOOL CScroll::OnMouseEvent(int nEvent, UINT nFlags, const POINT* pt, int nExtra)
{
    if (nEvent == ITEM_MOUSEMOVE) {
        if (!pt)
            return FALSE;
        if (m_bDragging)
            TrackThumb(*pt);
        // Moves during a drag are still reported as taken only when they are inside the bar.
        return hit_test(*pt);
    }
    // The base returns TRUE for the captured item, so a release outside the bar still ends the
    // drag.
    if (!CItem::OnMouseEvent(nEvent, nFlags, pt, nExtra))
        return FALSE;
    if (nEvent == ITEM_LBUTTONDOWN) {
        // Capture is set on press so the owner routes the following moves and the release here,
        // even outside the bar.
        g_pCapturedItem = this;
        m_bDragging = TRUE;
        if (pt)
            TrackThumb(*pt);
    } else if (nEvent == ITEM_LBUTTONUP) {
        m_bDragging = FALSE;
        g_pCapturedItem = nullptr;
    }
    return TRUE;
}

BOOL CScroll::Draw(Gdiplus::Graphics* g, const Gdiplus::Rect& clip)
{
    if (!meets_clip(clip) || !m_bVisible)
        return FALSE;
    Paint(g);
    return TRUE;
}

void CScroll::Paint(Gdiplus::Graphics* g)
{
    Gdiplus::SolidBrush track { Gdiplus::Color(kTrackColour) };
    g->FillRectangle(&track, m_rect);
    FillRoundRect(g, kThumbColour, m_rect.X, m_rect.Y + m_nThumbPos, m_rect.Width, m_nThumbLen);
}

void FillRoundRect(Gdiplus::Graphics* g, ARGB colour, int x, int y, int w, int h)
{
    Gdiplus::SolidBrush brush { Gdiplus::Color(colour) };
    // Two rectangles, inset 3 rows and 3 columns, form a cross; four 8×8 quarter pies fill the
    // corners, which overlap when w or h is under 8.
    g->FillRectangle(&brush, x, y + 3, w, h - 6);
    g->FillRectangle(&brush, x + 3, y, w - 6, h);
    g->FillPie(&brush, x, y, 8, 8, 180.0f, 90.0f);
    g->FillPie(&brush, x + w - 8, y, 8, 8, 270.0f, 90.0f);
    g->FillPie(&brush, x + w - 8, y + h - 8, 8, 8, 360.0f, 90.0f);
    g->FillPie(&brush, x, y + h - 8, 8, 8, 90.0f, 90.0f);
}
