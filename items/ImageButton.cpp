// The image button: frame choice by state, press, drag and click.
#include "items/ImageButton.h"

#include "platform/win/WinUser.h"

CImageButton::CImageButton(HWND* phOwner)
    : CItem(phOwner)
{
}

CImageButton::~CImageButton() = default;

BOOL CImageButton::Draw(Gdiplus::Graphics* g, const Gdiplus::Rect& clip)
{
    // Outside the clip or hidden, the button draws nothing and reports FALSE; a missing or failed
    // image still reports TRUE.
    if (!meets_clip(clip) || !m_bVisible)
        return FALSE;
    Gdiplus::Image* image = m_image.m_pImage;
    if (!image || image->GetLastStatus() != Gdiplus::Ok)
        return TRUE;
    const UINT width = image->GetWidth();
    if (width == 0)
        return TRUE;
    // Each frame is a quarter of the strip. For a 400-pixel strip, normal starts at 0, hover at
    // 100 and pressed at 200, each 100 wide. The source height is the item's, not the image's.
    UINT source_x = 0;
    if (m_nState == 1)
        source_x = width / 4;
    else if (m_nState == 2)
        source_x = width / 2;
    g->DrawImage(image, m_rect, static_cast<INT>(source_x), 0, static_cast<INT>(width / 4),
        m_rect.Height, Gdiplus::UnitPixel);
    return TRUE;
}

BOOL CImageButton::OnMouseEvent(int nEvent, UINT nFlags, const POINT* pt, int nExtra)
{
    if (nEvent == ITEM_MOUSEMOVE)
        return OnMouseMove(pt);
    if (nEvent == ITEM_MOUSELEAVE) {
        OnMouseLeave();
        return FALSE;
    }
    // Past the base filter go only the captured item or a visible, enabled button under the
    // pointer. A second press while already pressed is ignored.
    if (!CItem::OnMouseEvent(nEvent, nFlags, pt, nExtra))
        return FALSE;
    if (nEvent == ITEM_LBUTTONDOWN && m_nState != 2)
        OnLButtonDown();
    else if (nEvent == ITEM_LBUTTONUP)
        OnLButtonUp(pt);
    return TRUE;
}

BOOL CImageButton::OnMouseMove(const POINT* pt)
{
    // Hover is taken only from the normal state and given up only from hover, so a press survives
    // the pointer moving out.
    if (pt && hit_test(*pt)) {
        if (m_nState == 0) {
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

void CImageButton::OnMouseLeave()
{
    if (m_nState != 1)
        return;
    m_nState = 0;
    Invalidate();
}

void CImageButton::OnLButtonDown()
{
    // While this button holds the capture, the base filter passes the release here even when it
    // lands outside the button.
    g_pCapturedItem = this;
    m_nState = 2;
    Invalidate();
}

void CImageButton::OnLButtonUp(const POINT* pt)
{
    if (m_nState != 2)
        return;
    if (g_pCapturedItem == this)
        g_pCapturedItem = nullptr;
    if (pt && hit_test(*pt)) {
        m_nState = 1;
        const HWND owner = owner_window();
        if (owner)
            PostMessageW(owner, WM_COMMAND, MAKEWPARAM(LOWORD(m_nID), BN_CLICKED),
                reinterpret_cast<LPARAM>(owner));
    } else {
        m_nState = 0;
    }
    Invalidate();
}
