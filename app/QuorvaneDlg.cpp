// The main window: initialisation, painting, layout, the logo, input routing to the items, page
// switching and the hand-off of play requests to the lesson store and the player.
#include "app/QuorvaneDlg.h"

#include "app/AboutDlg.h"
#include "app/Resource.h"
#include "app/SplashScreenDlg.h"
#include "content/Messages.h"
#include "content/MsgPlayData.h"
#include "platform/base/WinError.h"
#include "platform/kernel/File.h"
#include "platform/kernel/Resource.h"
#include "platform/kernel/Thread.h"
#include "player/CartoonPlayDlg.h"

#include <cstdio>
#include <string>

// Every copy opens the same name, so only the first one creates the mutex and later ones find it
// existing.
const wchar_t* const CQuorvaneDlg::kInstanceMutexName = L"07A0D7454F964DF195AA129E5D6A9E24";

namespace {

constexpr int kWindowWidth = 1140;
constexpr int kWindowHeight = 732;
// The top band is drawn from the background picture; the rest of the client area is filled with
// kBodyColour.
constexpr int kBandHeight = 88;
constexpr ARGB kBodyColour = 0xFF88E785;
// Alpha 0x40: a faint white laid over the logo while the pointer is on it.
constexpr ARGB kLogoHoverColour = 0x40FFFFFF;
// The logo picture holds this many frames side by side.
constexpr int kLogoFrames = 5;
// Presses at or above this client y drag the window without asking the tabs and pages.
constexpr int kDragBandBottom = 40;
// A drag moves the window once the cursor is this far from the anchor in x or y.
constexpr int kDragStep = 5;

// Tovanel已经在运行啦！
constexpr const wchar_t* kAlreadyRunning = L"Tovanel\u5DF2\u7ECF\u5728\u8FD0\u884C\u5566\uFF01";
constexpr const wchar_t* kProductName = L"Tovanel";
// 这一课现在打不开。
constexpr const wchar_t* kLessonCannotOpen
    = L"\u8FD9\u4E00\u8BFE\u73B0\u5728\u6253\u4E0D\u5F00\u3002";

// The intersection of two rectangles; empty (width or height below 1) when they do not overlap.
Gdiplus::Rect intersect(const Gdiplus::Rect& a, const Gdiplus::Rect& b)
{
    // For (0, 0, 100, 88) and (50, 60, 200, 200) this gives (50, 60, 50, 28). Rectangles that do
    // not meet give a zero or negative width or height.
    const int x = a.X > b.X ? a.X : b.X;
    const int y = a.Y > b.Y ? a.Y : b.Y;
    const int right = a.GetRight() < b.GetRight() ? a.GetRight() : b.GetRight();
    const int bottom = a.GetBottom() < b.GetBottom() ? a.GetBottom() : b.GetBottom();
    return Gdiplus::Rect(x, y, right - x, bottom - y);
}

bool has_area(const Gdiplus::Rect& r)
{
    return r.Width >= 1 && r.Height >= 1;
}

// Asks the items in order; TRUE as soon as one takes the event.
BOOL ask_items(
    std::initializer_list<CItem*> items, int nEvent, UINT nFlags, const POINT* pt, int nExtra = 0)
{
    for (CItem* item : items) {
        if (item->OnMouseEvent(nEvent, nFlags, pt, nExtra))
            return TRUE;
    }
    return FALSE;
}

} // namespace

IMPLEMENT_DYNAMIC(CQuorvaneDlg, CDialogEx)

BEGIN_MESSAGE_MAP(CQuorvaneDlg, CDialogEx)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_QUERYDRAGICON()
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDBLCLK()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_MOUSEHWHEEL()
ON_BN_CLICKED(IDC_MINIMIZE, &CQuorvaneDlg::OnMinimize)
ON_BN_CLICKED(IDC_CLOSE, &CQuorvaneDlg::OnCloseButton)
ON_MESSAGE(WM_PUSHBUTTON_NOTIFY, &CQuorvaneDlg::OnTabChanged)
ON_MESSAGE(WM_PLAY_LESSON, &CQuorvaneDlg::OnPlayLesson)
ON_MESSAGE(WM_PLAY_KNOWLEDGE_POINT, &CQuorvaneDlg::OnPlayLesson)
ON_MESSAGE(WM_MOVIE_EXTRACTED, &CQuorvaneDlg::OnMovieExtracted)
ON_MESSAGE(WM_PLAYER_SHOWN, &CQuorvaneDlg::OnPlayerShown)
ON_MESSAGE(WM_PLAYER_CLOSED, &CQuorvaneDlg::OnPlayerClosed)
ON_MESSAGE(WM_CLOSE_REQUEST, &CQuorvaneDlg::OnCloseRequest)
END_MESSAGE_MAP()

CQuorvaneDlg::CQuorvaneDlg(CWnd* pParent)
    : CDialogEx(IDD_QUORVANE_DIALOG, pParent)
    , m_btnTabLessons(&m_hWnd)
    , m_btnTabKPoints(&m_hWnd)
    , m_btnClose(&m_hWnd)
    , m_btnMinimize(&m_hWnd)
    , m_lessonCatalog(&m_hWnd)
    , m_kpCatalog(&m_hWnd)
    , m_resDecode(&m_hWnd)
{
    m_hIcon = ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
}

CQuorvaneDlg::~CQuorvaneDlg()
{
    // A window that still exists is destroyed by the base class without OnDestroy: end the
    // player and the worker here so neither outlives this object.
    DestroyPlayer();
    m_resDecode.Cancel();
}

// ---- Initialisation
// -------------------------------------------------------------------------------

BOOL CQuorvaneDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();

    // Modal, so initialisation waits until the splash closes. It runs before the single-instance
    // check, so a second copy shows it too.
    ShowSplash();

    m_hInstanceMutex = CreateMutexW(nullptr, FALSE, kInstanceMutexName);
    // Read right after CreateMutexW: ERROR_ALREADY_EXISTS means another copy holds the mutex. The
    // handle is still stored, and OnDestroy closes it once OnCancel ends the dialog.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        ::MessageBoxW(m_hWnd, kAlreadyRunning, kProductName, MB_ICONINFORMATION);
        OnCancel();
        return FALSE;
    }
    // A null handle means the mutex could not be made; the run goes on and notes this on standard
    // error.
    if (!m_hInstanceMutex)
        std::fprintf(stderr,
            "tovanel: running without the single-instance guard: %s; lessons go to a folder of"
            " this run's own\n",
            platform::lock_problem().c_str());

    m_resDecode.LoadIndex();
    // Any copy clears the folders of runs that were killed; a run still going keeps its own.
    CResDecode::RemoveEndedRuns();
    // What a crashed run left in the temporary file's place, once this is the only copy running.
    if (m_hInstanceMutex && !m_resDecode.RemoveStaleFile())
        std::fputs(
            "tovanel: the temporary lesson file's place is taken and cannot be cleared\n", stderr);
    else if (m_hInstanceMutex && !platform::temp_folder_problem().empty())
        std::fprintf(stderr, "tovanel: lessons go to a folder of this run's own: %s\n",
            platform::temp_folder_problem().c_str());

    CMenu* pSysMenu = GetSystemMenu(FALSE);
    if (pSysMenu) {
        // The About item is added only when the string resource exists and is not empty.
        CString strAboutMenu;
        strAboutMenu.LoadString(IDS_ABOUTBOX);
        if (!strAboutMenu.IsEmpty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
        }
    }

    // The same icon serves as both large and small icon.
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    InitButtons();

    m_lessonCatalog.m_nID = IDC_LESSON_CATALOG;
    // IDs are set before loading. The lesson grid is left visible and the knowledge-point page
    // hidden until the tab notification settles which one shows.
    m_lessonCatalog.LoadFromXml();
    m_kpCatalog.m_nID = IDC_KP_CATALOG;
    m_kpCatalog.SetVisible(FALSE);
    m_kpCatalog.LoadFromXml();

    LoadImages();

    // Fixed size, then centred; the move sends WM_SIZE, whose handler places every item.
    MoveWindow(0, 0, kWindowWidth, kWindowHeight, TRUE);
    CenterWindow();
    // Each tick advances the logo by one frame.
    SetTimer(IDT_LOGO, LOGO_INTERVAL_MS, nullptr);
    SetWindowText(kProductName);
    return TRUE;
}

void CQuorvaneDlg::ShowSplash()
{
    CSplashScreenDlg splash;
    splash.DoModal();
}

void CQuorvaneDlg::InitButtons()
{
    m_btnTabLessons.m_image.LoadFromResource(L"PNG", IDB_TAB_LESSONS);
    m_btnTabLessons.m_nID = IDC_TAB_LESSONS;
    // Posts (1006, 2); its handling, after this initialisation, shows the lesson grid.
    m_btnTabLessons.SetCheck(TRUE);

    m_btnTabKPoints.m_image.LoadFromResource(L"PNG", IDB_TAB_KPOINTS);
    m_btnTabKPoints.m_nID = IDC_TAB_KPOINTS;
    m_btnTabKPoints.SetCheck(FALSE);

    m_btnClose.m_image.LoadFromResource(L"PNG", IDB_CLOSE);
    m_btnClose.m_nID = IDC_CLOSE;

    m_btnMinimize.m_image.LoadFromResource(L"PNG", IDB_MINIMIZE);
    m_btnMinimize.m_nID = IDC_MINIMIZE;
}

void CQuorvaneDlg::LoadImages()
{
    m_imgBackground.LoadFromResource(L"PNG", IDB_BACKGROUND);
    m_imgLogo.LoadFromResource(L"PNG", IDB_LOGO);
    m_imgWaiting.LoadFromResource(L"PNG", IDB_WAITING);
}

// ---- System menu, painting, logo, layout
// -----------------------------------------------------------

void CQuorvaneDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    // The system uses the low four bits of system command IDs, so they are masked off before
    // comparing.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
        return;
    }
    CDialogEx::OnSysCommand(nID, lParam);
}

void CQuorvaneDlg::OnPaint()
{
    // When minimised, the icon is centred in the client area, with the half rounded up on odd
    // differences.
    if (IsIconic()) {
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
        const int cxIcon = GetSystemMetrics(SM_CXICON);
        const int cyIcon = GetSystemMetrics(SM_CYICON);
        CRect rect;
        GetClientRect(&rect);
        const int x = (rect.Width() - cxIcon + 1) / 2;
        const int y = (rect.Height() - cyIcon + 1) / 2;
        dc.DrawIcon(x, y, m_hIcon);
        return;
    }
    // The custom drawing needs the background picture; without it, the dialog's default painting
    // runs.
    if (m_imgBackground.IsLoaded()) {
        DrawWindow();
        return;
    }
    CDialogEx::OnPaint();
}

void CQuorvaneDlg::DrawWindow()
{
    // Everything is composed in the back buffer, then only the invalid rectangle is copied to the
    // screen.
    CPaintDC dc(this);
    CRect rcClient;
    GetClientRect(&rcClient);
    const int W = rcClient.Width();
    const int H = rcClient.Height();
    const RECT& rcPaint = dc.m_ps.rcPaint;
    const Gdiplus::Rect clip(
        rcPaint.left, rcPaint.top, rcPaint.right - rcPaint.left, rcPaint.bottom - rcPaint.top);

    CDC memDC;
    memDC.CreateCompatibleDC(&dc);
    // Returning here still ends the paint when dc goes out of scope, leaving the area unpainted.
    if (!PrepareBackBuffer(&dc, W, H))
        return;
    CBitmap* pOldBitmap = memDC.SelectObject(&m_backBuffer);
    {
        Gdiplus::Graphics graphics(memDC.GetSafeHdc());

        // Both areas are cut to the clip. The band's source rectangle equals its client rectangle,
        // so the background picture is copied 1:1 at the same place.
        const Gdiplus::Rect band
            = intersect(Gdiplus::Rect(rcClient.left, rcClient.top, W, kBandHeight), clip);
        const Gdiplus::Rect body
            = intersect(Gdiplus::Rect(rcClient.left, kBandHeight, W, H - kBandHeight), clip);
        if (has_area(band)) {
            graphics.DrawImage(m_imgBackground.m_pImage, band, band.X, band.Y, band.Width,
                band.Height, Gdiplus::UnitPixel);
        }
        if (has_area(body)) {
            Gdiplus::SolidBrush bodyBrush { Gdiplus::Color(kBodyColour) };
            graphics.FillRectangle(&bodyBrush, body);
        }
        // The waiting notice appears only while a lesson is being prepared.
        if (m_bPreparing && m_imgWaiting.IsLoaded()) {
            graphics.DrawImage(m_imgWaiting.m_pImage, kWaitingNotice.left, kWaitingNotice.top,
                kWaitingNotice.right - kWaitingNotice.left,
                kWaitingNotice.bottom - kWaitingNotice.top);
        }

        // Later items draw over earlier ones. Both pages are drawn, and the hidden one returns
        // without drawing.
        m_btnMinimize.Draw(&graphics, clip);
        m_btnClose.Draw(&graphics, clip);
        m_btnTabLessons.Draw(&graphics, clip);
        m_btnTabKPoints.Draw(&graphics, clip);
        DrawLogoFrame(&graphics);
        m_lessonCatalog.Draw(&graphics, clip);
        m_kpCatalog.Draw(&graphics, clip);

        if (m_bLogoHover) {
            Gdiplus::SolidBrush hoverBrush { Gdiplus::Color(kLogoHoverColour) };
            graphics.FillRectangle(&hoverBrush, m_rcLogo.left, m_rcLogo.top,
                m_rcLogo.right - m_rcLogo.left, m_rcLogo.bottom - m_rcLogo.top);
        }
    }
    dc.BitBlt(clip.X, clip.Y, clip.Width, clip.Height, &memDC, clip.X, clip.Y, SRCCOPY);
    // The old bitmap goes back so m_backBuffer is not left selected into a DC when memDC is
    // destroyed.
    memDC.SelectObject(pOldBitmap);
}

BOOL CQuorvaneDlg::PrepareBackBuffer(CDC* pDC, int cx, int cy)
{
    // The buffer is kept across paints and remade only when the client size changes.
    if (m_backBuffer.GetSafeHandle() && m_szBackBuffer.cx == cx && m_szBackBuffer.cy == cy)
        return TRUE;
    m_backBuffer.DeleteObject();
    // Cleared before the attempt, so a failed creation leaves no size that would match next time.
    m_szBackBuffer = {};
    if (!m_backBuffer.CreateCompatibleBitmap(pDC, cx, cy))
        return FALSE;
    m_szBackBuffer = { cx, cy };
    return TRUE;
}

void CQuorvaneDlg::ReleasePaintBuffers()
{
    m_backBuffer.DeleteObject();
    m_szBackBuffer = {};
    m_lessonCatalog.release_content();
}

void CQuorvaneDlg::DrawLogoFrame(Gdiplus::Graphics* g)
{
    if (!m_imgLogo.m_pImage)
        return;
    // A 500-pixel strip gives 100-pixel frames, with frame 3 starting at x 300. The source size is
    // the destination's, so frames are not scaled.
    const int nFrameWidth = static_cast<int>(m_imgLogo.m_pImage->GetWidth()) / kLogoFrames;
    const Gdiplus::Rect dest(kLogoDraw.left, kLogoDraw.top, kLogoDraw.right - kLogoDraw.left,
        kLogoDraw.bottom - kLogoDraw.top);
    g->DrawImage(m_imgLogo.m_pImage, dest,
        static_cast<int>(m_nLogoFrame % kLogoFrames) * nFrameWidth, 0, dest.Width, dest.Height,
        Gdiplus::UnitPixel);
}

BOOL CQuorvaneDlg::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased so nothing is painted before DrawWindow, which fills the
    // band and body itself.
    return TRUE;
}

void CQuorvaneDlg::OnTimer(UINT_PTR)
{
    Default();
    // Counts 0, 1, 2, 3, 4 and back to 0.
    m_nLogoFrame = m_nLogoFrame == 4 ? 0 : m_nLogoFrame + 1;
    // The whole area the frames are drawn in, so no strip of the previous frame is left behind.
    InvalidateRect(&kLogoDraw, TRUE);
}

void CQuorvaneDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialogEx::OnSize(nType, cx, cy);
    // Minimising sends zero sizes; the layout keeps its last values.
    if (cx == 0 || cy == 0)
        return;
    m_btnTabLessons.SetRect(Gdiplus::Rect(6, 41, 155, 45));
    m_btnTabKPoints.SetRect(Gdiplus::Rect(164, 41, 155, 45));
    // Both pages share one rectangle, 5 pixels in from the left, right and bottom edges and
    // starting at y 86: cy - 91 = cy - 86 - 5.
    m_lessonCatalog.SetRect(Gdiplus::Rect(5, 86, cx - 10, cy - 91));
    m_kpCatalog.SetRect(Gdiplus::Rect(5, 86, cx - 10, cy - 91));
    m_btnClose.SetRect(Gdiplus::Rect(cx - 25, 8, 16, 17));
    m_btnMinimize.SetRect(Gdiplus::Rect(cx - 47, 14, 16, 5));
    Invalidate(TRUE);
}

HCURSOR CQuorvaneDlg::OnQueryDragIcon()
{
    return reinterpret_cast<HCURSOR>(m_hIcon);
}

BOOL CQuorvaneDlg::DestroyWindow()
{
    DestroyPlayer();
    return CDialogEx::DestroyWindow();
}

void CQuorvaneDlg::OnDestroy()
{
    DestroyPlayer();
    // Always, not only while the worker runs: the temporary file must not outlive the program.
    m_resDecode.Cancel();
    if (m_hInstanceMutex) {
        CloseHandle(m_hInstanceMutex);
        m_hInstanceMutex = nullptr;
    }
    // The pictures are released while GDI+ is still running; the application shuts GDI+ down only
    // after the main window's modal loop ends.
    ReleasePictures();
    CDialogEx::OnDestroy();
}

// ---- Input
// ------------------------------------------------------------------------------------------

void CQuorvaneDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The capture keeps button-up and move messages coming while the pointer is outside the
    // window.
    if (::GetCapture() != m_hWnd)
        SetCapture();

    if (PtInRect(&m_rcLogo, point)) {
        // The tint is cleared first so the About box opens over a plain logo.
        m_bLogoHover = FALSE;
        InvalidateRect(&m_rcLogo, TRUE);
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
        return;
    }

    // Close and minimise sit inside the top 40 pixels, so they are asked before that band starts a
    // drag.
    if (ask_items({ &m_btnClose, &m_btnMinimize }, ITEM_LBUTTONDOWN, nFlags, &point))
        return;
    if (point.y <= kDragBandBottom) {
        StartDrag(point);
        return;
    }
    // Below the drag band the pages and tabs are asked; a press between y 41 and 88 that none of
    // them takes still starts a drag.
    if (ask_items({ &m_lessonCatalog, &m_kpCatalog, &m_btnTabLessons, &m_btnTabKPoints },
            ITEM_LBUTTONDOWN, nFlags, &point))
        return;
    if (point.y <= kBandHeight)
        StartDrag(point);
}

void CQuorvaneDlg::StartDrag(CPoint point)
{
    // The anchor is kept in screen coordinates, since client coordinates move with the window.
    m_ptDragAnchor = point;
    ClientToScreen(&m_ptDragAnchor);
    m_bDragging = TRUE;
}

void CQuorvaneDlg::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (::GetCapture() == m_hWnd)
        ReleaseCapture();

    // While an item holds the capture, it alone receives the release.
    if (g_pCapturedItem) {
        g_pCapturedItem->OnMouseEvent(ITEM_LBUTTONUP, nFlags, &point, 0);
        return;
    }
    if (ask_items({ &m_btnClose, &m_btnMinimize }, ITEM_LBUTTONUP, nFlags, &point))
        return;
    // The release that ends a drag is not passed to the tabs.
    if (m_bDragging) {
        m_bDragging = FALSE;
        return;
    }
    // Only the tabs see releases here; the pages are not asked.
    ask_items({ &m_btnTabLessons, &m_btnTabKPoints }, ITEM_LBUTTONUP, nFlags, &point);
}

void CQuorvaneDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    if (g_pCapturedItem) {
        g_pCapturedItem->OnMouseEvent(ITEM_MOUSEMOVE, nFlags, &point, 0);
        return;
    }

    // Each move inside the logo repaints it; leaving repaints once more and restores the arrow.
    if (PtInRect(&m_rcLogo, point)) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        m_bLogoHover = TRUE;
        InvalidateRect(&m_rcLogo, TRUE);
    } else if (m_bLogoHover) {
        m_bLogoHover = FALSE;
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        InvalidateRect(&m_rcLogo, TRUE);
    }

    if (m_bDragging) {
        POINT pt = point;
        ClientToScreen(&pt);
        const int dx = pt.x - m_ptDragAnchor.x;
        const int dy = pt.y - m_ptDragAnchor.y;
        // Moves smaller than 5 pixels in both directions are held back: from anchor (100, 100),
        // the cursor at (103, 106) moves the window by (3, 6) and becomes the new anchor.
        if (dx >= kDragStep || dx <= -kDragStep || dy >= kDragStep || dy <= -kDragStep) {
            CRect rcWindow;
            GetWindowRect(&rcWindow);
            MoveWindow(
                rcWindow.left + dx, rcWindow.top + dy, rcWindow.Width(), rcWindow.Height(), TRUE);
            m_ptDragAnchor = pt;
        }
        return;
    }

    // Moves go to the items in this order until one takes them.
    ask_items({ &m_btnTabLessons, &m_btnTabKPoints, &m_kpCatalog, &m_lessonCatalog, &m_btnClose,
                  &m_btnMinimize },
        ITEM_MOUSEMOVE, nFlags, &point);
}

void CQuorvaneDlg::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    ask_items({ &m_lessonCatalog, &m_kpCatalog }, ITEM_LBUTTONDBLCLK, nFlags, &point);
}

BOOL CQuorvaneDlg::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    // The wheel goes only to the visible page, with the lessons page checked first; the base
    // handler still runs.
    if (m_lessonCatalog.m_bVisible)
        m_lessonCatalog.OnMouseEvent(ITEM_MOUSEWHEEL, nFlags, &pt, static_cast<int>(zDelta));
    else if (m_kpCatalog.m_bVisible)
        m_kpCatalog.OnMouseEvent(ITEM_MOUSEWHEEL, nFlags, &pt, static_cast<int>(zDelta));
    return CDialogEx::OnMouseWheel(nFlags, zDelta, pt);
}

void CQuorvaneDlg::OnMouseHWheel(UINT nFlags, short zDelta, CPoint pt)
{
    CDialogEx::OnMouseHWheel(nFlags, zDelta, pt);
}

void CQuorvaneDlg::OnVScroll(UINT, UINT nPos, CScrollBar*)
{
    if (m_lessonCatalog.m_bVisible)
        m_lessonCatalog.ScrollTo(static_cast<int>(nPos));
    else if (m_kpCatalog.m_bVisible)
        m_kpCatalog.ScrollTo(static_cast<int>(nPos));
}

BOOL CQuorvaneDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN)
        return CDialogEx::PreTranslateMessage(pMsg);
    const UINT key = static_cast<UINT>(pMsg->wParam);
    // Swallowed so the dialog manager never turns Escape into a cancel that ends the program.
    if (key == VK_ESCAPE)
        return TRUE;
    if (OnKeyNavigate(key))
        return FALSE; // dispatched as usual, but never seen by the dialog manager
    // No page took Enter (a lesson is being prepared): the dialog manager would turn it into the
    // OK command and end the program.
    if (key == VK_RETURN)
        return TRUE;
    return CDialogEx::PreTranslateMessage(pMsg);
}

BOOL CQuorvaneDlg::OnKeyNavigate(UINT key)
{
    if (key != VK_RETURN && key != VK_LEFT && key != VK_UP && key != VK_RIGHT && key != VK_DOWN)
        return FALSE;
    // The first visible and enabled page takes the key, and its own return value is ignored. While
    // a lesson is being prepared both pages are disabled, so the key falls through.
    if (m_lessonCatalog.m_bVisible && m_lessonCatalog.m_bEnabled) {
        m_lessonCatalog.OnKey(key);
        return TRUE;
    }
    if (m_kpCatalog.m_bVisible && m_kpCatalog.m_bEnabled) {
        m_kpCatalog.OnKey(key);
        return TRUE;
    }
    return FALSE;
}

LRESULT CQuorvaneDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // An Escape that reaches the window procedure without passing PreTranslateMessage is dropped
    // here too.
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE)
        return 0;
    return CDialogEx::WindowProc(message, wParam, lParam);
}

// ---- Page switching and play hand-off
// ---------------------------------------------------------------

LRESULT CQuorvaneDlg::OnTabChanged(WPARAM wParam, LPARAM lParam)
{
    if (lParam == 3)
        return 0;
    // Checks and visibility change together so exactly one page shows; any other wParam changes
    // nothing but the focus.
    if (wParam == IDC_TAB_LESSONS) {
        m_btnTabLessons.SetCheck(TRUE);
        m_lessonCatalog.SetVisible(TRUE);
        m_btnTabKPoints.SetCheck(FALSE);
        m_kpCatalog.SetVisible(FALSE);
    } else if (wParam == IDC_TAB_KPOINTS) {
        m_btnTabLessons.SetCheck(FALSE);
        m_lessonCatalog.SetVisible(FALSE);
        m_btnTabKPoints.SetCheck(TRUE);
        m_kpCatalog.SetVisible(TRUE);
    }
    SetFocus();
    return 0;
}

void CQuorvaneDlg::EnableItems(BOOL bEnable)
{
    // Close and minimise are left enabled while a lesson is being prepared.
    m_btnTabLessons.SetEnabled(bEnable);
    m_btnTabKPoints.SetEnabled(bEnable);
    m_lessonCatalog.SetEnabled(bEnable);
    m_kpCatalog.SetEnabled(bEnable);
}

LRESULT CQuorvaneDlg::OnPlayLesson(WPARAM wParam, LPARAM)
{
    // wParam carries the request posted with WM_PLAY_LESSON or WM_PLAY_KNOWLEDGE_POINT; this
    // handler owns it and deletes it on every path.
    auto* pRequest = reinterpret_cast<CMsgPlayData*>(wParam);
    if (!pRequest)
        return 0;

    // The pages are disabled before extraction starts; a failure below or a later completion
    // enables them again.
    EnableItems(FALSE);
    // The previous player goes first, then every completion of the previous extraction with its
    // file, running or finished: none of them may reach the new player.
    DestroyPlayer();
    m_resDecode.Cancel();
    // An empty path is how Extract reports failure.
    const CString strFilePath = m_resDecode.Extract(pRequest->m_nLessonIndex);
    pRequest->SetFilePath(strFilePath);

    if (strFilePath.IsEmpty()) {
        // The lesson is not in the store, the temporary folder cannot be made or the worker did
        // not start: no completion will come, so the request ends here.
        const int nLessonIndex = pRequest->m_nLessonIndex;
        delete pRequest;
        EnableItems(TRUE);
        ReportLessonFailure(nLessonIndex);
        return 0;
    }

    // The player window is created before the extraction's completion arrives. The request is
    // deleted right after, and the lesson index is read later from the player's m_playData.
    m_pPlayer = new CCartoonPlayDlg(*pRequest);
    m_pPlayer->Create(CCartoonPlayDlg::IDD, this);
    // Shows the waiting notice until the player is shown or the extraction fails.
    SetPreparing(TRUE);
    delete pRequest;
    return 0;
}

LRESULT CQuorvaneDlg::OnMovieExtracted(WPARAM wParam, LPARAM lParam)
{
    // wParam says whether the lesson was written, and lParam carries a file descriptor or -1. A
    // written lesson goes to a living player window along with its descriptor.
    const BOOL bWritten = wParam != 0;
    if (bWritten && m_pPlayer && ::IsWindow(m_pPlayer->m_hWnd)) {
        m_pPlayer->PostMessage(WM_MOVIE_EXTRACTED, wParam, lParam);
        return 0;
    }
    const int fd = static_cast<int>(lParam);
    // Otherwise nothing else will close the descriptor, so it is closed here.
    if (fd != -1)
        _close(fd);
    // Read before DestroyPlayer deletes the player; -1 selects the report without an index.
    const int nLessonIndex = m_pPlayer ? m_pPlayer->m_playData.m_nLessonIndex : -1;
    m_resDecode.Cancel();
    // A player whose window could not be made or is gone is of no further use, nor is one whose
    // lesson could not be written.
    DestroyPlayer();
    SetPreparing(FALSE);
    EnableItems(TRUE);
    if (!bWritten)
        ReportLessonFailure(nLessonIndex);
    return 0;
}

LRESULT CQuorvaneDlg::OnPlayerShown(WPARAM, LPARAM)
{
    // A drag started before the player appeared would otherwise resume on the next move.
    m_bDragging = FALSE;
    SetPreparing(FALSE);
    // The back buffer and grid content are let go while the player shows; the next paint of this
    // window rebuilds them.
    ReleasePaintBuffers();
    return 0;
}

LRESULT CQuorvaneDlg::OnPlayerClosed(WPARAM, LPARAM)
{
    DestroyPlayer();
    m_resDecode.Cancel();
    SetPreparing(FALSE);
    EnableItems(TRUE);
    // The main window comes back and moves to the front when the player closes.
    ShowWindow(SW_SHOW);
    BringWindowToTop();
    return 0;
}

LRESULT CQuorvaneDlg::OnCloseRequest(WPARAM wParam, LPARAM)
{
    if (wParam != 3)
        return 0;
    // The player and extraction end before the main window is cancelled.
    OnPlayerClosed(0, 0);
    OnCancel();
    return 0;
}

void CQuorvaneDlg::OnMinimize()
{
    ShowWindow(SW_MINIMIZE);
}

void CQuorvaneDlg::OnCloseButton()
{
    OnCancel();
}

void CQuorvaneDlg::DestroyPlayer()
{
    if (!m_pPlayer)
        return;
    if (::IsWindow(m_pPlayer->m_hWnd)) {
        // A completion forwarded to the player but not yet handled would be dropped with the
        // window, and its descriptor with it.
        CResDecode::DiscardQueuedCompletions(m_pPlayer->m_hWnd);
        m_pPlayer->DestroyWindow();
    }
    delete m_pPlayer;
    m_pPlayer = nullptr;
}

void CQuorvaneDlg::ReleasePictures()
{
    // Every picture the window and its items hold is let go, including the lesson thumbnails and
    // the knowledge points' frames.
    for (CResImage* image : { &m_imgBackground, &m_imgLogo, &m_imgWaiting, &m_btnTabLessons.m_image,
             &m_btnTabKPoints.m_image, &m_btnClose.m_image, &m_btnMinimize.m_image,
             &m_lessonCatalog.m_imgFrame })
        image->release();
    m_lessonCatalog.release_content();
    for (auto& [index, tile] : m_lessonCatalog.m_mapLessons)
        tile->m_imgThumb.release();
    for (auto& [number, point] : m_kpCatalog.m_mapPoints)
        point->m_imgFrame.release();
}

void CQuorvaneDlg::ReportLessonFailure(int nLessonIndex)
{
    // Uses the decoder's recorded failure, or a fixed phrase when it has none.
    const std::string strWhy = m_resDecode.m_strFailure.IsEmpty()
        ? std::string("for a reason unknown")
        : m_resDecode.m_strFailure.to_utf8();
    if (nLessonIndex >= 0)
        std::fprintf(stderr, "tovanel: the lesson with index %d cannot be prepared: %s\n",
            nLessonIndex, strWhy.c_str());
    else
        std::fprintf(stderr, "tovanel: the lesson cannot be prepared: %s\n", strWhy.c_str());
    // The box needs a window to belong to; without one, only standard error gets the report.
    if (m_hWnd)
        ::MessageBoxW(m_hWnd, kLessonCannotOpen, kProductName, MB_ICONWARNING);
}

void CQuorvaneDlg::SetPreparing(BOOL bPreparing)
{
    if (m_bPreparing == bPreparing)
        return;
    m_bPreparing = bPreparing;
    if (m_hWnd)
        InvalidateRect(&kWaitingNotice, TRUE);
}
