// The template push button.
#include "platform/mfc/DialogButton.h"

#include "platform/gdiplus/GdiPlus.h"
#include "platform/mfc/PaintDC.h"

namespace platform {

// Paint, erase and the left button going down and up are handled here; other messages fall to
// CWnd.
BEGIN_MESSAGE_MAP(DialogButton, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

bool DialogButton::create(CWnd& parent, const DialogItemTemplate& item, const RECT& rect)
{
    // The low four bits of a button style hold its type; only BS_DEFPUSHBUTTON marks the default.
    m_default = (item.style & 0x0F) == BS_DEFPUSHBUTTON;
    LPCTSTR window_class
        = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursorW(nullptr, IDC_ARROW));
    return Create(window_class, item.text.c_str(), item.style | WS_CHILD, rect, &parent, item.id)
        == TRUE;
}

void DialogButton::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The face is a frame fill followed by an inset fill: a default button gets a two-pixel frame,
    // others one pixel.
    COLORREF frame = m_default ? RGB(0, 84, 153) : RGB(173, 173, 173);
    dc.FillSolidRect(&client, frame);
    int border = m_default ? 2 : 1;
    client.DeflateRect(border, border);
    dc.FillSolidRect(&client, m_pressed ? RGB(204, 228, 247) : RGB(225, 225, 225));
    draw_caption(dc, client);
}

// The caption, centred, while the drawing library runs (the program starts it before any dialog).
void DialogButton::draw_caption(CDC& dc, const RECT& area)
{
    // Without a running drawing library the button shows its frame and face but no caption.
    if (!platform::gdiplus_state().running)
        return;
    CString caption;
    GetWindowText(caption);
    if (caption.IsEmpty())
        return;
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    Gdiplus::Font font(L"微软雅黑", 9.0f);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    Gdiplus::SolidBrush brush { Gdiplus::Color(Gdiplus::Color::Black) };
    Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(area.left),
        static_cast<Gdiplus::REAL>(area.top), static_cast<Gdiplus::REAL>(area.right - area.left),
        static_cast<Gdiplus::REAL>(area.bottom - area.top));
    // A length of -1 makes DrawString read the caption up to its terminating null.
    graphics.DrawString(caption.GetString(), -1, &font, layout, &format, &brush);
}

BOOL DialogButton::OnEraseBkgnd(CDC*)
{
    // Returning TRUE skips erasing; OnPaint covers the whole client area itself.
    return TRUE;
}

void DialogButton::OnLButtonDown(UINT, CPoint)
{
    m_pressed = true;
    // Capture makes the button-up arrive here even when the pointer has left the button.
    SetCapture();
    Invalidate(FALSE);
}

void DialogButton::OnLButtonUp(UINT, CPoint point)
{
    // A button-up without a press begun here is ignored.
    if (!m_pressed)
        return;
    m_pressed = false;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    Invalidate(FALSE);
    CRect client;
    GetClientRect(&client);
    // Releasing outside the client area cancels the click; point is in client coordinates.
    if (!client.PtInRect(point))
        return;
    // The click reaches the parent as WM_COMMAND with the button's id and BN_CLICKED, which the
    // dialog routes by id.
    HWND self = m_hWnd;
    ::SendMessageW(::GetParent(self), WM_COMMAND,
        MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), BN_CLICKED), reinterpret_cast<LPARAM>(self));
}

} // namespace platform
