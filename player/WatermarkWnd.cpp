// The hint overlay window: creation over the movie, the hints' layout and timer, painting with the
// key colour, and clicks and moves passed on to the movie window.
#include "player/WatermarkWnd.h"

#include "platform/win/Clock.h"
#include "player/PlayerResource.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CWatermarkWnd, CWnd)

BEGIN_MESSAGE_MAP(CWatermarkWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_TIMER()
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

// CS_VREDRAW | CS_HREDRAW | CS_OWNDC; no CS_DBLCLKS, so two quick clicks stay two clicks.
constexpr UINT OVERLAY_CLASS_STYLE = 0x23;

// One hint item's starting values; x and y only hold until LayoutItems places the hint.
struct HintRow {
    int kind;
    int x, y, width, height;
    BOOL visible;
    const wchar_t* text;
};

// The enter hint starts shown and the exit hint hidden; both texts are stored as written.
constexpr HintRow HINT_ROWS[] = {
    { WATERMARK_HINT_ENTER_FULLSCREEN, 0, 0, 450, 40, TRUE,
        L"\u53CC\u51FB\u9F20\u6807\u5DE6\u952E\u6216\u6309Enter\u952E\u8FDB\u5165\u5168\u5C4F"
        L"\u6A21\u5F0F" },
    { WATERMARK_HINT_EXIT_FULLSCREEN, 0, 60, 450, 40, FALSE,
        L" \u53CC\u51FB\u9F20\u6807\u5DE6\u952E\u6216\u6309ESC\u952E\u9000\u51FA\u5168\u5C4F"
        L"\u6A21\u5F0F " },
};

bool is_hint(const CWatermark& item)
{
    return item.m_nHintKind == WATERMARK_HINT_ENTER_FULLSCREEN
        || item.m_nHintKind == WATERMARK_HINT_EXIT_FULLSCREEN;
}

// WORD keeps the low 16 bits, so a point left of or above the movie keeps its sign when read back
// as a signed short.
LPARAM pack_point(POINT pt)
{
    return MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
}

} // namespace

CWatermarkWnd::CWatermarkWnd(HWND* phFlash)
    : m_phFlash(phFlash)
{
}

CWatermarkWnd::~CWatermarkWnd()
{
    // Items hold the address of this window's m_hWnd, so they are destroyed here, before the
    // window itself.
    m_items.clear();
}

BOOL CWatermarkWnd::Create(CWnd* pFlash)
{
    if (!pFlash)
        return FALSE;
    CRect rect;
    pFlash->GetClientRect(&rect);
    // A pop-up is placed in screen coordinates, so the movie's client rectangle is converted
    // first.
    pFlash->ClientToScreen(&rect);
    LPCTSTR cls = AfxRegisterWndClass(OVERLAY_CLASS_STYLE, LoadCursorW(nullptr, IDC_ARROW));
    if (!CreateEx(0, cls, L"", WS_POPUP | WS_VISIBLE, rect, pFlash, 0))
        return FALSE;
    // The layered style is added after creation; pixels of the key colour then become fully
    // transparent, and the rest are drawn at 128 of 255.
    ModifyStyleEx(0, WS_EX_LAYERED);
    SetLayeredWindowAttributes(WATERMARK_KEY_COLOUR, WATERMARK_ALPHA, LWA_COLORKEY | LWA_ALPHA);
    BringWindowToTop();
    BuildItems();
    LayoutItems();
    // The enter hint shown at start hides when this timer fires.
    SetTimer(WATERMARK_TIMER_HINT, WATERMARK_HINT_MS);
    return TRUE;
}

void CWatermarkWnd::BuildItems()
{
    for (const HintRow& row : HINT_ROWS) {
        // Each item receives the address of m_hWnd, which is read only while this window exists.
        auto item = std::make_unique<CWatermark>(&m_hWnd);
        item->m_rect = Gdiplus::Rect(row.x, row.y, row.width, row.height);
        item->m_strText = CString(row.text);
        item->m_nHintKind = row.kind;
        item->SetVisible(row.visible);
        m_items.push_back(std::move(item));
    }
}

// Hints are centred across and put a third of the way down. Example: client 800 x 600, hint 450 x
// 40: x = 175, y = 186; both hints have the same size and land on the same spot.
void CWatermarkWnd::LayoutItems()
{
    if (!::IsWindow(m_hWnd))
        return;
    CRect client;
    GetClientRect(&client);
    for (auto& item : m_items) {
        if (!is_hint(*item))
            continue;
        item->SetPos(
            (client.Width() - item->m_rect.Width) / 2, (client.Height() - item->m_rect.Height) / 3);
    }
}

void CWatermarkWnd::OnSize(UINT nType, int cx, int cy)
{
    Default();
    (void)nType;
    // A minimised window reports zero sizes; laying out against them would push the hints off the
    // client area.
    if (cx != 0 && cy != 0)
        LayoutItems();
}

// Showing the exit hint also hides the enter hint; SetTimer with the same id restarts the five
// seconds. FALSE hides only the exit hint and leaves the window shown.
void CWatermarkWnd::ShowModeHint(BOOL bShow)
{
    for (auto& item : m_items) {
        if (item->m_nHintKind == WATERMARK_HINT_EXIT_FULLSCREEN)
            item->SetVisible(bShow);
        else if (bShow && item->m_nHintKind == WATERMARK_HINT_ENTER_FULLSCREEN)
            item->SetVisible(FALSE);
    }
    if (bShow) {
        ShowWindow(SW_SHOWNA);
        SetTimer(WATERMARK_TIMER_HINT, WATERMARK_HINT_MS);
    } else {
        KillTimer(WATERMARK_TIMER_HINT);
    }
}

void CWatermarkWnd::HideModeHints()
{
    for (auto& item : m_items) {
        // Only hints still showing are changed, and each is invalidated so its area repaints with
        // the key colour.
        if (!is_hint(*item) || !item->m_bVisible)
            continue;
        item->m_bVisible = FALSE;
        item->Invalidate();
    }
    KillTimer(WATERMARK_TIMER_HINT);
}

void CWatermarkWnd::OnTimer(UINT_PTR nIDEvent)
{
    Default();
    if (nIDEvent != WATERMARK_TIMER_HINT)
        return;
    HideModeHints();
    // Paints the cleared areas now, while the window is still shown, before it is hidden.
    UpdateWindow();
    ShowWindow(SW_HIDE);
}

BOOL CWatermarkWnd::OnEraseBkgnd(CDC*)
{
    // No erasing: OnPaint fills every painted rectangle with the key colour itself.
    return TRUE;
}

BOOL CWatermarkWnd::EnsureBuffer(CDC* pDC, int width, int height)
{
    BITMAP kept {};
    // The kept bitmap is reused whenever its size matches the client, so repeated paints of one
    // size make no new bitmap.
    if (m_buffer.GetSafeHandle() && m_buffer.GetBitmap(&kept) && kept.bmWidth == width
        && kept.bmHeight == height)
        return TRUE;
    m_buffer.DeleteObject();
    return m_buffer.CreateCompatibleBitmap(pDC, width, height);
}

void CWatermarkWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    const RECT& paint = dc.m_ps.rcPaint;
    const Gdiplus::Rect clip(
        paint.left, paint.top, paint.right - paint.left, paint.bottom - paint.top);
    // With no hint to draw here (almost all of a lesson) the key colour goes straight to the
    // window, and the buffer is given back until a hint shows again.
    if (std::none_of(m_items.begin(), m_items.end(),
            [&clip](const auto& item) { return item->m_bVisible && item->meets_clip(clip); })) {
        dc.FillSolidRect(&paint, WATERMARK_KEY_COLOUR);
        m_buffer.DeleteObject();
        return;
    }
    CDC memDC;
    if (!memDC.CreateCompatibleDC(&dc) || !EnsureBuffer(&dc, client.Width(), client.Height()))
        return;
    CBitmap* old = memDC.SelectObject(&m_buffer);
    // Only the painted rectangle is filled, drawn and copied: the rest of the kept buffer is
    // never shown.
    memDC.FillSolidRect(&paint, WATERMARK_KEY_COLOUR);
    {
        // The Graphics object is scoped so it is gone, with all its drawing done on memDC, before
        // the copy reads memDC.
        Gdiplus::Graphics graphics(memDC.m_hDC);
        for (auto& item : m_items)
            item->Draw(&graphics, clip);
    }
    dc.BitBlt(paint.left, paint.top, paint.right - paint.left, paint.bottom - paint.top, &memDC,
        paint.left, paint.top, SRCCOPY);
    memDC.SelectObject(old);
}

// The overlay is a separate pop-up, so points go through screen coordinates into the movie's
// client space.
BOOL CWatermarkWnd::ForwardMouse(UINT message, UINT nFlags, CPoint point)
{
    const HWND flash = m_phFlash ? *m_phFlash : nullptr;
    if (!flash || !::IsWindow(flash))
        return FALSE;
    POINT pt { point.x, point.y };
    ClientToScreen(&pt);
    ::ScreenToClient(flash, &pt);
    ::PostMessageW(flash, message, nFlags, pack_point(pt));
    return TRUE;
}

void CWatermarkWnd::OnMouseMove(UINT nFlags, CPoint point)
{
    Default();
    ForwardMouse(WM_MOUSEMOVE, nFlags, point);
}

void CWatermarkWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
    // A press is only noted; press and release go to the movie together on release.
    m_bLButtonDown = TRUE;
}

void CWatermarkWnd::OnLButtonUp(UINT nFlags, CPoint point)
{
    Default();
    if (!m_bLButtonDown)
        return;
    const HWND flash = m_phFlash ? *m_phFlash : nullptr;
    if (!flash || !::IsWindow(flash)) {
        m_bLButtonDown = FALSE;
        return;
    }
    // Down and up are posted as a pair so the movie always sees a whole click.
    ForwardMouse(WM_LBUTTONDOWN, nFlags, point);
    ForwardMouse(WM_LBUTTONUP, nFlags, point);

    // Two clicks within the double-click time (monotonic milliseconds) make a double click.
    const std::uint64_t now = platform::Clock::the().now_ms();
    // Example with a 500 ms double-click time: a click at 1000 is stored; a click at 1400 (400 <=
    // 500) forwards a double click and clears the time, so a third click at 1600 starts a new
    // pair; a click at 2000 instead would become the new first click.
    if (!m_tLastClick) {
        m_tLastClick = now;
    } else if (now - *m_tLastClick <= GetDoubleClickTime()) {
        // The double click is forwarded only while the movie window is visible, but the pair is
        // ended either way.
        if (::IsWindowVisible(flash))
            ForwardMouse(WM_LBUTTONDBLCLK, nFlags, point);
        m_tLastClick.reset();
    } else {
        m_tLastClick = now;
    }
    m_bLButtonDown = FALSE;
}
