// The splash screen: picture, five-second timer, double-buffered painting.
#include "app/SplashScreenDlg.h"

#include "app/Resource.h"

// Paints a picture held by the dialog through an off-screen bitmap and closes the dialog on its
// timer. OnInitDialog sets the final size, centres the window, loads the picture and starts the
// timer. OnPaint stretches the whole picture into a memory bitmap and copies only the invalid
// rectangle to the screen. OnEraseBkgnd erases nothing, and the first timer tick ends the dialog
// with IDCANCEL.
IMPLEMENT_DYNAMIC(CSplashScreenDlg, CDialogEx)

BEGIN_MESSAGE_MAP(CSplashScreenDlg, CDialogEx)
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CSplashScreenDlg::CSplashScreenDlg()
    : CDialogEx(IDD_SPLASHSCREEN, nullptr)
{
}

CSplashScreenDlg::~CSplashScreenDlg() = default;

BOOL CSplashScreenDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // The size is set before CenterWindow, which centres using the window's current size.
    MoveWindow(0, 0, 600, 338, TRUE);
    // The owner (the main window) is still hidden, so this centres on the work area.
    CenterWindow();
    m_image.LoadFromResource(L"JPG", IDB_SPLASH);
    SetTimer(IDT_SPLASH, SPLASH_DURATION_MS, nullptr);
    return TRUE;
}

BOOL CSplashScreenDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
        return TRUE;
    return CDialogEx::PreTranslateMessage(pMsg);
}

void CSplashScreenDlg::OnPaint()
{
    CPaintDC dc(this);
    if (!m_image.IsLoaded())
        return;

    CRect rcClient;
    GetClientRect(&rcClient);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, rcClient.Width(), rcClient.Height());
    CDC memDC;
    memDC.CreateCompatibleDC(&dc);
    CBitmap* pOldBitmap = memDC.SelectObject(&bitmap);
    {
        // The Graphics object is scoped so it is destroyed before BitBlt copies the memory bitmap.
        Gdiplus::Graphics graphics(memDC.GetSafeHdc());
        graphics.DrawImage(m_image.m_pImage, 0, 0, rcClient.Width(), rcClient.Height());
    }
    const RECT& rcPaint = dc.m_ps.rcPaint;
    dc.BitBlt(rcPaint.left, rcPaint.top, rcPaint.right - rcPaint.left, rcPaint.bottom - rcPaint.top,
        &memDC, rcPaint.left, rcPaint.top, SRCCOPY);
    // The old bitmap goes back into memDC before the bitmap and memDC are destroyed at the end of
    // the method.
    memDC.SelectObject(pOldBitmap);
}

void CSplashScreenDlg::OnTimer(UINT_PTR)
{
    Default();
    OnCancel();
}

BOOL CSplashScreenDlg::OnEraseBkgnd(CDC*)
{
    return TRUE;
}
