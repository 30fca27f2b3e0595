// Device contexts tied to a window: CPaintDC (BeginPaint/EndPaint around a WM_PAINT handler) and
// CClientDC (GetDC/ReleaseDC).
// [X] CPaintDC::m_ps with rcPaint, the bounding box of the update region
// [ ] CWindowDC (non-client drawing)
#pragma once

#include "platform/gdi/CDC.h"
#include "platform/mfc/Wnd.h"

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps {};

protected:
    HWND m_hWnd { nullptr };
};

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd { nullptr };
};
