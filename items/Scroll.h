// A window-less vertical scroll bar: a translucent green track and an opaque green rounded thumb
// that moves in whole pixels while the position it stands for counts content units.
#pragma once

#include "items/Item.h"

// The position range min..max is spread over the free track pixels (track less thumb) as
// q = range / free units a pixel, the first r = range mod free pixels standing for q + 1:
//   P(p) = min + (q + 1) p            for p < r
//   P(p) = min + (q + 1) r + q (p - r) otherwise.
// Dragging or pressing on the bar posts WM_VSCROLL (SB_THUMBPOSITION, the 16-bit position in the
// high word, lParam = the owner window); the owner answers with SetScrollPos.
class CScroll : public CItem {
public:
    explicit CScroll(HWND* phOwner);
    ~CScroll() override;

    // The track, then the thumb; FALSE when outside the clip or hidden.
    BOOL Draw(Gdiplus::Graphics* g, const Gdiplus::Rect& clip) override;
    // A press anywhere on the bar starts a drag (the bar becomes the captured item) and moves the
    // thumb's middle to the mouse; moves follow it; the release ends it.
    BOOL OnMouseEvent(int nEvent, UINT nFlags, const POINT* pt, int nExtra) override;
    using CItem::SetRect;
    // Stores the rectangle, raises the view size to the bar's height and lays the thumb out again,
    // keeping the position. Posts nothing.
    void SetRect(const Gdiplus::Rect& rc) override;

    // Clamps `c` to min..max (max wins when max < min), moves the thumb there and returns the
    // position before the call. Posts nothing.
    int SetScrollPos(int c);
    // The content is `extent` units long (negative: the view size). Needs the rectangle first:
    // a bar without width or height ignores the call. Posts the position when the bar ends up at
    // or beyond the new maximum.
    void SetContentExtent(int extent);
    // Moves the thumb's middle to the mouse (clamped to the track) and posts its position.
    void TrackThumb(POINT pt);
    // The drawing behind Draw.
    void Paint(Gdiplus::Graphics* g);

    // The position thumb pixel `p` stands for.
    int position_of_pixel(int p) const;
    // The position the thumb stands for now (the remainder not added).
    int position() const { return position_of_pixel(m_nThumbPos); }

    int m_nMin { 0 };
    int m_nMax { 0 };
    int m_nThumbPos { 0 }; // thumb offset from the top of the bar, pixels
    int m_nViewSize { 0 }; // visible extent of the content; the owner writes it
    int m_nThumbLen { 0 };
    int m_nMinThumbLen { 0 };
    int m_nLongSteps { 0 }; // r: leading thumb pixels worth q + 1 units
    int m_nUnitsPerPixel { 1 }; // q: at least 1
    int m_nRemainder { 0 }; // units of the position beyond the start of the thumb's pixel
    BOOL m_bDragging { FALSE };

private:
    // Thumb length, q and r for content extent `extent` and range `range`.
    void apply_geometry(long long extent, long long range);
    // Thumb offset and remainder for position `c`.
    void place_thumb_at(int c);
    void post_position(int position);
};

// Fills a rectangle with corners rounded by quarter discs of radius 4, in one colour.
void FillRoundRect(Gdiplus::Graphics* g, ARGB colour, int x, int y, int w, int h);
