// The main window: a borderless 1140 x 732 dialog drawn entirely from window-less items (picture
// band, green body, page tabs, close and minimize buttons, animated logo, lesson grid and
// knowledge-point page), which routes all input to them, switches pages, hands play requests to
// the lesson store and the player, and keeps a second copy of the program from running.
#pragma once

#include "app/KPCatalog.h"
#include "app/LessonCatelog.h"
#include "content/ResDecode.h"
#include "items/ImageButton.h"
#include "items/PushButton.h"
#include "items/ResImage.h"
#include "platform/mfc/Afx.h"

class CCartoonPlayDlg;

class CQuorvaneDlg : public CDialogEx {
    DECLARE_DYNAMIC(CQuorvaneDlg)

public:
    // Template 102, no parent window.
    explicit CQuorvaneDlg(CWnd* pParent = nullptr);
    ~CQuorvaneDlg() override;

    // The named mutex that keeps a second copy from running.
    static const wchar_t* const kInstanceMutexName;
    // The logo's hot rectangle (hover, click and hover fill) and where its frames are drawn.
    static constexpr RECT kLogoHot { 855, 23, 931, 88 };
    static constexpr RECT kLogoDraw { 854, 8, 934, 88 };
    // Where the waiting notice shows while a lesson is prepared.
    static constexpr RECT kWaitingNotice { 430, 30, 875, 82 };

    // Esc is eaten; Enter and the arrows go to the visible, enabled page. Enter with no such page
    // is eaten too, so it never acts as the dialog's OK command.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // WM_KEYDOWN of Esc returns 0 unprocessed, however it arrives.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Ends the player first: the window system destroys owned windows before their owner's
    // WM_DESTROY, and a completion still queued for the player would go with its window.
    BOOL DestroyWindow() override;

    // Enables or disables the tabs and the pages (never the close and minimize buttons).
    void EnableItems(BOOL bEnable);

    HICON m_hIcon { nullptr };
    RECT m_rcLogo { kLogoHot };
    BOOL m_bLogoHover { FALSE };
    BOOL m_bDragging { FALSE };
    POINT m_ptDragAnchor {}; // screen point at the drag's start or its last window move
    CPushButton m_btnTabLessons;
    CPushButton m_btnTabKPoints;
    CImageButton m_btnClose;
    CImageButton m_btnMinimize;
    CLessonCatelog m_lessonCatalog;
    CKPCatalog m_kpCatalog;
    CCartoonPlayDlg* m_pPlayer { nullptr }; // the one player, owned
    CResDecode m_resDecode;
    CResImage m_imgBackground;
    CResImage m_imgLogo;
    HANDLE m_hInstanceMutex { nullptr };
    UINT m_nLogoFrame { 0 }; // 0 to 4
    // The waiting notice ("PNG" 141) and whether a lesson is being prepared: from an accepted play
    // request until the player shows, closes, or the extraction ends without a player window.
    CResImage m_imgWaiting;
    BOOL m_bPreparing { FALSE };

protected:
    BOOL OnInitDialog() override;

    void ShowSplash();
    void InitButtons();
    void LoadImages();
    void DrawWindow();
    void DrawLogoFrame(Gdiplus::Graphics* g);

    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnDestroy();

    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnMouseHWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);

    afx_msg LRESULT OnTabChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPlayLesson(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMovieExtracted(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPlayerShown(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPlayerClosed(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam);
    afx_msg void OnMinimize();
    afx_msg void OnCloseButton();

    DECLARE_MESSAGE_MAP()

private:
    BOOL OnKeyNavigate(UINT key);
    void StartDrag(CPoint point);
    // Destroys the player's window (so its own clean-up runs) and deletes it.
    void DestroyPlayer();
    // Shows or hides the waiting notice.
    void SetPreparing(BOOL bPreparing);
    // A lesson (its index, or -1 when unknown) could not be prepared: the reason goes to standard
    // error, a short box over this window tells the child. Call it once all is ready for the next
    // try.
    void ReportLessonFailure(int nLessonIndex);
    // Lets every picture of the window and its items go while GDI+ still runs: the application
    // shuts GDI+ down before it destroys this object.
    void ReleasePictures();
    // The back buffer of the client size, made once and kept between paints (only the paint
    // rectangle of it is drawn afresh and copied); FALSE when it cannot be made.
    BOOL PrepareBackBuffer(CDC* pDC, int cx, int cy);
    // Lets the back buffer and the lesson grid's content plane go while the player hides this
    // window; the next paint makes them again.
    void ReleasePaintBuffers();

    CBitmap m_backBuffer;
    SIZE m_szBackBuffer {};
};
