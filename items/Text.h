// A window-less text label that can act as a link: one string drawn in its rectangle, a hover
// colour, an optional green fill, underline and hand cursor, and click notifications.
#pragma once

#include "items/Item.h"
#include "platform/base/CString.h"

// Style bits of CText::m_dwStyle.
#define TEXT_STYLE_FILL 0x0002u // fill the rectangle with opaque green behind the text
#define TEXT_STYLE_LINK 0x0100u // hand cursor over the text and while it is pressed
#define TEXT_STYLE_UNDERLINE 0x1000u // underlined font

// Posts WM_COMMAND (BN_CLICKED on a click, BN_DOUBLECLICKED on a double click; lParam = the owner
// window) to its owner. Never takes the captured item.
class CText : public CItem {
public:
    explicit CText(HWND* phOwner);
    ~CText() override;

    // The green fill (TEXT_STYLE_FILL), then the text; FALSE when outside the clip or hidden.
    BOOL Draw(Gdiplus::Graphics* g, const Gdiplus::Rect& clip) override;
    // Moves turn hover on and off whatever the hidden, disabled and captured states; other events
    // pass the base test first.
    BOOL OnMouseEvent(int nEvent, UINT nFlags, const POINT* pt, int nExtra) override;

    // The mouse is no longer over the text: arrow cursor for a link; hover (not pressed) ends.
    virtual void OnMouseLeave();
    // Pressed state (hand cursor for a link).
    virtual void OnLButtonDown(UINT nFlags, const POINT* pt);
    // Ends a press with a click notification; ignored unless pressed.
    virtual void OnLButtonUp(UINT nFlags, const POINT* pt);
    // Posts the double-click notification, whatever the state, and shows hover.
    virtual void OnLButtonDblClk(UINT nFlags, const POINT* pt);

    // Each invalidates only when the value changes (text compared exactly).
    void SetText(const CString& text);
    void SetTextColor(ARGB cr);
    void SetHoverColor(ARGB cr);
    void SetStyle(DWORD dwStyle);

    // Hover logic for a move; TRUE when `pt` is inside.
    BOOL OnMouseMove(const POINT* pt);
    // Draws the string: 2 pixels lower than the rectangle, centred vertically, wrapped, trimmed
    // with an ellipsis, aligned by m_nAlign.
    void DrawText(Gdiplus::Graphics* g);

    CString m_strText;
    DWORD m_dwStyle { 0 };
    int m_nAlign { 1 }; // 0 near, 1 centre, 2 far; other values: near
    float m_fFontSize { 12.0f }; // em size in points
    int m_nState { 0 }; // 0 normal, 1 hover, 2 pressed
    ARGB m_crText { 0xFF404040 }; // colour in state 0
    ARGB m_crHover { 0xFF3F4DDC }; // colour in states 1 and 2

private:
    void post_command(WORD code);
    void set_link_cursor(bool hand);
};
