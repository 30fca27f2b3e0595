// The push button: halves by state, the hover outline, press, click and latching.
#include "items/PushButton.h"

#include "platform/win/WinUser.h"

namespace {

// The number of rows at the bottom of the item that take no hits and lie outside the hover
// outline; a 40-row item has a 37-row hit rectangle.
constexpr int kDeadRows = 3;

} // namespace

CPushButton::CPushButton(HWND* phOwner)
    : CItem(phOwner)
{
}

CPushButton::~CPushButton() = default;

void CPushButton::update_hit_rect()
{
    // Every setter calls this so the hit rectangle follows each move and resize; an item under 4
    // rows high gets a hit rectangle that hit() never matches.
    m_rcHit = Gdiplus::Rect(m_rect.X, m_rect.Y, m_rect.Width, m_rect.Height - kDeadRows);
}

bool CPushButton::hit(const POINT* pt) const
{
    if (!pt)
        return false;
    // Widened to 64 bits so X + Width and Y + Height cannot overflow.
    const long long x = pt->x;
    const long long y = pt->y;
    return x >= m_rcHit.X && x < static_cast<long long>(m_rcHit.X) + m_rcHit.Width && y >= m_rcHit.Y
        && y < static_cast<long long>(m_rcHit.Y) + m_rcHit.Height;
}

void CPushButton::SetRect(const Gdiplus::Rect& rc)
{
    m_rect = rc;
    update_hit_rect();
}

void CPushButton::SetSize(const SIZE& size)
{
    SetRect(Gdiplus::Rect(m_rect.X, m_rect.Y, size.cx, size.cy));
}

void CPushButton::SetPos(int x, int y)
{
    m_rect.X = x;
    m_rect.Y = y;
    update_hit_rect();
}

BOOL CPushButton::Draw(Gdiplus::Graphics* g, const Gdiplus::Rect& clip)
{
    if (!meets_clip(clip) || !m_bVisible)
        return FALSE;
    Gdiplus::Image* image = m_image.m_pImage;
    // Without a usable image the button still returns TRUE, as though it had drawn.
    if (!image || image->GetLastStatus() != Gdiplus::Ok)
        return TRUE;
    const UINT width = image->GetWidth();
    if (width == 0)
        return TRUE;
    // Each half is width / 2 wide, so an odd width leaves the last column unused, e.g. 81 gives
    // source columns 0..39 and 40..79.
    const INT half = static_cast<INT>(width / 2);
    const INT height = static_cast<INT>(image->GetHeight());
    const INT source_x = m_nState == 3 ? half : 0;
    g->DrawImage(image, m_rect, source_x, 0, half, height, Gdiplus::UnitPixel);
    if (m_nState == 1) {
        Gdiplus::Pen outline(Gdiplus::Color(0xFFFFFFFF), 1.0f);
        g->DrawRectangle(&outline, m_rcHit.X, m_rcHit.Y, m_rcHit.Width, m_rcHit.Height);
    }
    return TRUE;
}

BOOL CPushButton::OnMouseEvent(int nEvent, UINT, const POINT* pt, int)
{
    if (nEvent == ITEM_MOUSEMOVE)
        return OnMouseMove(pt);
    if (nEvent == ITEM_MOUSELEAVE) {
        // Leaving clears only hover; a pressed or latched button keeps its state.
        if (m_nState == 1) {
            m_nState = 0;
            Invalidate();
        }
        return FALSE;
    }
    // Another item's capture blocks presses and releases here, though moves and leave above still
    // get through.
    if (g_pCapturedItem && g_pCapturedItem != this)
        return FALSE;
    if (!m_bVisible || !m_bEnabled || !hit(pt))
        return FALSE;
    // A press on a latched button is ignored but still counts as taken, and so does a release when
    // the button is not pressed.
    if (nEvent == ITEM_LBUTTONDOWN && m_nState != 3)
        OnLButtonDown();
    else if (nEvent == ITEM_LBUTTONUP)
        OnLButtonUp();
    return TRUE;
}

BOOL CPushButton::OnMouseMove(const POINT* pt)
{
    const bool inside = hit(pt);
    if (m_nState == 2 || m_nState == 3)
        return inside;
    if (inside) {
        if (m_nState != 1) {
            m_nState = 1;
            Invalidate();
        }
        return TRUE;
    }
    if (m_nState == 1) {
        m_nState = 0;
        Invalidate();
    }
    return FALSE;
}

void CPushButton::OnLButtonDown()
{
    if (m_nState == 2)
        return;
    m_nState = 2;
    Invalidate();
}

void CPushButton::OnLButtonUp()
{
    if (m_nState != 2)
        return;
    // The state stays 2; only SetCheck(TRUE) takes the button out of pressed.
    notify(2);
    Invalidate();
}

void CPushButton::SetCheck(BOOL bCheck)
{
    if (bCheck) {
        if (m_nState == 3)
            return;
        m_nState = 3;
        // Posts the same code as a click, so an owner that answers a click with SetCheck(TRUE)
        // causes no loop: the repeated call returns early in state 3.
        notify(2);
        Invalidate();
        return;
    }
    if (m_nState != 3)
        return;
    POINT cursor { 0, 0 };
    const HWND owner = owner_window();
    // If the cursor cannot be read or converted, the button falls back to normal; the hover test
    // uses the full item rectangle, not the hit rectangle.
    const bool known = GetCursorPos(&cursor) && owner && ScreenToClient(owner, &cursor);
    m_nState = known && hit_test(cursor) ? 1 : 0;
    notify(3);
    Invalidate();
}

void CPushButton::notify(LPARAM code)
{
    const HWND owner = owner_window();
    if (!owner)
        return;
    PostMessageW(owner, WM_PUSHBUTTON_NOTIFY, static_cast<WPARAM>(m_nID), code);
}
