// One box of the knowledge-points page: the point's title in white on green, an orange hover
// frame or a red selection frame, and the play request it posts on a double click or Enter.
#pragma once

#include "items/ResImage.h"
#include "items/Text.h"
#include "platform/base/Types.h"
#include "platform/gdiplus/GdiPlus.h"

// A text item with a frame state of its own (separate from the text's hover/pressed state) and
// the numbers of its point. The page creates, places, draws, feeds and deletes it; its rect is in
// the page's content plane. User-interface thread only.
class CKownledgePoint : public CText {
public:
    explicit CKownledgePoint(HWND* phOwner);
    ~CKownledgePoint() override;

    // The text item, then the hover or selection frame (PNG 157, loaded on first need).
    BOOL Draw(Gdiplus::Graphics* g, const Gdiplus::Rect& clip) override;
    // The text item's handling, then the frame state: hover on a move, selected on a press; a
    // hovered box the event misses drops its hover. `pt` in content coordinates.
    BOOL OnMouseEvent(int nEvent, UINT nFlags, const POINT* pt, int nExtra) override;
    // Plays the point.
    void OnLButtonDblClk(UINT nFlags, const POINT* pt) override;

    // Enter plays; any other key toggles the selection (2 -> 0, else -> 2). Always TRUE.
    BOOL OnKey(UINT key);
    // Invalidates the box with its frame on the owner window, at scroll position `pos`.
    void InvalidateScrolled(int pos);
    // Posts WM_PLAY_KNOWLEDGE_POINT with a new request for the point's frames to the owner.
    void Play();

    int m_nFrameState { 0 }; // 0 none, 1 hover, 2 selected
    int m_nLessonIndex { -1 };
    int m_nStartFrame { -1 };
    int m_nEndFrame { -1 };
    CResImage m_imgFrame; // PNG 157: hover frame left, selection frame right
};
