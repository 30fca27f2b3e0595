// The lessons page of the main window: one tile per catalogue lesson in a scrolled grid, with its
// own scroll bar, wheel scrolling, hover and selection, and arrow-key navigation.
#pragma once

#include "app/ContentPlane.h"
#include "app/Lesson.h"
#include "items/Item.h"
#include "items/ResImage.h"
#include "items/Scroll.h"
#include "platform/base/Types.h"
#include "platform/gdiplus/GdiPlus.h"

#include <functional>
#include <map>
#include <memory>

// Tiles of 204 x 296 in cells of 222 x 314, as many columns as the width allows, centred left of
// the scroll bar. The tiles' rects are content coordinates (scroll position 0): mouse points are
// moved down by the scroll position before a tile sees them, and the content is rendered
// off-screen and copied moved up by it. User-interface thread only.
class CLessonCatelog : public CItem {
public:
    // `phOwner`: the owner window's handle holder, read at each use.
    explicit CLessonCatelog(HWND* phOwner);
    // Deletes every tile.
    ~CLessonCatelog() override;

    // White area, the tiles, the border (open under the lessons tab) and the scroll bar.
    BOOL Draw(Gdiplus::Graphics* g, const Gdiplus::Rect& clip) override;
    // ITEM_MOUSEMOVE, _LBUTTONDOWN, _LBUTTONUP, _LBUTTONDBLCLK and _MOUSEWHEEL (extra = the wheel
    // delta); `pt` in the owner's client coordinates. The scroll bar is asked first.
    BOOL OnMouseEvent(int nEvent, UINT nFlags, const POINT* pt, int nExtra) override;
    using CItem::SetRect;
    // Takes the grid's rectangle, places the scroll bar, sets the scroll extent, lays out.
    void SetRect(const Gdiplus::Rect& r) override;

    // Builds the tiles from the lesson catalogue (resource "XML" 5000) and the frame strip
    // (PNG 151). Always TRUE.
    BOOL LoadFromXml();
    // VK_RETURN plays the selection; VK_LEFT/UP/RIGHT/DOWN move it (the first arrow selects tile
    // 0). FALSE when the grid is hidden or disabled.
    BOOL OnKey(UINT key);
    // The owner's answer to the scroll bar's WM_VSCROLL: moves the bar (clamped) and repaints.
    void ScrollTo(int pos);
    // Lets the kept content plane go (it is drawn again at the next paint).
    void release_content() { m_plane.reset(); }

    std::map<int, CLesson*> m_mapLessons; // lesson index -> tile, owned
    CScroll m_scroll;
    CItem* m_pHoverItem { nullptr }; // a tile, the scroll bar, or null
    CLesson* m_pSelected { nullptr }; // once set, never cleared
    CResImage m_imgFrame; // PNG 151, shared by every tile

private:
    void OnWheel(int nExtra);
    void Layout();
    void DrawBorder(Gdiplus::Graphics* g);
    int GetContentBottom();
    int GetLeftMargin();
    void EnsureSelectedVisible();

    int column_count();
    // Visits every tile that has a cell, with the cell, in index order.
    void walk_cells(const std::function<void(CLesson*, const Gdiplus::Rect&)>& visit);
    // The whole content at scroll position 0, or null when it cannot be made.
    Gdiplus::Bitmap* render_content();
    // Frees every tile and forgets the hover item and selection that pointed at them.
    void clear_tiles();
    // Invalidates `item`'s area on the owner the way a tile computes it, at the current position.
    void invalidate_scrolled(CItem* item);

    ContentPlane m_plane;
};
