// A window-less push button drawn from a strip of four equal frames side by side (normal,
// hover, pressed, unused) that reports clicks as a standard button would.
#pragma once

#include "items/Item.h"
#include "items/ResImage.h"

// Holds the captured item from press to release and posts WM_COMMAND (BN_CLICKED, lParam = the
// owner window) when released over itself. The owner loads the strip into m_image and gives the
// button one frame's width and the strip's height.
class CImageButton : public CItem {
public:
    explicit CImageButton(HWND* phOwner);
    ~CImageButton() override;

    // The frame of the state, as tall as the item; nothing (but TRUE) for an empty strip.
    BOOL Draw(Gdiplus::Graphics* g, const Gdiplus::Rect& clip) override;
    BOOL OnMouseEvent(int nEvent, UINT nFlags, const POINT* pt, int nExtra) override;

    // Hover on and off; a pressed button stays pressed. TRUE when `pt` is inside.
    BOOL OnMouseMove(const POINT* pt);
    // A hovering button goes back to normal.
    void OnMouseLeave();
    // Takes the captured item and the pressed state.
    void OnLButtonDown();
    // Ends a press: a click when released inside.
    void OnLButtonUp(const POINT* pt);

    int m_nState { 0 }; // 0 normal, 1 hover, 2 pressed
    CResImage m_image; // the four-frame strip
};
