// The overlay's hint item and the rounded-box fill it draws with.
#include "player/Watermark.h"

#include "items/InterfaceFont.h"

namespace {

// Both colours carry full alpha; the overlay window's own alpha is what makes the hint half
// transparent.
constexpr ARGB HINT_BOX_COLOUR = 0xFF000000;
constexpr ARGB HINT_TEXT_COLOUR = 0xFF4ED37A;
constexpr int HINT_CORNER_RADIUS = 15;
constexpr Gdiplus::REAL HINT_FONT_POINTS = 16;
// The corner pies' boxes are this much larger than twice the radius.
constexpr int PIE_EXTRA = 5;

} // namespace

CWatermark::CWatermark(HWND* phOwner)
    : CItem(phOwner)
{
}

CWatermark::~CWatermark() = default;

BOOL CWatermark::Draw(Gdiplus::Graphics* g, const Gdiplus::Rect& clip)
{
    // Returns FALSE only when nothing could be drawn; a visible item of another kind returns TRUE
    // with nothing drawn.
    if (!m_bVisible || !meets_clip(clip))
        return FALSE;
    if (m_nHintKind == WATERMARK_HINT_ENTER_FULLSCREEN
        || m_nHintKind == WATERMARK_HINT_EXIT_FULLSCREEN)
        DrawHint(g);
    return TRUE;
}

void CWatermark::DrawHint(Gdiplus::Graphics* g)
{
    if (!g)
        return;
    // The box is filled first so the text lies on top of it.
    FillRoundRectEx(g, HINT_BOX_COLOUR, m_rect, HINT_CORNER_RADIUS, HINT_CORNER_RADIUS);

    const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(m_rect.X),
        static_cast<Gdiplus::REAL>(m_rect.Y), static_cast<Gdiplus::REAL>(m_rect.Width),
        static_cast<Gdiplus::REAL>(m_rect.Height));
    // Without a font the box is still drawn, empty.
    auto font = CreateInterfaceFont(HINT_FONT_POINTS, Gdiplus::FontStyleBold);
    if (!font)
        return;
    // The text is centred both ways in the item's rectangle, and no trimming mark is added.
    Gdiplus::StringFormat format(0, LANG_NEUTRAL);
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetTrimming(Gdiplus::StringTrimmingNone);
    Gdiplus::SolidBrush brush { Gdiplus::Color(HINT_TEXT_COLOUR) };
    g->DrawString(
        m_strText.GetString(), m_strText.GetLength(), font.get(), layout, &format, &brush);
}

// Example with rc 0, 0, 450 x 40 and radius 15: rectangles (0, 15, 450, 10) and (15, 0, 420, 40);
// pies 35 x 35 at x 0 and 450 - 5 - 30 = 415, y 0 and 40 - 5 - 30 = 5, so every pie touches the
// outer edges.
void FillRoundRectEx(Gdiplus::Graphics* g, ARGB colour, const Gdiplus::Rect& rc, int rx, int ry)
{
    if (!g)
        return;
    Gdiplus::SolidBrush brush { Gdiplus::Color(colour) };
    const int x = rc.X;
    const int y = rc.Y;
    const int w = rc.Width;
    const int h = rc.Height;
    const int pw = 2 * rx + PIE_EXTRA;
    const int ph = 2 * ry + PIE_EXTRA;
    g->FillRectangle(&brush, x, y + ry, w, h - 2 * ry);
    g->FillRectangle(&brush, x + rx, y, w - 2 * rx, h);
    // GDI+ angles go clockwise from the positive x axis, so 180 to 270 is the top-left corner, 270
    // to 360 top-right, 0 to 90 bottom-right and 90 to 180 bottom-left.
    g->FillPie(&brush, x, y, pw, ph, 180.0f, 90.0f);
    g->FillPie(&brush, x + w - PIE_EXTRA - 2 * rx, y, pw, ph, 270.0f, 90.0f);
    g->FillPie(
        &brush, x + w - PIE_EXTRA - 2 * rx, y + h - PIE_EXTRA - 2 * ry, pw, ph, 360.0f, 90.0f);
    g->FillPie(&brush, x, y + h - PIE_EXTRA - 2 * ry, pw, ph, 90.0f, 90.0f);
}
