// The knowledge-point box: the text item's drawing and states plus the hover and selection
// frames, and the play request for the point's frame range.
#include "app/KownledgePoint.h"

#include "content/Messages.h"
#include "content/MsgPlayData.h"
#include "platform/win/WinUser.h"

namespace {

constexpr WORD kFrameStripId = 157;
constexpr int kFrameMargin = 5; // each frame is the box grown by 5 pixels on every side

} // namespace

CKownledgePoint::CKownledgePoint(HWND* phOwner)
    : CText(phOwner)
{
}

CKownledgePoint::~CKownledgePoint() = default;

BOOL CKownledgePoint::Draw(Gdiplus::Graphics* g, const Gdiplus::Rect& clip)
{
    if (!CText::Draw(g, clip))
        return FALSE;
    if (m_nFrameState == 0)
        return TRUE;
    // Loaded on the first draw that needs it; a failed load is tried again next time.
    if (!m_imgFrame.IsLoaded() && !m_imgFrame.LoadFromResource(L"PNG", kFrameStripId))
        return TRUE;
    Gdiplus::Image* strip = m_imgFrame.m_pImage;
    const INT source_x = m_nFrameState == 1 ? 0 : static_cast<INT>(strip->GetWidth() / 2);
    const INT w = m_rect.Width + 2 * kFrameMargin;
    const INT h = m_rect.Height + 2 * kFrameMargin;
    g->DrawImage(strip, Gdiplus::Rect(m_rect.X - kFrameMargin, m_rect.Y - kFrameMargin, w, h),
        source_x, 0, w, h, Gdiplus::UnitPixel);
    return TRUE;
}

BOOL CKownledgePoint::OnMouseEvent(int nEvent, UINT nFlags, const POINT* pt, int nExtra)
{
    if (!CText::OnMouseEvent(nEvent, nFlags, pt, nExtra)) {
        if (m_nFrameState == 1)
            m_nFrameState = 0;
        return FALSE;
    }
    if (nEvent == ITEM_MOUSEMOVE && m_nFrameState != 2)
        m_nFrameState = 1;
    else if (nEvent == ITEM_LBUTTONDOWN)
        m_nFrameState = 2;
    return TRUE;
}

void CKownledgePoint::OnLButtonDblClk(UINT, const POINT*)
{
    Play();
    if (m_nState != 1)
        m_nState = 1;
}

BOOL CKownledgePoint::OnKey(UINT key)
{
    if (key == VK_RETURN)
        Play();
    else
        m_nFrameState = m_nFrameState == 2 ? 0 : 2;
    return TRUE;
}

void CKownledgePoint::InvalidateScrolled(int pos)
{
    if (m_rect.Width < 1 || m_rect.Height < 1)
        return;
    const HWND owner = owner_window();
    if (!owner)
        return;
    const RECT area { m_rect.X - 6, m_rect.Y - pos - 6, m_rect.X + m_rect.Width + 12,
        m_rect.Y + m_rect.Height - pos + 12 };
    InvalidateRect(owner, &area, TRUE);
}

void CKownledgePoint::Play()
{
    auto* request = new CMsgPlayData(CString(), m_strText, m_nStartFrame, m_nEndFrame);
    request->m_nLessonIndex = m_nLessonIndex;
    const HWND owner = owner_window();
    // A request that cannot be posted has no receiver to free it.
    if (!owner
        || !PostMessageW(owner, WM_PLAY_KNOWLEDGE_POINT, reinterpret_cast<WPARAM>(request), 0))
        delete request;
}
