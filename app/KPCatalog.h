// The knowledge-points page of the main window: one box per knowledge point of the catalogue, six
// to a row in a scrolled page, with its own scroll bar, wheel scrolling, hover and selection, and
// arrow-key navigation.
#pragma once

#include "app/KownledgePoint.h"
#include "items/Item.h"
#include "items/Scroll.h"
#include "platform/base/Types.h"
#include "platform/gdiplus/GdiPlus.h"

#include <cstdint>
#include <map>
#include <memory>

// Boxes of 153 x 43, keyed by a running number over all points in catalogue order. Their rects
// are content coordinates (scroll position 0): mouse points are moved down by the scroll position
// before a box sees them, and the content is rendered off-screen and copied moved up by it.
// User-interface thread only.
class CKPCatalog : public CItem {
public:
    // `phOwner`: the owner window's handle holder, read at each use.
    explicit CKPCatalog(HWND* phOwner);
    // Deletes every box.
    ~CKPCatalog() override;

    // White area, the boxes, the border (open under the knowledge-points tab), the scroll bar.
    BOOL Draw(Gdiplus::Graphics* g, const Gdiplus::Rect& clip) override;
    // ITEM_MOUSEMOVE, _LBUTTONDOWN, _LBUTTONUP, _LBUTTONDBLCLK and _MOUSEWHEEL (extra = the wheel
    // delta); `pt` in the owner's client coordinates. The scroll bar is asked first.
    BOOL OnMouseEvent(int nEvent, UINT nFlags, const POINT* pt, int nExtra) override;
    using CItem::SetRect;
    // Takes the page's rectangle, places the scroll bar, sets the scroll extent, lays out.
    void SetRect(const Gdiplus::Rect& r) override;

    // Builds the boxes from the lesson catalogue (resource "XML" 5000), once. Always TRUE.
    BOOL LoadFromXml();
    // VK_RETURN plays the selection; VK_LEFT/UP/RIGHT/DOWN move it (the first arrow selects box
    // 0). FALSE when the page is hidden or disabled.
    BOOL OnKey(UINT key);
    // The owner's answer to the scroll bar's WM_VSCROLL: moves the bar (clamped) and repaints.
    void ScrollTo(int pos);

    std::map<std::uint32_t, CKownledgePoint*> m_mapPoints; // running number -> box, owned
    CItem* m_pHoverItem { nullptr }; // a box, the scroll bar, or null
    CKownledgePoint* m_pSelected { nullptr }; // once set, never cleared
    CScroll m_scroll;

private:
    void OnWheel(int nExtra);
    void Layout();
    int GetColumnCount();
    void DrawBorder(Gdiplus::Graphics* g);
    void EnsureSelectedVisible();

    int gap();
    int content_height();
    // The whole content at scroll position 0, or null when it cannot be made.
    std::unique_ptr<Gdiplus::Bitmap> render_content();
    // Invalidates `item`'s area on the owner the way a box computes it, at the current position.
    void invalidate_scrolled(CItem* item);
};
