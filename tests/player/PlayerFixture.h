// Shared fixture of the player tests: an owner window standing in for the main window, small test
// movies written to a scratch folder, and a player created, fed and inspected the way the main
// window does it, on the test desktop in virtual time.
#pragma once

#include "SwfWriter.h"
#include "content/Messages.h"
#include "platform/flash/control/MovieControl.h"
#include "platform/mfc/Afx.h"
#include "platform/win/testing/TestDesktop.h"
#include "player/CartoonPlayDlg.h"
#include "player/PlayProgressCtrl.h"
#include "player/WatermarkWnd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace player_test {

// Stands in for the main window: a visible top-level window that records the player's messages
// (and the seek notifications of a bar made on it) in arrival order.
class OwnerWindow : public CWnd {
public:
    BOOL make(const RECT& rect);
    int count(UINT message) const;

    std::vector<UINT> messages;
    std::vector<NMMOUSE> seeks;

protected:
    afx_msg LRESULT OnPlayerShown(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPlayerClosed(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSeek(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

// A test movie: 800 x 600 px stage, `frames` frames at `fps` frames a second, a red square that
// moves one pixel a frame. Uncompressed when asked.
swf_test::Bytes build_movie(int frames, int fps = 12, bool compressed = true);

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static platform::TestDesktop& desktop() { return platform::TestDesktop::the(); }
    // Dispatches everything queued, with the PreTranslateMessage walk a message loop makes.
    static void pump() { platform::pump_until_idle(); }

    // Writes bytes to a file in the scratch folder; its full path.
    std::wstring write_file(const std::string& name, const swf_test::Bytes& bytes);
    std::wstring scratch_path(const std::string& name) const;
    bool exists(const std::wstring& path) const;

    // The main window's part: a new player for the request, created hidden with the owner as
    // parent; then the extraction's completion forwarded to it.
    void open_player(
        const std::wstring& path, int start, int end, const wchar_t* title = L"Lesson");
    void deliver(WPARAM complete = 1, LPARAM fd = -1);
    // Writes a movie of `frames` frames, opens a player for it with (start, end) and delivers.
    void load(int frames, int start, int end);

    platform::MovieControl& movie();
    CPlayProgressCtrl& bar();
    CWatermarkWnd& overlay();
    LONG frame() { return movie().frame(); }
    // A window's rectangles in screen coordinates.
    static CRect window_rect(HWND hwnd);
    static CRect client_rect_on_screen(HWND hwnd);
    // The screen point of client point (x, y) of `hwnd`.
    static POINT to_screen(HWND hwnd, int x, int y);

    OwnerWindow m_owner;
    std::unique_ptr<CCartoonPlayDlg> m_player;
    std::wstring m_moviePath;

private:
    std::filesystem::path m_scratch;
};

} // namespace player_test
