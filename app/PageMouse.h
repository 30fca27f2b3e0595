// The mouse routing both scrolled pages (the lesson grid, the knowledge-point page) share: the
// scroll bar first, then the entries in the content plane, the hover item and the selection.
#pragma once

#include "items/Item.h"
#include "items/Scroll.h"

#include <functional>

// One item mouse event as the owner hands it to a page.
struct PageMouseEvent {
    int nEvent { 0 };
    UINT nFlags { 0 };
    const POINT* pt { nullptr };
    int nExtra { 0 };
};

// What of a page the routing reads and changes. `Entry` is the page's tile or box type; `state`
// is the entry's field that 0 puts back to normal when another entry takes the selection.
template<typename Entry>
struct PageParts {
    CItem& page;
    CScroll& scroll;
    CItem*& hover; // a tile or box, the scroll bar, or null
    Entry*& selected; // once set, never cleared
    int Entry::*state;
    std::function<void(int)> wheel; // the page's own wheel step, given the event's extra value
    std::function<void(CItem*)> invalidate; // an old hover item's area at the current position
};

// Routes `event` into the page. Unless the page holds the capture, a hidden or disabled page takes
// nothing and any event but the wheel must hit it. The wheel scrolls; the scroll bar is asked
// next and becomes the hover item when it takes the event; otherwise the point moves down by the
// scroll position and the entries are asked in key order. The entry that takes the event is
// repainted and becomes the hover item (the old one is told and repainted); a press makes it the
// selection, and the old selection goes back to normal. TRUE whenever the page took the event.
template<typename Entry, typename Map>
BOOL route_page_mouse(PageParts<Entry> parts, Map& entries, const PageMouseEvent& event)
{
    const POINT* pt = event.pt;
    if (g_pCapturedItem != &parts.page) {
        if (!parts.page.m_bVisible || !parts.page.m_bEnabled)
            return FALSE;
        if (event.nEvent != ITEM_MOUSEWHEEL && !(pt && parts.page.hit_test(*pt)))
            return FALSE;
    }
    if (event.nEvent == ITEM_MOUSEWHEEL) {
        parts.wheel(event.nExtra);
        return TRUE;
    }
    if (parts.scroll.OnMouseEvent(event.nEvent, event.nFlags, pt, event.nExtra)) {
        parts.hover = &parts.scroll;
        return TRUE;
    }
    if (!pt)
        return TRUE;

    const int pos = parts.scroll.position();
    const POINT content { pt->x, pt->y + pos };
    Entry* taker = nullptr;
    for (auto& [key, entry] : entries) {
        if (entry->OnMouseEvent(event.nEvent, event.nFlags, &content, event.nExtra)) {
            taker = entry;
            break;
        }
    }
    if (taker)
        taker->InvalidateScrolled(pos);

    CItem* hover = taker;
    if (hover != parts.hover && parts.hover) {
        parts.hover->OnMouseEvent(event.nEvent, event.nFlags, &content, event.nExtra);
        parts.invalidate(parts.hover);
    }
    if (event.nEvent == ITEM_LBUTTONDOWN && taker && taker != parts.selected) {
        if (parts.selected) {
            parts.selected->*parts.state = 0;
            parts.selected->InvalidateScrolled(pos);
        }
        parts.selected = taker;
    }
    parts.hover = hover;
    return TRUE;
}
