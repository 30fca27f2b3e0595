// One tile of the lesson grid: a lesson's thumbnail with its title under it, a hover or selection
// frame around the picture, and the play request it posts on a double click or Enter.
#pragma once

#include "items/Item.h"
#include "items/ResImage.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"
#include "platform/gdiplus/GdiPlus.h"

// The grid creates, places, draws, feeds and deletes its tiles; a tile never talks to the grid.
// Its rect is in the grid's content plane (scroll position 0). User-interface thread only.
class CLesson : public CItem {
public:
    // `phOwner`: the owner window's handle holder; `pFrame`: the grid's shared frame strip (left
    // half the hover frame, right half the selection frame), not owned.
    CLesson(HWND* phOwner, CResImage* pFrame);
    ~CLesson() override;

    // The thumbnail scaled into the picture area with its frame, or a black box when there is no
    // thumbnail; then the title under it. FALSE when outside the clip or hidden.
    BOOL Draw(Gdiplus::Graphics* g, const Gdiplus::Rect& clip) override;
    // Hover on a move, selection on a press, play on a double click; `pt` in content
    // coordinates. Does not invalidate: the grid repaints the tile's area.
    BOOL OnMouseEvent(int nEvent, UINT nFlags, const POINT* pt, int nExtra) override;

    // Enter plays; any other key toggles the selection (2 -> 0, 0 or 1 -> 2). Always TRUE.
    BOOL OnKey(UINT key);
    // Loads PNG `id` as the thumbnail (0: loads nothing). Returns the holder, never null; a
    // failed load leaves it empty.
    CResImage* LoadThumbnail(UINT id);
    // Invalidates the tile's area with its frame and title on the owner window, at scroll
    // position `pos`.
    void InvalidateScrolled(int pos);
    // Posts WM_PLAY_LESSON with a new request for the whole lesson to the owner window.
    void Play();
    // The hover (state 1) or selection (state 2) half of the frame strip, stretched into `dst`.
    void DrawFrame(Gdiplus::Graphics* g, const Gdiplus::Rect& dst);

    int m_nState { 0 }; // 0 normal, 1 hover, 2 selected
    int m_nIndex { 0 }; // the lesson index from the catalogue; set by the grid
    CString m_strTitle;
    CResImage m_imgThumb; // PNG 6000 + index
    CResImage* m_pFrameImage { nullptr }; // the grid's frame strip, not owned
};
