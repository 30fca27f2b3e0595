// One hint of the player's overlay: a rounded dark box with centred green text.
#pragma once

#include "items/Item.h"
#include "platform/base/CString.h"

// Hint kinds.
enum : int {
    WATERMARK_HINT_ENTER_FULLSCREEN = 2,
    WATERMARK_HINT_EXIT_FULLSCREEN = 3,
};

class CWatermark : public CItem {
public:
    explicit CWatermark(HWND* phOwner);
    ~CWatermark() override;

    // FALSE when hidden or outside the clip; a hint kind draws its box and text.
    BOOL Draw(Gdiplus::Graphics* g, const Gdiplus::Rect& clip) override;
    void DrawHint(Gdiplus::Graphics* g);

    int m_nHintKind { 0 };
    CString m_strText;
};

// Fills a rounded box of one colour: two crossing rectangles and four 90-degree pies whose boxes
// are (2 rx + 5) x (2 ry + 5).
void FillRoundRectEx(Gdiplus::Graphics* g, ARGB colour, const Gdiplus::Rect& rc, int rx, int ry);
