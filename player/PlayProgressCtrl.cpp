// The progress bar: position arithmetic, skinned painting, hover and click-to-seek.
#include "player/PlayProgressCtrl.h"

#include "player/PlayerResource.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CPlayProgressCtrl, CWnd)

BEGIN_MESSAGE_MAP(CPlayProgressCtrl, CWnd)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

namespace {

// The skin's frames in order: 0 left cap, 1 filled track, 2 thumb, 3 empty track, 4 right cap, as
// DrawBar reads them.
constexpr int SKIN_FRAMES = 5;

// A double made an int after clamping to [low, high] (low <= high), so no cast overflows.
int clamp_to_int(double value, int low, int high)
{
    // NaN fails both comparisons below and would pass through to the cast unchanged, so it is
    // mapped to low first.
    if (std::isnan(value))
        return low;
    value = std::max(value, static_cast<double>(low));
    value = std::min(value, static_cast<double>(high));
    return static_cast<int>(value);
}

} // namespace

CPlayProgressCtrl::~CPlayProgressCtrl()
{
    m_bmpSkin.DeleteObject();
}

BOOL CPlayProgressCtrl::Create(CWnd* pParent)
{
    // Releases a skin left by an earlier Create before loading again.
    m_bmpSkin.DeleteObject();
    if (!m_bmpSkin.LoadBitmap(IDB_PLAY_PROGRESS))
        return FALSE;
    BITMAP info {};
    if (m_bmpSkin.GetBitmap(&info) == 0)
        return FALSE;
    // The bitmap holds five frames side by side; a 100-pixel-wide skin gives 20-pixel frames, and
    // leftover columns are ignored.
    m_nFrameWidth = info.bmWidth / SKIN_FRAMES;
    m_nFrameHeight = info.bmHeight;
    // The skin is loaded and measured before the parent is checked, so a FALSE here still leaves
    // the skin loaded.
    if (!pParent || !::IsWindow(pParent->m_hWnd))
        return FALSE;
    // With an empty rectangle nothing shows until the owner moves and sizes the bar.
    return CWnd::Create(nullptr, L"Play Progress", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0),
        pParent, IDC_PLAY_PROGRESS);
}

void CPlayProgressCtrl::SetRange(int nMin, int nMax)
{
    m_nMin = nMin;
    m_nMax = nMax;
    // The ends are not checked; reversed ends give PosToX no span, so the thumb stays at the left.
    m_nPos = nMin;
}

int CPlayProgressCtrl::client_width() const
{
    if (!::IsWindow(m_hWnd))
        return 0;
    CRect client;
    GetClientRect(&client);
    return client.Width();
}

// The thumb centre runs from half a frame in at each end. Example: frame 20 (half 10), client 220,
// range 0..100, position 50: xmin 10, xmax 210, offset trunc(200 / 100 * 50 + 0.5) = 100, x = 110.
int CPlayProgressCtrl::PosToX(int nPos) const
{
    const int half = m_nFrameWidth / 2;
    const int xmin = half;
    const int xmax = client_width() - half;
    const int p = std::min(std::max(nPos, m_nMin), m_nMax);
    // Equal ends (or ends the wrong way round) have no span to divide: the thumb sits at xmin.
    const double range = static_cast<double>(m_nMax) - static_cast<double>(m_nMin);
    double x = xmin;
    if (range > 0) {
        // Adding 0.5 before trunc rounds the non-negative offset to the nearest pixel, halves
        // going up.
        const double offset = std::trunc(
            (static_cast<double>(xmax) - xmin) / range * (static_cast<double>(p) - m_nMin) + 0.5);
        x = xmin + offset;
    }
    // When the client is narrower than one frame, xmax is below xmin and these two steps leave x
    // at xmax.
    x = std::max(x, static_cast<double>(xmin));
    x = std::min(x, static_cast<double>(xmax));
    // min and max order the bounds because xmax can lie below xmin.
    return clamp_to_int(x, std::min(xmin, xmax), std::max(xmin, xmax));
}

// Inverse of PosToX over the same track. With the numbers above, x 110 gives xc 110, track 200, p
// = 0 + trunc(100 / 200 * 100 + 0.5) = 50.
int CPlayProgressCtrl::XToPos(int x) const
{
    const int half = m_nFrameWidth / 2;
    const int width = client_width();
    // Clicks left of the track or right of it count as its ends.
    const int xc = std::min(std::max(x, half), width - half);
    // A bar no wider than one frame has no track to divide: every x is the minimum.
    const double track = static_cast<double>(width) - 2.0 * half;
    double p = m_nMin;
    if (track > 0) {
        const double range = static_cast<double>(m_nMax) - static_cast<double>(m_nMin);
        p = m_nMin + std::trunc(range / track * (static_cast<double>(xc) - half) + 0.5);
    }
    p = std::max(p, static_cast<double>(m_nMin));
    p = std::min(p, static_cast<double>(m_nMax));
    return clamp_to_int(p, std::min(m_nMin, m_nMax), std::max(m_nMin, m_nMax));
}

void CPlayProgressCtrl::invalidate_band(int x0, int x1)
{
    if (!::IsWindow(m_hWnd))
        return;
    CRect band;
    GetClientRect(&band);
    // Widened by a whole frame on each side so the thumb, half a frame either side of its centre,
    // is covered at both old and new places; the band keeps the full client height.
    band.left = std::min(x0, x1) - m_nFrameWidth;
    band.right = std::max(x0, x1) + m_nFrameWidth;
    InvalidateRect(&band, TRUE);
}

void CPlayProgressCtrl::OffsetPos(int nDelta)
{
    if (nDelta == 0)
        return;
    // Widened to long long so m_nPos + nDelta cannot overflow int near the range's ends.
    long long delta = nDelta;
    if (m_nPos + delta < m_nMin)
        delta = static_cast<long long>(m_nMin) - m_nPos;
    if (m_nPos + delta > m_nMax)
        delta = static_cast<long long>(m_nMax) - m_nPos;
    const int newPos = static_cast<int>(m_nPos + delta);
    // Both x values are taken before m_nPos changes, so the band spans the old and the new thumb.
    const int xNew = PosToX(newPos);
    const int xOld = PosToX(m_nPos);
    m_nPos = newPos;
    invalidate_band(xOld, xNew);
}

// Draw order matters: caps first, then the two track parts meeting at the thumb centre, then the
// thumb on top.
void CPlayProgressCtrl::DrawBar(CDC* pDC, const RECT& rc)
{
    if (!pDC || !m_bmpSkin.GetSafeHandle())
        return;
    CDC skin;
    if (!skin.CreateCompatibleDC(pDC))
        return;
    CBitmap* old = skin.SelectObject(&m_bmpSkin);
    const int fw = m_nFrameWidth;
    const int fh = m_nFrameHeight;
    const int half = fw / 2;
    const int x = PosToX(m_nPos);

    pDC->BitBlt(rc.left, rc.top, fw, fh, &skin, 0, 0, SRCCOPY);
    pDC->BitBlt(rc.right - fw, rc.top, fw, fh, &skin, 4 * fw, 0, SRCCOPY);
    // The filled part is stretched from the left cap's edge up to the thumb centre; none is drawn
    // while the thumb is inside the left cap.
    if (x > fw)
        pDC->StretchBlt(fw, rc.top, x - fw, fh, &skin, fw, 0, fw, fh, SRCCOPY);
    const int rest = rc.right - fw - x;
    if (rest != 0)
        pDC->StretchBlt(x, rc.top, rest, fh, &skin, 3 * fw, 0, fw, fh, SRCCOPY);
    // The thumb frame is drawn only while the mouse is over the bar, centred on x.
    if (m_bHover)
        pDC->BitBlt(x - half, rc.top, fw, fh, &skin, 2 * fw, 0, SRCCOPY);
    skin.SelectObject(old);
}

void CPlayProgressCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    CDC memDC;
    CBitmap buffer;
    // The whole bar is drawn off screen; if either object cannot be made nothing is drawn, and
    // CPaintDC still validates the area.
    if (!memDC.CreateCompatibleDC(&dc)
        || !buffer.CreateCompatibleBitmap(&dc, client.Width(), client.Height()))
        return;
    CBitmap* old = memDC.SelectObject(&buffer);
    DrawBar(&memDC, client);
    // Only the invalid rectangle is copied to the screen, though the buffer holds the whole bar.
    const RECT& paint = dc.m_ps.rcPaint;
    dc.BitBlt(paint.left, paint.top, paint.right - paint.left, paint.bottom - paint.top, &memDC,
        paint.left, paint.top, SRCCOPY);
    memDC.SelectObject(old);
}

void CPlayProgressCtrl::OnMouseMove(UINT, CPoint)
{
    Default();
    TRACKMOUSEEVENT track {};
    track.cbSize = sizeof(track);
    // TME_LEAVE lasts for one leave only, so it is requested again on every move to keep
    // WM_MOUSELEAVE coming.
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = m_hWnd;
    track.dwHoverTime = HOVER_DEFAULT;
    TrackMouseEvent(&track);
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    m_bHover = TRUE;
    const int x = PosToX(m_nPos);
    // Repaints around the thumb so it appears now that m_bHover is set.
    invalidate_band(x, x);
}

void CPlayProgressCtrl::OnMouseLeave()
{
    Default();
    // The handle is cleared after use, so every leave loads the arrow cursor again.
    if (!m_hLeaveCursor)
        m_hLeaveCursor = LoadCursorW(nullptr, IDC_ARROW);
    SetCursor(m_hLeaveCursor);
    m_hLeaveCursor = nullptr;
    m_bHover = FALSE;
    const int x = PosToX(m_nPos);
    invalidate_band(x, x);
}

void CPlayProgressCtrl::OnLButtonDown(UINT, CPoint point)
{
    Default();
    const int x0 = PosToX(m_nPos);
    // The position jumps to the clicked point before the parent is told, so dwItemData and GetPos
    // agree.
    m_nPos = XToPos(point.x);
    // The new thumb lies at or near the click (clamped to the track), so a band from the old thumb
    // to the click covers both.
    invalidate_band(
        std::min(static_cast<int>(point.x), x0), std::max(static_cast<int>(point.x), x0));

    NMMOUSE notify {};
    notify.hdr.hwndFrom = m_hWnd;
    notify.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    notify.hdr.code = NM_LDOWN;
    // Going through LONG_PTR sign-extends a negative position, so the parent can cast it back
    // unchanged.
    notify.dwItemData = static_cast<DWORD_PTR>(static_cast<LONG_PTR>(m_nPos));
    ::SendMessageW(::GetParent(m_hWnd), WM_NOTIFY, static_cast<WPARAM>(notify.hdr.idFrom),
        reinterpret_cast<LPARAM>(&notify));
}

void CPlayProgressCtrl::OnLButtonUp(UINT, CPoint)
{
    // Seeking happens on the press; the release does nothing more.
    Default();
}
