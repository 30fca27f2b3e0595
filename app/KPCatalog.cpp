// The knowledge-points page: loading the boxes from the catalogue, six to a row, off-screen
// drawing of the scrolled content, mouse routing into the content plane, wheel and arrow keys.
#include "app/KPCatalog.h"

#include "app/PageMouse.h"
#include "content/XmlFactory.h"
#include "platform/win/WinUser.h"

#include <tinyxml.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

// Pixel sizes of the page: boxes 153 x 43 whose rows start every 73 pixels (30 pixels apart), the
// first row 30 below the page top, a 15-pixel margin below the last row, a 10-pixel scroll bar and
// a wheel step of one row.
constexpr WORD kCatalogueId = 5000;
constexpr int kBoxWidth = 153;
constexpr int kBoxHeight = 43;
constexpr int kPerRow = 6;
constexpr int kRowPitch = 73; // box and 30 pixels between rows
constexpr int kFirstRowTop = 30;
constexpr int kBottomMargin = 15;
constexpr int kBarWidth = 10;
constexpr int kWheelStep = 73;
constexpr int kTabOpenFrom = 158; // the top edge stays open from x + 158 to x + 314, under the tab
constexpr int kTabOpenTo = 314;
constexpr ARGB kBackground = 0xFFFFFFFF;
constexpr ARGB kBorder = 0xFF00C261;
constexpr ARGB kTitleColour = 0xFFFFFFFF;
constexpr DWORD kBoxStyle = TEXT_STYLE_FILL | TEXT_STYLE_LINK;

// The navigation works on the shipped catalogue's 64 points, six to a row.
constexpr std::uint32_t kLastKey = 63;

} // namespace

CKPCatalog::CKPCatalog(HWND* phOwner)
    : CItem(phOwner)
    , m_scroll(phOwner)
{
}

CKPCatalog::~CKPCatalog()
{
    for (auto& [key, box] : m_mapPoints)
        delete box;
    m_mapPoints.clear();
}

// Runs at most once: a non-empty map returns at once. Lessons without an index, and points missing
// the title, startFrame or endFrame, are skipped without using a running number, so the keys stay
// 0..n-1 with no gaps. A missing resource or root leaves the page empty and still returns TRUE.
// The map owns each box through the raw pointer freed in the destructor.
BOOL CKPCatalog::LoadFromXml()
{
    if (!m_mapPoints.empty())
        return TRUE;
    CXmlFactory xml;
    xml.LoadFromResource(kCatalogueId, L"XML");
    TiXmlElement* root = xml.m_pDoc ? xml.m_pDoc->FirstChildElement() : nullptr;
    if (!root)
        return TRUE;

    std::uint32_t running = 0;
    for (TiXmlNode* node = root->FirstChild(); node; node = node->NextSibling()) {
        TiXmlElement* lesson = node->ToElement();
        if (!lesson)
            continue;
        int index = 0;
        if (!CXmlFactory::GetIntAttribute(lesson, L"index", index))
            continue;
        for (TiXmlNode* child = lesson->FirstChild(); child; child = child->NextSibling()) {
            TiXmlElement* point = child->ToElement();
            if (!point)
                continue;
            CString title;
            int start = 0;
            int end = 0;
            if (!CXmlFactory::GetAttribute(point, L"title", title)
                || !CXmlFactory::GetIntAttribute(point, L"startFrame", start)
                || !CXmlFactory::GetIntAttribute(point, L"endFrame", end))
                continue;
            auto box = std::make_unique<CKownledgePoint>(m_phOwner);
            box->m_nLessonIndex = index;
            box->SetText(title);
            box->m_nStartFrame = start;
            box->m_nEndFrame = end;
            box->SetStyle(kBoxStyle);
            box->SetTextColor(kTitleColour);
            box->SetHoverColor(kTitleColour);
            m_mapPoints[running++] = box.release();
        }
    }
    Layout();
    return TRUE;
}

// Splits the width left after the scroll bar and six boxes into seven equal gaps, one before each
// box and one after the last: width 1000, bar 10 gives (1000 - 10 - 918) / 7 = 10. A page too
// narrow gives 0.
int CKPCatalog::gap()
{
    const int b = m_scroll.GetSize().Width;
    const int g = (m_rect.Width - b - kPerRow * kBoxWidth) / 7;
    return std::max(g, 0);
}

// Counts the columns that fit, as (width - bar + gap) / (box + gap): (990 + 10) / 163 = 6 in the
// example above. At least 1, so content_height never divides by zero.
int CKPCatalog::GetColumnCount()
{
    const int b = m_scroll.GetSize().Width;
    const int g = gap();
    const int c = ((m_rect.Width - b) + g) / (kBoxWidth + g);
    return c > 0 ? c : 1;
}

// Rounds the row count up: 64 boxes at 6 columns gives 11 rows, 73 * 11 + 15 = 818. It is never
// less than the page height, so the rendered content always fills the view.
int CKPCatalog::content_height()
{
    const int n = static_cast<int>(m_mapPoints.size());
    const int c = GetColumnCount();
    const int rows = n / c + (n % c != 0 ? 1 : 0);
    return std::max(m_rect.Height, kRowPitch * rows + kBottomMargin);
}

// The scroll bar sits 1 pixel inside the right, top and bottom edges, within the border. The view
// size is set before the content extent.
void CKPCatalog::SetRect(const Gdiplus::Rect& r)
{
    m_rect = r;
    m_scroll.m_nViewSize = r.Height;
    m_scroll.SetRect(
        Gdiplus::Rect(r.X + r.Width - (kBarWidth + 1), r.Y + 1, kBarWidth, r.Height - 2));
    m_scroll.SetContentExtent(content_height());
    Layout();
}

// Places key i at column i % 6 and row i / 6, wrapping after every sixth key whatever the width.
// Key 5 ends the first row and key 6 starts the second, 73 pixels lower.
void CKPCatalog::Layout()
{
    const int left = m_rect.X + gap();
    const int step = kBoxWidth + gap();
    int cx = left;
    int cy = m_rect.Y + kFirstRowTop;
    const std::uint32_t n = static_cast<std::uint32_t>(m_mapPoints.size());
    for (std::uint32_t i = 0; i < n; ++i) {
        auto found = m_mapPoints.find(i);
        if (found == m_mapPoints.end())
            continue;
        found->second->SetRect(Gdiplus::Rect(cx, cy, kBoxWidth, kBoxHeight));
        if ((i + 1) % kPerRow == 0) {
            cx = left;
            cy += kRowPitch;
        } else {
            cx += step;
        }
    }
}

// The bitmap starts at the owner's client origin, so box rects (content coordinates at scroll
// position 0) are drawn at their own positions. It is rebuilt at every Draw, down to the content's
// bottom.
std::unique_ptr<Gdiplus::Bitmap> CKPCatalog::render_content()
{
    const int width = m_rect.X + m_rect.Width;
    const int height = m_rect.Y + content_height();
    if (width <= 0 || height <= 0)
        return nullptr;
    auto content = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB);
    // A content plane too large to allocate leaves the page's area to the owner's background.
    if (content->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    Gdiplus::Graphics plane(content.get());
    Gdiplus::SolidBrush white { Gdiplus::Color(kBackground) };
    plane.FillRectangle(&white, Gdiplus::Rect(m_rect.X, m_rect.Y, m_rect.Width, height));
    for (auto& [key, box] : m_mapPoints)
        box->Draw(&plane, *box->GetRect());
    return content;
}

BOOL CKPCatalog::Draw(Gdiplus::Graphics* g, const Gdiplus::Rect& clip)
{
    if (!meets_clip(clip) || !m_bVisible)
        return FALSE;
    Gdiplus::Rect visible;
    auto content = render_content();
    // Copies only the part of the page inside the clip. The source is moved down by the scroll
    // position: at position 146, the row at page top + 146 appears at the page top. The border and
    // scroll bar are drawn over it without scrolling.
    if (content && Gdiplus::Rect::Intersect(visible, m_rect, clip)) {
        g->DrawImage(content.get(), visible.X, visible.Y, visible.X,
            visible.Y + m_scroll.position(), visible.Width, visible.Height, Gdiplus::UnitPixel);
    }
    DrawBorder(g);
    m_scroll.Draw(g, clip);
    return TRUE;
}

void CKPCatalog::DrawBorder(Gdiplus::Graphics* g)
{
    const int x = m_rect.X;
    const int y = m_rect.Y;
    const int w = m_rect.Width;
    const int h = m_rect.Height;
    // The polyline starts on the top edge at x + 158, runs round the left, bottom and right sides
    // and stops at x + 314, leaving the top edge between them undrawn.
    const Gdiplus::Point outline[] = { { x + kTabOpenFrom, y }, { x, y }, { x, y + h },
        { x + w, y + h }, { x + w, y }, { x + kTabOpenTo, y } };
    Gdiplus::Pen pen { Gdiplus::Color(kBorder), 1.0f };
    g->DrawLines(&pen, outline, static_cast<INT>(std::size(outline)));
}

void CKPCatalog::invalidate_scrolled(CItem* item)
{
    const HWND owner = owner_window();
    if (!owner || !item)
        return;
    const Gdiplus::Rect r = *item->GetRect();
    if (r.Width < 1 || r.Height < 1)
        return;
    const int pos = m_scroll.position();
    // Matches the box's own InvalidateScrolled: 6 pixels out to the left and top, and right and
    // bottom at rect edge + 12, all moved up by the scroll position. A box at (100, 200) 153 x 43
    // at position 0 gives (94, 194, 265, 255).
    const RECT area { r.X - 6, r.Y - pos - 6, r.X + r.Width + 12, r.Y + r.Height - pos + 12 };
    InvalidateRect(owner, &area, TRUE);
}

BOOL CKPCatalog::OnMouseEvent(int nEvent, UINT nFlags, const POINT* pt, int nExtra)
{
    // Hands the shared router the page, its scroll bar, its hover and selection slots and the
    // box's frame-state member, plus callbacks for wheel events and for invalidating a box at the
    // current scroll position.
    PageParts<CKownledgePoint> parts { *this, m_scroll, m_pHoverItem, m_pSelected,
        &CKownledgePoint::m_nFrameState, [this](int extra) { OnWheel(extra); },
        [this](CItem* item) { invalidate_scrolled(item); } };
    return route_page_mouse(parts, m_mapPoints, { nEvent, nFlags, pt, nExtra });
}

void CKPCatalog::OnWheel(int nExtra)
{
    // The wheel delta is the signed low 16 bits of nExtra; a positive delta scrolls up by one row.
    // Already at the top, nothing is moved or repainted.
    const short delta = static_cast<short>(nExtra & 0xFFFF);
    const int pos = m_scroll.position();
    if (delta > 0) {
        if (pos == 0)
            return;
        m_scroll.SetScrollPos(pos - kWheelStep);
    } else {
        m_scroll.SetScrollPos(pos + kWheelStep);
    }
    Invalidate();
}

void CKPCatalog::ScrollTo(int pos)
{
    m_scroll.SetScrollPos(pos);
    Invalidate();
}

// Enter is taken even with no selection. The first arrow key (any key other than Enter is treated
// as an arrow) selects box 0 by toggling its frame. A selection missing from the map is only
// scrolled to.
BOOL CKPCatalog::OnKey(UINT key)
{
    if (!m_bVisible || !m_bEnabled)
        return FALSE;
    const int pos = m_scroll.position();
    if (key == VK_RETURN) {
        if (m_pSelected)
            m_pSelected->OnKey(key);
        return TRUE;
    }
    if (!m_pSelected) {
        auto first = m_mapPoints.find(0);
        if (first == m_mapPoints.end())
            return TRUE;
        m_pSelected = first->second;
        m_pSelected->OnKey(key);
        m_pSelected->InvalidateScrolled(pos);
        EnsureSelectedVisible();
        return TRUE;
    }

    auto current = std::find_if(m_mapPoints.begin(), m_mapPoints.end(),
        [this](const auto& entry) { return entry.second == m_pSelected; });
    if (current == m_mapPoints.end()) {
        EnsureSelectedVisible();
        return TRUE;
    }
    const std::uint32_t k = current->first;
    CKownledgePoint* target = nullptr;
    auto box_at = [this](std::uint32_t index) -> CKownledgePoint* {
        auto found = m_mapPoints.find(index);
        return found == m_mapPoints.end() ? nullptr : found->second;
    };
    // Moves follow keys 0..63 with six to a row: Right stops at 63, Up needs k >= 6, and Down
    // needs k < 58 (57 goes to 63, 58 stays). A missing key yields no target and nothing changes.
    switch (key) {
    case VK_LEFT:
        if (k != 0 && current != m_mapPoints.begin())
            target = std::prev(current)->second;
        break;
    case VK_RIGHT:
        if (k != kLastKey && std::next(current) != m_mapPoints.end())
            target = std::next(current)->second;
        break;
    case VK_UP:
        if (k >= kPerRow)
            target = box_at(k - kPerRow);
        break;
    default: // VK_DOWN
        if (k < kLastKey + 1 - kPerRow)
            target = box_at(k + kPerRow);
        break;
    }
    if (!target)
        return TRUE;

    // OnKey toggles each frame, so a selected previous box (2) drops to 0 and the target goes to
    // 2. Both are invalidated at the old position before any scroll, since EnsureSelectedVisible
    // repaints the whole page only when it scrolls.
    CKownledgePoint* previous = m_pSelected;
    previous->OnKey(key);
    target->OnKey(key);
    m_pSelected = target;
    previous->InvalidateScrolled(pos);
    target->InvalidateScrolled(pos);
    EnsureSelectedVisible();
    return TRUE;
}

// Works in content coordinates, where `top` is the content row shown at the page top. A box
// starting less than 5 pixels below that top is scrolled to 5 pixels below it. A box whose bottom
// runs past the view is scrolled up until its bottom is 20 pixels above the view's bottom. For a
// page at Y 40, height 400, position 0, a box at 508 with height 43 gives position 551 - 400 - 40
// + 20 = 131.
void CKPCatalog::EnsureSelectedVisible()
{
    if (!m_pSelected)
        return;
    const int top = m_rect.Y + m_scroll.position();
    const Gdiplus::Rect r = *m_pSelected->GetRect();
    if (top + 5 > r.Y) {
        m_scroll.SetScrollPos(r.Y - m_rect.Y - 5);
        Invalidate();
    } else if (top + m_rect.Height < r.Y + r.Height) {
        m_scroll.SetScrollPos(r.Y + r.Height - m_rect.Height - m_rect.Y + 20);
        Invalidate();
    }
}
