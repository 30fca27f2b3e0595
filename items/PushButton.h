// A window-less latching button, used as a page tab: a picture of two halves (normal and
// latched) and notifications for a click, a latch and an unlatch.
#pragma once

#include "items/Item.h"
#include "items/ResImage.h"

// Posted to the owner window: wParam = the button's id (all 32 bits), lParam = 2 when the button
// was clicked or became latched, 3 when it left the latched state.
#define WM_PUSHBUTTON_NOTIFY 0x0807

// Every hit test uses the hit rectangle: the item rectangle without its bottom 3 rows. The button
// never takes the captured item. The owner answers a notification 2 by latching the clicked
// button (SetCheck(TRUE)) and unlatching its siblings.
class CPushButton : public CItem {
public:
    explicit CPushButton(HWND* phOwner);
    ~CPushButton() override;

    // The left half in states 0 to 2 (with a white outline round the hit rectangle on hover), the
    // right half when latched, scaled into the item rectangle.
    BOOL Draw(Gdiplus::Graphics* g, const Gdiplus::Rect& clip) override;
    BOOL OnMouseEvent(int nEvent, UINT nFlags, const POINT* pt, int nExtra) override;
    using CItem::SetPos;
    using CItem::SetRect;
    // Each setter keeps the hit rectangle in step.
    void SetRect(const Gdiplus::Rect& rc) override;
    void SetSize(const SIZE& size) override;
    void SetPos(int x, int y) override;

    // Latches (TRUE) or unlatches (FALSE) the button, posting the matching notification when the
    // state changes. Unlatching shows hover when the cursor is over the item rectangle.
    void SetCheck(BOOL bCheck);

    // Hover on and off in states 0 and 1; TRUE when `pt` is inside the hit rectangle.
    BOOL OnMouseMove(const POINT* pt);
    // The pressed state.
    void OnLButtonDown();
    // A release of a press: notification 2; the button stays pressed until the owner latches it.
    void OnLButtonUp();

    int m_nState { 0 }; // 0 normal, 1 hover, 2 pressed, 3 latched
    Gdiplus::Rect m_rcHit; // the item rectangle less its bottom 3 rows
    CResImage m_image; // the two-half picture

private:
    bool hit(const POINT* pt) const;
    void update_hit_rect();
    void notify(LPARAM code);
};
