// The lesson grid: loading the tiles from the catalogue, the grid layout, off-screen drawing of
// the scrolled content, mouse routing into the content plane, wheel and arrow-key navigation.
#include "app/LessonCatelog.h"

#include "app/PageMouse.h"
#include "content/XmlFactory.h"
#include "platform/win/WinUser.h"

#include <tinyxml.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string_view>

namespace {

constexpr WORD kCatalogueId = 5000;
constexpr WORD kFrameStripId = 151;
constexpr int kTileWidth = 204;
constexpr int kTileHeight = 296;
constexpr int kCellWidth = 222; // tile and 18-pixel gap
constexpr int kRowPitch = 314;
constexpr int kFirstRowTop = 38;
constexpr int kBarWidth = 10;
constexpr int kWheelUp = 252;
constexpr int kWheelDown = 296;
constexpr int kTabOpening = 156; // the top edge stays open from x to x + 156, under the tab
constexpr ARGB kBackground = 0xFFFFFFFF;
constexpr ARGB kBorder = 0xFF00C261;

// The navigation works on the shipped catalogue's five columns of sixteen lessons.
constexpr int kLastKeyIndex = 15;
// Up and Down step by this many indices, whatever the number of columns on screen.
constexpr int kKeyRow = 5;

// Everything a tile's drawing depends on.
std::uint64_t tile_look(CLesson& tile)
{
    // Folds the state, visibility, both picture pointers, the title's hash and the rect into one
    // value through mix_look; the strip object and its image go in separately.
    const Gdiplus::Rect& r = *tile.GetRect();
    std::uint64_t look = mix_look(0, static_cast<std::uint64_t>(tile.m_nState));
    look = mix_look(look, static_cast<std::uint64_t>(tile.m_bVisible));
    look = mix_look(look, reinterpret_cast<std::uintptr_t>(tile.m_imgThumb.m_pImage));
    look = mix_look(look, reinterpret_cast<std::uintptr_t>(tile.m_pFrameImage));
    look = mix_look(look,
        reinterpret_cast<std::uintptr_t>(
            tile.m_pFrameImage ? tile.m_pFrameImage->m_pImage : nullptr));
    look = mix_look(look, std::hash<std::wstring_view> {}(tile.m_strTitle.GetString()));
    // Through uint32, so a negative coordinate enters as its 32-bit pattern rather than
    // sign-extended.
    for (INT v : { r.X, r.Y, r.Width, r.Height })
        look = mix_look(look, static_cast<std::uint64_t>(static_cast<std::uint32_t>(v)));
    return look;
}

// A tile draws its frame 4 pixels around its rect and its title 7 below it; its page invalidates
// 6 pixels before and 12 after.
constexpr int kTileReachBefore = 6;
constexpr int kTileReachAfter = 12;

} // namespace

CLessonCatelog::CLessonCatelog(HWND* phOwner)
    : CItem(phOwner)
    , m_scroll(phOwner)
    , m_plane(kTileReachBefore, kTileReachAfter)
{
    m_nKind = 3;
}

CLessonCatelog::~CLessonCatelog()
{
    clear_tiles();
}

void CLessonCatelog::clear_tiles()
{
    // The plane is reset because its entries point at these tiles; the scroll bar outlives them
    // and may stay the hover item.
    for (auto& [index, tile] : m_mapLessons)
        delete tile;
    m_mapLessons.clear();
    m_plane.reset();
    if (m_pHoverItem != &m_scroll)
        m_pHoverItem = nullptr;
    m_pSelected = nullptr;
}

BOOL CLessonCatelog::LoadFromXml()
{
    clear_tiles();
    m_imgFrame.LoadFromResource(L"PNG", kFrameStripId);

    CXmlFactory xml;
    xml.LoadFromResource(kCatalogueId, L"XML");
    // With no document or root element, the grid stays empty and is not laid out again; the result
    // is still TRUE.
    TiXmlElement* root = xml.m_pDoc ? xml.m_pDoc->FirstChildElement() : nullptr;
    if (!root)
        return TRUE;

    // Non-element children are skipped, as is any lesson lacking an integer index or a title.
    for (TiXmlNode* node = root->FirstChild(); node; node = node->NextSibling()) {
        TiXmlElement* lesson = node->ToElement();
        if (!lesson)
            continue;
        int index = 0;
        CString title;
        if (!CXmlFactory::GetIntAttribute(lesson, L"index", index))
            continue;
        if (!CXmlFactory::GetAttribute(lesson, L"title", title))
            continue;
        auto tile = std::make_unique<CLesson>(m_phOwner, &m_imgFrame);
        tile->m_strTitle = title;
        tile->m_nIndex = index;
        // Index 3 loads PNG 6003.
        tile->LoadThumbnail(6000u + static_cast<UINT>(index));
        // A later lesson with the same index replaces the earlier tile.
        CLesson*& slot = m_mapLessons[index];
        // A new index gets a null slot from operator[], and deleting that does nothing.
        delete slot;
        slot = tile.release();
    }
    Layout();
    return TRUE;
}

int CLessonCatelog::column_count()
{
    const int b = m_scroll.GetSize().Width;
    // One gap is added back because the last column needs none after it: width 1130 with a
    // 10-pixel bar gives (1130 - 10 + 18) / 222 = 5.
    const int c = (m_rect.Width - b + 18) / kCellWidth;
    // At least one, so GetContentBottom and walk_cells never divide by zero.
    return c > 0 ? c : 1;
}

int CLessonCatelog::GetLeftMargin()
{
    const int b = m_scroll.GetSize().Width;
    // Half of what the columns leave: in the same example, (1120 - 1110 + 18) / 2 = 14. It is zero
    // when a single forced column is too wide.
    const int m = ((m_rect.Width - b) - kCellWidth * column_count() + 18) / 2;
    return std::max(m, 0);
}

int CLessonCatelog::GetContentBottom()
{
    const int n = static_cast<int>(m_mapLessons.size());
    const int c = column_count();
    // Rounded up: 16 lessons in 5 columns make 4 rows.
    const int rows = n / c + (n % c != 0 ? 1 : 0);
    // 292 a row plus 117 ends 9 pixels below the last row for up to four rows; beyond that the
    // rows' own pitch keeps that 9-pixel margin, so every row can be scrolled into view.
    const int by_rows = std::max(292 * rows + 117, kRowPitch * rows + 29);
    // Never less than the grid's own height. With 4 rows both terms give 1285: the last tile's
    // bottom at 38 + 3 * 314 + 296 = 1276, plus 9.
    return m_rect.Y + std::max(m_rect.Height, by_rows);
}

void CLessonCatelog::SetRect(const Gdiplus::Rect& r)
{
    m_rect = r;
    // m_rect is set first because GetContentBottom and Layout read it. The bar sits 1 pixel inside
    // the right, top and bottom border.
    m_scroll.m_nViewSize = r.Height;
    m_scroll.SetRect(
        Gdiplus::Rect(r.X + r.Width - (kBarWidth + 1), r.Y + 1, kBarWidth, r.Height - 2));
    m_scroll.SetContentExtent(GetContentBottom() - r.Y);
    Layout();
}

void CLessonCatelog::walk_cells(const std::function<void(CLesson*, const Gdiplus::Rect&)>& visit)
{
    // Indices 0 to n - 1 in turn; an index without a tile takes no cell.
    const int c = column_count();
    const int left = m_rect.X + GetLeftMargin();
    int cx = left;
    int cy = m_rect.Y + kFirstRowTop;
    const int n = static_cast<int>(m_mapLessons.size());
    // Only keys 0 to size - 1 are tried, so a tile whose key is negative or at least the tile
    // count gets no cell and keeps its old rect.
    for (int i = 0; i < n; ++i) {
        auto found = m_mapLessons.find(i);
        if (found == m_mapLessons.end())
            continue;
        visit(found->second, Gdiplus::Rect(cx, cy, kTileWidth, kTileHeight));
        // Rows break by index, not by tiles placed: with 5 columns, after indices 4, 9 and 14.
        if ((i + 1) % c == 0) {
            cx = left;
            cy += kRowPitch;
        } else {
            cx += kCellWidth;
        }
    }
}

void CLessonCatelog::Layout()
{
    walk_cells([](CLesson* tile, const Gdiplus::Rect& cell) { tile->SetRect(cell); });
}

Gdiplus::Bitmap* CLessonCatelog::render_content()
{
    // Measured from client x 0 so that content x equals client x, which the copy in Draw relies
    // on.
    const int width = m_rect.X + m_rect.Width;
    const int height = GetContentBottom();
    std::vector<ContentPlane::Entry> entries;
    entries.reserve(m_mapLessons.size());
    walk_cells([&entries](CLesson* tile, const Gdiplus::Rect& cell) {
        entries.push_back({ tile, cell, tile_look(*tile) });
    });
    // A content plane too large to allocate leaves the grid's area to the owner's background.
    return m_plane.update(Gdiplus::Size(width, height),
        Gdiplus::Rect(m_rect.X, m_rect.Y, m_rect.Width, height), kBackground, std::move(entries));
}

BOOL CLessonCatelog::Draw(Gdiplus::Graphics* g, const Gdiplus::Rect& clip)
{
    if (!meets_clip(clip) || !m_bVisible)
        return FALSE;
    Gdiplus::Rect visible;
    Gdiplus::Bitmap* content = render_content();
    // Source rows are moved down by the scroll position: at position 300, the clip row at client y
    // 100 comes from content row 400.
    if (content && Gdiplus::Rect::Intersect(visible, m_rect, clip)) {
        g->DrawImage(content, visible.X, visible.Y, visible.X, visible.Y + m_scroll.position(),
            visible.Width, visible.Height, Gdiplus::UnitPixel);
    }
    DrawBorder(g);
    m_scroll.Draw(g, clip);
    return TRUE;
}

void CLessonCatelog::DrawBorder(Gdiplus::Graphics* g)
{
    const int x = m_rect.X;
    const int y = m_rect.Y;
    const int w = m_rect.Width;
    const int h = m_rect.Height;
    const Gdiplus::Point outline[]
        = { { x, y }, { x, y + h }, { x + w, y + h }, { x + w, y }, { x + kTabOpening, y } };
    Gdiplus::Pen pen { Gdiplus::Color(kBorder), 1.0f };
    g->DrawLines(&pen, outline, static_cast<INT>(std::size(outline)));
}

void CLessonCatelog::invalidate_scrolled(CItem* item)
{
    const HWND owner = owner_window();
    if (!owner || !item)
        return;
    const Gdiplus::Rect r = *item->GetRect();
    const int pos = m_scroll.position();
    const RECT area { r.X - 6, r.Y - pos - 6, r.X + r.Width + 12, r.Y + r.Height - pos + 12 };
    InvalidateRect(owner, &area, TRUE);
}

BOOL CLessonCatelog::OnMouseEvent(int nEvent, UINT nFlags, const POINT* pt, int nExtra)
{
    // A press on another tile resets the old selection through m_nState.
    PageParts<CLesson> parts { *this, m_scroll, m_pHoverItem, m_pSelected, &CLesson::m_nState,
        [this](int extra) { OnWheel(extra); }, [this](CItem* item) { invalidate_scrolled(item); } };
    return route_page_mouse(parts, m_mapLessons, { nEvent, nFlags, pt, nExtra });
}

void CLessonCatelog::OnWheel(int nExtra)
{
    // The low 16 bits carry the signed wheel delta. A positive delta scrolls up, which at position
    // 0 ends without a repaint; zero counts as down.
    const short delta = static_cast<short>(nExtra & 0xFFFF);
    const int pos = m_scroll.position();
    if (delta > 0) {
        if (pos == 0)
            return;
        m_scroll.SetScrollPos(pos - kWheelUp);
    } else {
        m_scroll.SetScrollPos(pos + kWheelDown);
    }
    Invalidate();
}

void CLessonCatelog::ScrollTo(int pos)
{
    m_scroll.SetScrollPos(pos);
    Invalidate();
}

BOOL CLessonCatelog::OnKey(UINT key)
{
    if (!m_bVisible || !m_bEnabled)
        return FALSE;
    // Read before anything moves: both tiles are invalidated at this position, and
    // EnsureSelectedVisible repaints everything if it scrolls.
    const int pos = m_scroll.position();
    if (key == VK_RETURN) {
        if (m_pSelected)
            m_pSelected->OnKey(key);
        return TRUE;
    }
    if (!m_pSelected) {
        if (m_mapLessons.empty())
            return TRUE;
        // The first non-Enter key selects the lowest key's tile and passes the key on, which flips
        // 0 or 1 to 2.
        m_pSelected = m_mapLessons.begin()->second;
        m_pSelected->OnKey(key);
        m_pSelected->InvalidateScrolled(pos);
        EnsureSelectedVisible();
        return TRUE;
    }

    auto current = std::find_if(m_mapLessons.begin(), m_mapLessons.end(),
        [this](const auto& entry) { return entry.second == m_pSelected; });
    if (current == m_mapLessons.end()) {
        EnsureSelectedVisible();
        return TRUE;
    }
    const int k = current->first;
    CLesson* target = nullptr;
    auto tile_at = [this](int index) -> CLesson* {
        auto found = m_mapLessons.find(index);
        return found == m_mapLessons.end() ? nullptr : found->second;
    };
    switch (key) {
    case VK_LEFT:
        // Left and Right step to the neighbour in key order, past any missing index; Left stops at
        // key 0 and Right at key 15.
        if (k != 0 && current != m_mapLessons.begin())
            target = std::prev(current)->second;
        break;
    case VK_RIGHT:
        if (k != kLastKeyIndex && std::next(current) != m_mapLessons.end())
            target = std::next(current)->second;
        break;
    case VK_UP:
        // Up needs a tile at exactly k - 5: from 12 it reaches 7.
        if (k >= kKeyRow)
            target = tile_at(k - kKeyRow);
        break;
    default: // VK_DOWN
        // Any key but Enter, Left, Right or Up lands here too; only keys below 11 move, so 10
        // reaches 15.
        if (k < kLastKeyIndex + 1 - kKeyRow)
            target = tile_at(k + kKeyRow);
        break;
    }
    if (!target)
        return TRUE;

    CLesson* previous = m_pSelected;
    // The old tile flips from 2 to 0, and the new one flips to 2.
    previous->OnKey(key);
    target->OnKey(key);
    m_pSelected = target;
    previous->InvalidateScrolled(pos);
    target->InvalidateScrolled(pos);
    EnsureSelectedVisible();
    return TRUE;
}

void CLessonCatelog::EnsureSelectedVisible()
{
    if (!m_pSelected)
        return;
    const int top = m_rect.Y + m_scroll.position();
    const Gdiplus::Rect r = *m_pSelected->GetRect();
    // A tile starting less than 5 pixels below the visible top is scrolled to sit 5 below it: with
    // grid Y 86 at position 341, a tile at Y 124 gives 124 - 86 - 5 = 33.
    if (top + 5 > r.Y) {
        m_scroll.SetScrollPos(r.Y - m_rect.Y - 5);
        Invalidate();
    } else if (top + m_rect.Height < r.Y + r.Height) {
        // A tile ending below the view is scrolled to end 20 pixels above the bottom: grid Y 86,
        // height 641 and tile bottom 1048 give 1048 - 641 - 86 + 20 = 341.
        m_scroll.SetScrollPos(r.Y + r.Height - m_rect.Height - m_rect.Y + 20);
        Invalidate();
    }
}
