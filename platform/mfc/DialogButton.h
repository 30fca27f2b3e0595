// The push button of dialog templates ("Button"): a child window that draws a plain raised box and
// sends WM_COMMAND (id, BN_CLICKED) to its parent when pressed and released over it.
// [X] mouse click with capture, default-button frame, centred caption (while GDI+ runs)
// [ ] keyboard (space) clicks, focus rectangle
#pragma once

#include "platform/mfc/DialogTemplate.h"
#include "platform/mfc/Wnd.h"

namespace platform {

class DialogButton : public CWnd {
public:
    // Makes the button's window in `parent` at `rect` (pixels); false when it was not made.
    bool create(CWnd& parent, const DialogItemTemplate& item, const RECT& rect);
    bool is_default() const { return m_default; }
    bool is_pressed() const { return m_pressed; }

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    void draw_caption(CDC& dc, const RECT& area);

    bool m_default { false };
    bool m_pressed { false };
};

} // namespace platform
