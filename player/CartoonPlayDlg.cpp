// The lesson player: construction, initialisation, loading the movie, the timers, seeking,
// painting and closing; layout, full screen and keys follow in the second half.
#include "player/CartoonPlayDlg.h"

#include "content/Messages.h"
#include "platform/kernel/File.h"
#include "player/PlayProgressCtrl.h"
#include "player/TraceLog.h"
#include "player/WatermarkWnd.h"

#include <algorithm>
#include <memory>

namespace {

// Dispatch ids of the movie control's automation surface.
constexpr DISPID DISPID_MOVIE = 0x66;
constexpr DISPID DISPID_FRAME_NUM = 0x6B;
constexpr DISPID DISPID_PLAY = 0x70;
constexpr DISPID DISPID_TOTAL_FRAMES = 0x7C;
constexpr DISPID DISPID_STOP_PLAY = 0x7E;
constexpr DISPID DISPID_MENU = 0x87;
constexpr DISPID DISPID_EMBED_MOVIE = 0x8B;
constexpr DISPID DISPID_BG_COLOR = 0x8C;
constexpr DISPID DISPID_READY_STATE_CHANGE = -609;

// Ready states the movie control reports: loaded, or the file could not be loaded.
constexpr LONG READY_STATE_COMPLETE = 4;
constexpr LONG READY_STATE_FAILED = 0;

// Style bits the full-screen switch removes and adds back: WS_CAPTION | DS_MODALFRAME.
constexpr DWORD FRAME_STYLE_MASK = 0x00C00080;

// Null-safe: true only when the wrapper exists and its handle is still a live window.
bool is_window(const CWnd* wnd)
{
    return wnd && ::IsWindow(wnd->m_hWnd);
}

// Each put helper sets one automation property through InvokeHelper, with a one-entry
// parameter-type list matching the value's type.
void put_long(CWnd* flash, DISPID dispid, LONG value)
{
    static const BYTE params[] = VTS_I4;
    flash->InvokeHelper(dispid, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, value);
}

void put_bool(CWnd* flash, DISPID dispid, BOOL value)
{
    static const BYTE params[] = VTS_BOOL;
    flash->InvokeHelper(dispid, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, value);
}

void put_string(CWnd* flash, DISPID dispid, const wchar_t* value)
{
    static const BYTE params[] = VTS_BSTR;
    flash->InvokeHelper(dispid, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, value);
}

LONG get_long(CWnd* flash, DISPID dispid)
{
    LONG value = 0;
    flash->InvokeHelper(dispid, DISPATCH_PROPERTYGET, VT_I4, &value, nullptr);
    return value;
}

void call_method(CWnd* flash, DISPID dispid)
{
    flash->InvokeHelper(dispid, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
}

} // namespace

IMPLEMENT_DYNAMIC(CCartoonPlayDlg, CDialogEx)

BEGIN_MESSAGE_MAP(CCartoonPlayDlg, CDialogEx)
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_ERASEBKGND()
ON_WM_MOVE()
ON_MESSAGE(WM_MOVIE_EXTRACTED, &CCartoonPlayDlg::OnMovieReady)
ON_MESSAGE(WM_START_PLAY, &CCartoonPlayDlg::OnStartPlay)
ON_MESSAGE(WM_TOGGLE_FULLSCREEN, &CCartoonPlayDlg::OnToggleFullScreen)
ON_NOTIFY(NM_LDOWN, IDC_PLAY_PROGRESS, &CCartoonPlayDlg::OnProgressSeek)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CCartoonPlayDlg, CDialogEx)
ON_EVENT(CCartoonPlayDlg, IDC_FLASH, DISPID_READY_STATE_CHANGE, CCartoonPlayDlg::OnReadyStateChange,
    VTS_I4)
END_EVENTSINK_MAP()

CCartoonPlayDlg::CCartoonPlayDlg(const CMsgPlayData& playData)
    : CDialogEx(IDD_CARTOONPLAY_DIALOG, nullptr)
    , m_playData(playData)
    , m_bWholeLesson(playData.m_nEndFrame == 0 ? TRUE : FALSE)
{
}

CCartoonPlayDlg::~CCartoonPlayDlg()
{
    // An owner that deletes a live player still gets the player's own clean-up.
    if (::IsWindow(m_hWnd))
        DestroyWindow();
    // DestroyWindow runs OnDestroy, which destroys and deletes both child wrappers and nulls their
    // pointers, so these deletes only act when OnDestroy did not run.
    delete m_pProgress;
    m_pProgress = nullptr;
    delete m_pWatermark;
    m_pWatermark = nullptr;
}

BOOL CCartoonPlayDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();

    m_pFlash = GetDlgItem(IDC_FLASH);
    // Without the movie control nothing can play: OnCancel tells the owner the player closed.
    if (!m_pFlash) {
        OnCancel();
        return FALSE;
    }
    // The control's menu is turned off and the control stays hidden until OnStartPlay, so OnPaint
    // shows the loading animation meanwhile.
    put_bool(m_pFlash, DISPID_MENU, FALSE);
    put_string(m_pFlash, DISPID_BG_COLOR, nullptr);
    m_pFlash->ShowWindow(SW_HIDE);
    if (::IsWindow(m_pFlash->m_hWnd)) {
        // The control's window procedure is replaced by the filter's; the previous one is kept in
        // a static member of CFlashMsgFilter, shared by every player.
        CFlashMsgFilter::s_pfnOldWndProc
            = reinterpret_cast<WNDPROC>(SetWindowLongW(m_pFlash->m_hWnd, GWL_WNDPROC,
                reinterpret_cast<LONG_PTR>(&CFlashMsgFilter::FlashWndProc)));
    }

    m_pProgress = new CPlayProgressCtrl;
    if (!m_pProgress->Create(this)) {
        delete m_pProgress;
        m_pProgress = nullptr;
        return FALSE;
    }
    // The bar stays disabled and hidden until playback starts; OnTimer enables it once play has
    // moved past the start frame.
    m_pProgress->EnableWindow(FALSE);
    m_pProgress->ShowWindow(SW_HIDE);

    // AdjustInitialSize reads the bar's height, so the bar must exist before the window is sized.
    AdjustInitialSize();
    ModifyStyle(0, WS_CLIPCHILDREN);
    ModifyStyleEx(0, WS_EX_APPWINDOW);
    SetWindowText(m_playData.m_strTitle);
    SetFocus();

    m_loadingGif.LoadFromResource(CString(L"GIF"), IDR_LOADING_GIF);
    // Each tick of this timer advances the animation frame and repaints; OnStartPlay kills it.
    SetTimer(PLAYER_TIMER_LOADING, PLAYER_LOADING_INTERVAL_MS);

    // The watermark receives the address of the control's handle member, not a copy of the handle.
    m_pWatermark = new CWatermarkWnd(&m_pFlash->m_hWnd);
    m_pWatermark->Create(m_pFlash);
    // FALSE because focus was set explicitly above, so the dialog manager leaves it where it is.
    return FALSE;
}

LRESULT CCartoonPlayDlg::OnMovieReady(WPARAM wParam, LPARAM lParam)
{
    // An lParam other than -1 is a CRT file descriptor, closed before any check so it is released
    // even after the player has closed.
    if (lParam != -1)
        _close(static_cast<int>(lParam));
    if (!is_window(m_pFlash) || m_bClosed)
        return 0;
    // Not every byte was written: whatever the path holds is not this lesson, so it fails to load
    // as a file the control cannot read does.
    if (wParam == 0) {
        // Once the start steps have run, a late failure report is ignored because the movie
        // already plays.
        if (!m_bStartPosted)
            CloseForFailedLoad();
        return 0;
    }
    // The control reports 4 or 0 for the put; should it report nothing at all, the player gives
    // up after the load timeout rather than stay hidden for ever.
    if (!m_bStartPosted)
        SetTimer(PLAYER_TIMER_LOAD_TIMEOUT, PLAYER_LOAD_TIMEOUT_MS);
    // Putting the path starts the load; the control answers through OnReadyStateChange, and the
    // timeout set above covers no answer.
    put_string(m_pFlash, DISPID_MOVIE, m_playData.m_strFilePath.GetString());
    return 0;
}

void CCartoonPlayDlg::OnReadyStateChange(LONG newState)
{
    if (m_bClosed || !is_window(m_pFlash))
        return;
    // _OnLoadFlashCompletely guards its one-time steps with m_bStartPosted, so a repeated complete
    // report only stops playback again.
    if (newState == READY_STATE_COMPLETE) {
        _OnLoadFlashCompletely();
        return;
    }
    if (newState == READY_STATE_FAILED && !m_bStartPosted)
        CloseForFailedLoad();
}

void CCartoonPlayDlg::_OnLoadFlashCompletely()
{
    // Stopped on every complete report, before the guard, so the movie does not run until
    // OnStartPlay.
    call_method(m_pFlash, DISPID_STOP_PLAY);
    if (m_bStartPosted)
        return;
    m_bStartPosted = TRUE;
    KillTimer(PLAYER_TIMER_LOAD_TIMEOUT);

    // A knowledge point seeks to its start frame; a whole lesson takes the movie's frame count as
    // its end frame.
    if (m_playData.m_nEndFrame != 0)
        put_long(m_pFlash, DISPID_FRAME_NUM, m_playData.m_nStartFrame);
    else
        m_playData.m_nEndFrame = get_long(m_pFlash, DISPID_TOTAL_FRAMES);

    if (m_pProgress) {
        const int start = m_playData.m_nStartFrame;
        int end = m_playData.m_nEndFrame;
        // An empty range is widened by one frame, and min/max orders a reversed request: start 5,
        // end 5 gives 5..6; start 9, end 3 gives 3..9.
        if (start == end)
            end = end + 1;
        m_pProgress->SetRange(std::min(start, end), std::max(start, end));
    }

    TraceLog(
        "CartoonPlayDlg", "CCartoonPlayDlg::_OnLoadFlashCompletely", __LINE__, "start showwindow");

    // The owner is hidden and told before the player shows itself and comes to the top.
    if (CWnd* owner = GetParent()) {
        owner->ShowWindow(SW_HIDE);
        owner->PostMessage(WM_PLAYER_SHOWN, 0, 0);
    }
    ShowWindow(SW_SHOW);
    BringWindowToTop();
    // The movie has loaded, so the temporary file is deleted now.
    DeleteFileW(m_playData.m_strFilePath.GetString());
    // Posted, so playback starts from the message loop after this ready-state handler has
    // returned.
    PostMessage(WM_START_PLAY, 0, 0);
}

LRESULT CCartoonPlayDlg::OnStartPlay(WPARAM, LPARAM)
{
    KillTimer(PLAYER_TIMER_LOADING);
    RenewPlayTimer();
    // Play is called only for a knowledge point, which the load steps positioned at its start
    // frame.
    if (!m_bWholeLesson && m_pFlash)
        call_method(m_pFlash, DISPID_PLAY);
    if (m_pFlash) {
        put_bool(m_pFlash, DISPID_EMBED_MOVIE, TRUE);
        m_pFlash->ShowWindow(SW_SHOW);
    }
    if (m_pProgress)
        m_pProgress->ShowWindow(SW_SHOW);
    return 0;
}

void CCartoonPlayDlg::RenewPlayTimer()
{
    // Killing the old timer and moving the id on makes any WM_TIMER already queued for the old id
    // stale, so OnTimer kills it instead of sampling. If the increment wraps below the base, the
    // id restarts at the base.
    KillTimer(m_nPlayTimerId);
    ++m_nPlayTimerId;
    if (m_nPlayTimerId < PLAYER_TIMER_PLAY_BASE)
        m_nPlayTimerId = PLAYER_TIMER_PLAY_BASE;
    SetTimer(m_nPlayTimerId, PLAYER_PLAY_INTERVAL_MS);
}

void CCartoonPlayDlg::OnTimer(UINT_PTR nIDEvent)
{
    // The loading timer only steps the animation and repaints the whole client area.
    if (nIDEvent == PLAYER_TIMER_LOADING) {
        ++m_nGifTick;
        InvalidateRect(nullptr, TRUE);
        return;
    }
    // Every other tick, stale ones included, tries again to delete the temporary movie file.
    DeleteFileW(m_playData.m_strFilePath.GetString());
    if (nIDEvent == PLAYER_TIMER_LOAD_TIMEOUT) {
        KillTimer(nIDEvent);
        if (!m_bStartPosted && !m_bClosed)
            CloseForFailedLoad();
        return;
    }
    // A play timer left from before the last RenewPlayTimer is killed and ignored.
    if (nIDEvent != m_nPlayTimerId) {
        KillTimer(nIDEvent);
        return;
    }
    if (!m_pFlash || !m_pProgress)
        return;

    // Example: start 10 and the bar at 13 give 12 < 13, so the bar becomes clickable; OffsetPos by
    // frame - pos then moves the bar to the movie's current frame.
    const LONG frame = get_long(m_pFlash, DISPID_FRAME_NUM);
    const int pos = m_pProgress->GetPos();
    // Unsigned comparisons, as the player has always made them: a negative end frame never stops.
    if (static_cast<UINT>(m_playData.m_nStartFrame + 2) < static_cast<UINT>(pos)
        && ::IsWindow(m_pProgress->m_hWnd))
        m_pProgress->EnableWindow(TRUE);
    m_pProgress->OffsetPos(frame - pos);
    // Reaching the end frame stops the movie and its timer, so a knowledge point ends at its own
    // end frame rather than the movie's.
    if (static_cast<UINT>(frame) >= static_cast<UINT>(m_playData.m_nEndFrame)) {
        call_method(m_pFlash, DISPID_STOP_PLAY);
        KillTimer(m_nPlayTimerId);
    }
}

void CCartoonPlayDlg::OnProgressSeek(NMHDR* pNMHDR, LRESULT*)
{
    if (!m_pFlash || !pNMHDR)
        return;
    // The bar's notification is read as NMMOUSE, whose dwItemData carries the frame to seek to.
    const auto* mouse = reinterpret_cast<const NMMOUSE*>(pNMHDR);
    put_long(m_pFlash, DISPID_FRAME_NUM, static_cast<LONG>(mouse->dwItemData));
    call_method(m_pFlash, DISPID_PLAY);
    // A fresh timer id makes any tick queued before the seek stale.
    RenewPlayTimer();
}

void CCartoonPlayDlg::OnPaint()
{
    CPaintDC dc(this);
    // The animation is painted only while the control exists but is hidden and the GIF is loaded;
    // otherwise the paint DC just validates the region.
    if (!is_window(m_pFlash) || m_pFlash->IsWindowVisible() || !m_loadingGif.IsLoaded())
        return;

    CRect client;
    GetClientRect(&client);
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    // Drawing goes to a memory bitmap and only the invalid rectangle is copied, so no partly drawn
    // frame reaches the screen.
    CDC memDC;
    CBitmap bitmap;
    if (!memDC.CreateCompatibleDC(&dc)
        || !bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height()))
        return;
    CBitmap* oldBitmap = memDC.SelectObject(&bitmap);
    {
        Gdiplus::Graphics graphics(memDC.m_hDC);
        // In full screen only black is drawn, matching OnEraseBkgnd; windowed, the current GIF
        // frame is centred on white.
        if (m_bFullScreen) {
            Gdiplus::SolidBrush black(Gdiplus::Color(0xFF000000));
            graphics.FillRectangle(&black, 0, 0, client.Width(), client.Height());
        } else {
            Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFF));
            graphics.FillRectangle(&white, 0, 0, client.Width(), client.Height());
            Gdiplus::Image* image = m_loadingGif.m_pImage;
            UINT frames = 1;
            GUID dimension = Gdiplus::FrameDimensionTime;
            // Frames start at 1 and max keeps them there, so the modulo never divides by zero;
            // example: 12 frames and tick 25 select frame 1.
            if (image->GetFrameDimensionsCount() > 0
                && image->GetFrameDimensionsList(&dimension, 1) == Gdiplus::Ok)
                frames = std::max(1u, image->GetFrameCount(&dimension));
            image->SelectActiveFrame(&dimension, m_nGifTick % frames);
            const int width = static_cast<int>(image->GetWidth());
            const int height = static_cast<int>(image->GetHeight());
            graphics.DrawImage(image, (client.Width() - width) / 2, (client.Height() - height) / 2);
        }
    }
    const RECT& paint = dc.m_ps.rcPaint;
    dc.BitBlt(paint.left, paint.top, paint.right - paint.left, paint.bottom - paint.top, &memDC,
        paint.left, paint.top, SRCCOPY);
    memDC.SelectObject(oldBitmap);
}

BOOL CCartoonPlayDlg::OnEraseBkgnd(CDC* pDC)
{
    // Returning TRUE always skips the default erase; only full screen paints the client black.
    if (m_bFullScreen && pDC) {
        CRect client;
        GetClientRect(&client);
        pDC->FillSolidRect(&client, RGB(0, 0, 0));
    }
    return TRUE;
}

void CCartoonPlayDlg::OnCancel()
{
    // The timeout is killed and m_bClosed set before the owner is told, so a late timeout or ready
    // report cannot close the player a second time.
    KillTimer(PLAYER_TIMER_LOAD_TIMEOUT);
    m_bClosed = TRUE;
    if (CWnd* owner = GetParent())
        owner->PostMessage(WM_PLAYER_CLOSED, 0, 0);
    CDialogEx::OnCancel();
}

void CCartoonPlayDlg::CloseForFailedLoad()
{
    // The control has read what it could; nothing is left to play, so no file is left behind.
    DeleteFileW(m_playData.m_strFilePath.GetString());
    OnCancel();
}

void CCartoonPlayDlg::OnDestroy()
{
    // The control pointer is dropped first, so handlers that run during teardown see no movie
    // control; the child wrappers are destroyed and deleted here, leaving the destructor nothing
    // to free.
    m_pFlash = nullptr;
    if (m_pProgress) {
        if (::IsWindow(m_pProgress->m_hWnd))
            m_pProgress->DestroyWindow();
        delete m_pProgress;
        m_pProgress = nullptr;
    }
    if (m_pWatermark) {
        if (::IsWindow(m_pWatermark->m_hWnd))
            m_pWatermark->DestroyWindow();
        delete m_pWatermark;
        m_pWatermark = nullptr;
    }
    CDialogEx::OnDestroy();
}

// ---- Layout, full screen and keys ----

namespace {

// The progress bar's height, 0 when there is none (or its skin reports a negative height).
int bar_height(const CPlayProgressCtrl* bar)
{
    return bar ? std::max(0, bar->GetFrameHeight()) : 0;
}

} // namespace

void CCartoonPlayDlg::AdjustInitialSize()
{
    const int h = bar_height(m_pProgress);
    GetWindowRect(&m_rcWindow);
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);

    // Frame thicknesses are the gaps between window and client rectangles; the movie gets the work
    // area less those and the bar.
    const int left = client.left - m_rcWindow.left;
    const int top = client.top - m_rcWindow.top;
    const int right = m_rcWindow.right - client.right;
    const int bottom = m_rcWindow.bottom - client.bottom;

    RECT work {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int aw = (work.right - work.left) - left - right;
    const int ah = (work.bottom - work.top) - h - top - bottom;

    int mw = 0;
    int mh = 0;
    // The movie is cut to 4:3 on the tighter side. Example: aw 1900, ah 900 give 475 < 300 false,
    // so mh is 900 and mw 1200.
    if (aw / 4 < ah / 3) {
        mw = aw;
        mh = (aw / 4) * 3;
    } else {
        mh = ah;
        mw = (ah / 3) * 4;
    }
    MoveWindow(m_rcWindow.left, m_rcWindow.top, mw + left + right, h + mh + bottom + top, TRUE);
    CenterWindow();
    GetWindowRect(&m_rcWindow);
}

void CCartoonPlayDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialogEx::OnSize(nType, cx, cy);
    // A zero width or height, as when minimised, leaves the layout as it was.
    if (cx == 0 || cy == 0)
        return;

    CRect movie;
    if (!m_bFullScreen) {
        CRect client;
        GetClientRect(&client);
        movie = client;
        if (is_window(m_pProgress)) {
            const int h = bar_height(m_pProgress);
            // Windowed, the bar spans the bottom of the client area and the movie fills the rest.
            m_pProgress->MoveWindow(0, client.Height() - h, client.Width(), h, TRUE);
            movie.SetRect(0, 0, client.Width(), client.Height() - h);
        }
    } else {
        const int sw = GetSystemMetrics(SM_CXSCREEN);
        const int sh = GetSystemMetrics(SM_CYSCREEN);
        const int h = bar_height(m_pProgress);
        const int avail = sh - h;
        int width = 0;
        int mh = 0;
        // Full screen, movie and bar are fitted 4:3 and centred. Example: 1920x1080 with a
        // 40-pixel bar leaves 1040; 480 <= 346 fails, so the movie is 1384x1040 at left 268, top
        // 0, with the bar below it.
        if (sw / 4 <= avail / 3) {
            width = sw;
            mh = (sw / 4) * 3;
        } else {
            mh = avail;
            width = (avail / 3) * 4;
        }
        const int left = (sw - width) / 2;
        const int top = (sh - (mh + h)) / 2;
        movie.SetRect(left, top, left + width, top + mh);
        if (is_window(m_pProgress))
            m_pProgress->MoveWindow(left, top + mh, width, h, TRUE);
    }

    if (is_window(m_pFlash))
        m_pFlash->MoveWindow(&movie, TRUE);
    if (is_window(m_pWatermark)) {
        CRect screen = movie;
        // The watermark is placed in screen coordinates, so the movie rectangle is converted from
        // client coordinates first.
        ClientToScreen(&screen);
        m_pWatermark->MoveWindow(&screen, TRUE);
    }
}

void CCartoonPlayDlg::OnMove(int x, int y)
{
    CDialogEx::OnMove(x, y);
    if (!is_window(m_pWatermark) || !is_window(m_pFlash))
        return;
    CRect rect;
    // The watermark is positioned in screen coordinates, so a dialog move needs it put back over
    // the control's new screen rectangle.
    m_pFlash->GetWindowRect(&rect);
    m_pWatermark->MoveWindow(&rect, TRUE);
}

LRESULT CCartoonPlayDlg::OnToggleFullScreen(WPARAM, LPARAM)
{
    if (!m_bFullScreen) {
        // The windowed rectangle is saved on entry, so leaving restores the size and place the
        // window had then.
        GetWindowRect(&m_rcWindow);
        m_bFullScreen = TRUE;
        const int sw = GetSystemMetrics(SM_CXSCREEN);
        const int sh = GetSystemMetrics(SM_CYSCREEN);
        // The frame styles are removed before the window covers the screen; leaving adds the same
        // bits back and then restores the saved rectangle.
        ModifyStyle(FRAME_STYLE_MASK, 0);
        ModifyStyleEx(WS_EX_DLGMODALFRAME, 0);
        MoveWindow(0, 0, sw, sh, TRUE);
        BringWindowToTop();
        if (is_window(m_pWatermark))
            m_pWatermark->ShowModeHint(TRUE);
        return 0;
    }
    if (m_pWatermark)
        m_pWatermark->ShowModeHint(FALSE);
    m_bFullScreen = FALSE;
    ModifyStyle(0, FRAME_STYLE_MASK);
    ModifyStyleEx(0, WS_EX_DLGMODALFRAME);
    MoveWindow(m_rcWindow.left, m_rcWindow.top, m_rcWindow.right - m_rcWindow.left,
        m_rcWindow.bottom - m_rcWindow.top, TRUE);
    return 0;
}

BOOL CCartoonPlayDlg::PreTranslateMessage(MSG* pMsg)
{
    // Enter and Esc are consumed before CDialogEx sees them, so they never reach the dialog's
    // default OK or cancel handling.
    if (pMsg && pMsg->message == WM_KEYDOWN) {
        if (pMsg->wParam == VK_RETURN) {
            OnToggleFullScreen(0, 0);
            return TRUE;
        }
        if (pMsg->wParam == VK_ESCAPE) {
            if (m_bFullScreen)
                OnToggleFullScreen(0, 0);
            return TRUE;
        }
    }
    return CDialogEx::PreTranslateMessage(pMsg);
}
