// The player's progress bar: a skinned child window (BITMAP 133, five frames) that shows the
// position between two frame numbers, a thumb while hovered, and seeks when clicked.
#pragma once

#include "platform/mfc/Afx.h"

// Clicking the bar takes the clicked position and sends WM_NOTIFY to the parent: wParam the bar's
// id (IDC_PLAY_PROGRESS), lParam an NMMOUSE with hdr.code NM_LDOWN and dwItemData the new position.
class CPlayProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CPlayProgressCtrl)

public:
    CPlayProgressCtrl() = default;
    ~CPlayProgressCtrl() override;

    // Loads the skin and makes the child window (id IDC_PLAY_PROGRESS, empty rectangle). FALSE
    // when the skin cannot be loaded or measured, the parent is missing, or no window was made.
    BOOL Create(CWnd* pParent);
    // Stores both ends and puts the position at the minimum; no repaint.
    void SetRange(int nMin, int nMax);
    // Moves the position by nDelta, clamped to the range, and repaints the band around the thumb.
    void OffsetPos(int nDelta);
    int GetPos() const { return m_nPos; }
    // The skin's frame height: the height the owner gives the bar.
    int GetFrameHeight() const { return m_nFrameHeight; }
    // The thumb's centre (client x) for a position, and the position for a client x.
    int PosToX(int nPos) const;
    int XToPos(int x) const;
    // Draws the bar into pDC within rc (the client rectangle).
    void DrawBar(CDC* pDC, const RECT& rc);

    int m_nMin { 0 };
    int m_nMax { 100 };
    int m_nPos { 0 };
    BOOL m_bHover { FALSE };
    HCURSOR m_hLeaveCursor { nullptr };
    CBitmap m_bmpSkin;
    int m_nFrameWidth { 0 };
    int m_nFrameHeight { 0 };

protected:
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    int client_width() const;
    // Invalidates (with erasing) the full-height band from x0 - fw to x1 + fw.
    void invalidate_band(int x0, int x1);
};
