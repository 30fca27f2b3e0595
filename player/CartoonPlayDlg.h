// The lesson player: a modeless dialog that hosts the movie control, plays a lesson or one
// knowledge point from the temporary cartoon file, follows the frame on its progress bar, seeks on
// clicks and switches between a window and full screen.
#pragma once

#include "content/MsgPlayData.h"
#include "items/ResImage.h"
#include "platform/mfc/Afx.h"
#include "player/FlashMsgFilter.h"
#include "player/PlayerResource.h"

class CPlayProgressCtrl;
class CWatermarkWnd;

// The main window makes one player per play request:
//     m_pPlayer = new CCartoonPlayDlg(*pRequest);
//     m_pPlayer->Create(CCartoonPlayDlg::IDD, this);   // hidden until the movie has loaded
// forwards WM_MOVIE_EXTRACTED to it (PostMessage, same wParam and lParam), and on WM_PLAYER_CLOSED
// destroys its window (DestroyWindow while IsWindow) and deletes it. The player posts
// WM_PLAYER_SHOWN (it has hidden its owner and shown itself) and WM_PLAYER_CLOSED (closed by the
// user, or its movie could not be loaded) to its owner, wParam and lParam 0.
class CCartoonPlayDlg : public CDialogEx {
    DECLARE_DYNAMIC(CCartoonPlayDlg)

public:
    enum { IDD = IDD_CARTOONPLAY_DIALOG };

    // Copies the request; the window is made later with Create(IDD, parent).
    explicit CCartoonPlayDlg(const CMsgPlayData& playData);
    ~CCartoonPlayDlg() override;

    // Enter switches full screen; Esc leaves full screen and never closes the player.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The player's copy of the request. For a whole lesson m_nEndFrame is 0 until the movie has
    // loaded, then the movie's frame count.
    CMsgPlayData m_playData;
    // The movie control (IDC_FLASH), owned by the dialog; null before initialisation and from
    // OnDestroy on.
    CWnd* m_pFlash { nullptr };
    // The progress bar, owned; null when there is none.
    CPlayProgressCtrl* m_pProgress { nullptr };
    // Id of the current play timer; the first one is 4.
    UINT m_nPlayTimerId { PLAYER_TIMER_PLAY_BASE };
    // The load-complete steps have run (and posted WM_START_PLAY).
    BOOL m_bStartPosted { FALSE };
    // The request's end frame was 0: the whole lesson plays.
    BOOL m_bWholeLesson { FALSE };
    BOOL m_bFullScreen { FALSE };
    // The window rectangle (screen) saved before full screen.
    RECT m_rcWindow {};
    // The loading animation ("GIF" 153) and the count of its ticks.
    CResImage m_loadingGif;
    UINT m_nGifTick { 0 };
    CFlashMsgFilter m_flashFilter;
    // The hint overlay over the movie, owned; null when there is none.
    CWatermarkWnd* m_pWatermark { nullptr };

protected:
    BOOL OnInitDialog() override;
    // The dialog's cancel (caption close box, system menu Close, Alt+F4): tells the owner and
    // hides the player; the owner destroys it.
    void OnCancel() override;

    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnMove(int x, int y);
    afx_msg LRESULT OnMovieReady(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnStartPlay(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnToggleFullScreen(WPARAM wParam, LPARAM lParam);
    afx_msg void OnProgressSeek(NMHDR* pNMHDR, LRESULT* pResult);
    void OnReadyStateChange(LONG newState);

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void _OnLoadFlashCompletely();
    // Sizes the window to the work area (4:3 movie plus the bar) and centres it.
    void AdjustInitialSize();
    void RenewPlayTimer();
    // Ends a player whose movie cannot be loaded the way a user close does.
    void CloseForFailedLoad();

    // Set once the player has told its owner that it closed: later ready reports are ignored.
    BOOL m_bClosed { FALSE };
};
