// The text item: drawing a wrapped, trimmed string and the link's hover, press and click states.
#include "items/Text.h"

#include "items/InterfaceFont.h"
#include "platform/win/WinUser.h"

namespace {

constexpr ARGB kFillColour = 0xFF288338;

} // namespace

CText::CText(HWND* phOwner)
    : CItem(phOwner)
{
    // Kind 1 marks this item as text for owners that test m_nKind.
    m_nKind = 1;
}

CText::~CText() = default;

BOOL CText::Draw(Gdiplus::Graphics* g, const Gdiplus::Rect& clip)
{
    if (!meets_clip(clip) || !m_bVisible)
        return FALSE;
    // The fill comes first so the text is drawn on top of it.
    if (m_dwStyle & TEXT_STYLE_FILL) {
        Gdiplus::SolidBrush fill { Gdiplus::Color(kFillColour) };
        g->FillRectangle(&fill, m_rect);
    }
    DrawText(g);
    return TRUE;
}

void CText::DrawText(Gdiplus::Graphics* g)
{
    if (m_strText.IsEmpty())
        return;
    // The height is not reduced, so the layout box reaches 2 rows below the item rectangle.
    const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(m_rect.X),
        static_cast<Gdiplus::REAL>(m_rect.Y) + 2.0f, static_cast<Gdiplus::REAL>(m_rect.Width),
        static_cast<Gdiplus::REAL>(m_rect.Height));
    const INT style = (m_dwStyle & TEXT_STYLE_UNDERLINE) ? Gdiplus::FontStyleUnderline
                                                         : Gdiplus::FontStyleRegular;
    // A font is created for every draw; if none can be made the text is skipped, though any fill
    // is already drawn.
    auto font = CreateInterfaceFont(m_fFontSize, style);
    if (!font)
        return;

    // Flags 0 leave GDI+ word wrapping on, so long text wraps before the ellipsis trims it.
    Gdiplus::StringFormat format(0, LANG_NEUTRAL);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    if (m_nAlign == 0)
        format.SetAlignment(Gdiplus::StringAlignmentNear);
    else if (m_nAlign == 1)
        format.SetAlignment(Gdiplus::StringAlignmentCenter);
    else if (m_nAlign == 2)
        format.SetAlignment(Gdiplus::StringAlignmentFar);

    // Pressed text is drawn in the hover colour as well.
    const ARGB colour = (m_nState == 1 || m_nState == 2) ? m_crHover : m_crText;
    Gdiplus::SolidBrush brush { Gdiplus::Color(colour) };
    g->DrawString(
        m_strText.GetString(), m_strText.GetLength(), font.get(), layout, &format, &brush);
}

BOOL CText::OnMouseEvent(int nEvent, UINT nFlags, const POINT* pt, int nExtra)
{
    // Moves and leave skip the base test, so hover ends even on a hidden or disabled item.
    if (nEvent == ITEM_MOUSEMOVE)
        return OnMouseMove(pt);
    if (nEvent == ITEM_MOUSELEAVE) {
        OnMouseLeave();
        return FALSE;
    }
    // The wheel passes the base test at any point, so a visible, enabled text takes wheel events
    // it is offered without acting on them.
    if (!CItem::OnMouseEvent(nEvent, nFlags, pt, nExtra))
        return FALSE;
    switch (nEvent) {
    case ITEM_LBUTTONDOWN:
        OnLButtonDown(nFlags, pt);
        break;
    case ITEM_LBUTTONUP:
        OnLButtonUp(nFlags, pt);
        break;
    case ITEM_LBUTTONDBLCLK:
        OnLButtonDblClk(nFlags, pt);
        break;
    default:
        break;
    }
    return TRUE;
}

BOOL CText::OnMouseMove(const POINT* pt)
{
    if (!pt || !hit_test(*pt)) {
        OnMouseLeave();
        return FALSE;
    }
    // The cursor is set again on each move inside, not only on entering.
    set_link_cursor(true);
    if (m_nState != 1 && m_nState != 2) {
        m_nState = 1;
        Invalidate();
    }
    return TRUE;
}

void CText::OnMouseLeave()
{
    set_link_cursor(false);
    // Pressed state 2 survives leaving, so a release back inside still counts as a click.
    if (m_nState == 1) {
        m_nState = 0;
        Invalidate();
    }
}

void CText::OnLButtonDown(UINT, const POINT*)
{
    set_link_cursor(true);
    if (m_nState == 2)
        return;
    m_nState = 2;
    Invalidate();
}

void CText::OnLButtonUp(UINT, const POINT*)
{
    if (m_nState != 2)
        return;
    // Returns to hover rather than normal, because the release passed the hit test and the mouse
    // is still over the text.
    m_nState = 1;
    post_command(BN_CLICKED);
    Invalidate();
}

void CText::OnLButtonDblClk(UINT, const POINT*)
{
    // A double click during a press moves the state to 1, so the release that follows posts no
    // click.
    post_command(BN_DOUBLECLICKED);
    if (m_nState == 1)
        return;
    m_nState = 1;
    Invalidate();
}

void CText::SetText(const CString& text)
{
    if (text == m_strText)
        return;
    m_strText = text;
    Invalidate();
}

void CText::SetTextColor(ARGB cr)
{
    if (cr == m_crText)
        return;
    m_crText = cr;
    Invalidate();
}

void CText::SetHoverColor(ARGB cr)
{
    if (cr == m_crHover)
        return;
    m_crHover = cr;
    Invalidate();
}

void CText::SetStyle(DWORD dwStyle)
{
    if (dwStyle == m_dwStyle)
        return;
    m_dwStyle = dwStyle;
    Invalidate();
}

void CText::post_command(WORD code)
{
    const HWND owner = owner_window();
    if (!owner)
        return;
    // Only the low 16 bits of the id are sent; lParam carries the owner's own handle.
    PostMessageW(
        owner, WM_COMMAND, MAKEWPARAM(LOWORD(m_nID), code), reinterpret_cast<LPARAM>(owner));
}

void CText::set_link_cursor(bool hand)
{
    if (!(m_dwStyle & TEXT_STYLE_LINK))
        return;
    // Only links change the cursor; a null instance loads the system cursors.
    SetCursor(LoadCursorW(nullptr, hand ? IDC_HAND : IDC_ARROW));
}
