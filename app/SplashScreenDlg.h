// The splash screen: a borderless 600 x 338 picture in the middle of the screen that closes itself
// after five seconds. Enter and Esc are swallowed; clicks do nothing.
#pragma once

#include "items/ResImage.h"
#include "platform/mfc/Afx.h"

class CSplashScreenDlg : public CDialogEx {
    DECLARE_DYNAMIC(CSplashScreenDlg)

public:
    // No parent of its own: the application's main window becomes its owner.
    CSplashScreenDlg();
    ~CSplashScreenDlg() override;

    // Swallows WM_KEYDOWN of Enter and Esc; Alt+F4 (a system key) still closes the splash.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The picture ("JPG" 149), stretched over the client area; empty when it did not load.
    CResImage m_image;

protected:
    // Size 600 x 338, centred, picture loaded, timer 1 at 5000 ms.
    BOOL OnInitDialog() override;

    afx_msg void OnPaint();
    // Any timer ends the dialog with IDCANCEL.
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};
