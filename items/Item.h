// Base class of the window-less items (buttons, text links, scroll bars, tiles) that a window
// draws itself and feeds with mouse events, and the one item that holds the mouse capture.
#pragma once

#include "platform/base/Types.h"
#include "platform/gdiplus/GdiPlus.h"

// Item mouse-event codes, the first argument of CItem::OnMouseEvent.
enum : int {
    ITEM_MOUSEMOVE = 1, // the mouse moved; extra 0
    ITEM_LBUTTONDOWN = 2, // left button pressed; extra 0
    ITEM_LBUTTONUP = 3, // left button released; extra 0
    ITEM_LBUTTONDBLCLK = 6, // left button double click; extra 0
    ITEM_MOUSELEAVE = 8, // the mouse left (clears hover states); extra 0
    ITEM_MOUSEWHEEL = 9, // wheel turned; extra = the signed wheel delta, point in screen pixels
};

// A window-less element of an owner window. The owner paints it (double-buffered, in a fixed
// order), hands it mouse events, and receives its notifications as posted messages. All of it
// belongs to the user-interface thread.
class CItem {
public:
    // `phOwner` is the address of the owner's handle variable, read at each use: items are built
    // before their owner's window exists.
    explicit CItem(HWND* phOwner);
    virtual ~CItem();
    CItem(const CItem&) = delete;
    CItem& operator=(const CItem&) = delete;

    // Draws the part of the item inside `clip`. FALSE when the item does not meet the clip (an
    // overlap without area) or is hidden; the base draws nothing.
    virtual BOOL Draw(Gdiplus::Graphics* g, const Gdiplus::Rect& clip);
    // One mouse event (ITEM_*); TRUE when the item took it and the owner asks no further item.
    // The base: TRUE for the captured item; FALSE when hidden or disabled; TRUE for the wheel;
    // otherwise whether `pt` lies inside the rectangle.
    virtual BOOL OnMouseEvent(int nEvent, UINT nFlags, const POINT* pt, int nExtra);
    virtual void SetRect(const Gdiplus::Rect& rc);
    // Converts to X, Y, Width, Height and calls the Rect overload (of the most derived class).
    virtual void SetRect(const RECT& rc);
    virtual const Gdiplus::Rect* GetRect();
    // Keeps the position; goes through the Rect overload of SetRect.
    virtual void SetSize(const SIZE& size);
    virtual Gdiplus::Size GetSize();
    // Goes through the (x, y) overload.
    virtual void SetPos(const POINT& pt);
    // Moves the item; the size stays.
    virtual void SetPos(int x, int y);
    virtual Gdiplus::Point GetPos();
    // Invalidates the item grown by one pixel on every side on the owner window (with erasing);
    // an item without width or height invalidates nothing.
    virtual void Invalidate();

    // Shows or hides the item; a change repaints its area.
    void SetVisible(BOOL bVisible);
    // Decides whether presses, releases, double clicks and wheel turns reach the item; a change
    // repaints a visible item (the look does not change).
    void SetEnabled(BOOL bEnabled);

    // The owner window's handle as it is now (null before the window exists).
    HWND owner_window() const { return m_phOwner ? *m_phOwner : nullptr; }
    // Whether `pt` lies inside the rectangle: left and top edges in, right and bottom edges out.
    BOOL hit_test(const POINT& pt) const;
    // Whether `clip` overlaps the rectangle with some area.
    BOOL meets_clip(const Gdiplus::Rect& clip) const;

    // The item's data. Owners set the rectangle and the id after construction; derived classes
    // set the kind.
    HWND* m_phOwner { nullptr };
    UINT m_nKind { 0 }; // class tag: 1 for text items, 3 for catalogue pages, 0 otherwise
    Gdiplus::Rect m_rect; // in the owner's drawing and mouse coordinates
    UINT m_nID { 0 }; // command id
    BOOL m_bEnabled { TRUE };
    BOOL m_bVisible { TRUE };
};

// The item that holds the mouse between its press and its release, or null. One for the whole
// process; owners hand moves and releases to it alone.
extern CItem* g_pCapturedItem;
