// The hint overlay: a layered pop-up over the movie (key colour RGB(255, 0, 255), alpha 128) that
// shows the full-screen hints and passes clicks on them on to the movie window.
#pragma once

#include "platform/mfc/Afx.h"
#include "player/Watermark.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

inline constexpr COLORREF WATERMARK_KEY_COLOUR = RGB(255, 0, 255);
inline constexpr BYTE WATERMARK_ALPHA = 128;

class CWatermarkWnd : public CWnd {
    DECLARE_DYNAMIC(CWatermarkWnd)

public:
    // phFlash: the address of the movie window's handle variable, read at each use.
    explicit CWatermarkWnd(HWND* phFlash);
    ~CWatermarkWnd() override;

    // Makes and shows the overlay over pFlash's client area, builds the hints and starts the hint
    // timer. FALSE without pFlash or when no window was made.
    BOOL Create(CWnd* pFlash);
    // TRUE: the exit-full-screen hint for 5 seconds (shown without activation); FALSE: hides it.
    void ShowModeHint(BOOL bShow);

    HWND* m_phFlash { nullptr };
    BOOL m_bLButtonDown { FALSE };
    // Monotonic milliseconds (platform clock) of a click that may become the first half of a
    // double click; nothing when there is none.
    std::optional<std::uint64_t> m_tLastClick;
    std::vector<std::unique_ptr<CWatermark>> m_items;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void BuildItems();
    void LayoutItems();
    void HideModeHints();
    // Posts `message` to the movie window with the point converted to its client coordinates;
    // FALSE when there is no movie window.
    BOOL ForwardMouse(UINT message, UINT nFlags, CPoint point);
    // The paint buffer, kept between paints and made again only for a new client size; FALSE
    // when it cannot be made.
    BOOL EnsureBuffer(CDC* pDC, int width, int height);

    CBitmap m_buffer;
};
