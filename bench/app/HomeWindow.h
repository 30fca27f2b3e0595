// The program's own windows for the benches: the real main window opened as the application opens
// it (splash, catalogue, pictures), on the test desktop's virtual clock or on the real clock, and
// the real player reached through it by the user's path (a lesson's play request).
#pragma once

#include "app/QuorvaneDlg.h"
#include "player/CartoonPlayDlg.h"

#include <cstddef>
#include <memory>

namespace app_bench {

// A lesson of the store as its directory gives it, with its cartoon's frame count.
struct StoredLesson {
    int index { -1 };
    std::size_t bytes { 0 };
    int frames { 0 };
};

// The largest lesson in the shipped store, by the bytes of its cartoon: they are its shapes and
// placements, what drawing and memory scale with (its frames are reported too). Index -1 when the
// store cannot be read.
StoredLesson largest_lesson();

enum class Timing {
    Virtual, // the test desktop: virtual clock, input injected, pumping until idle
    Real, // the headless display on the real clock, as the program runs without a display
    Display, // the real display (the headless one without a display) on the virtual clock
};

class HomeWindow {
public:
    // Registers the program, starts GDI+ and opens the main window; the splash has gone and the
    // lesson page shows when it returns.
    explicit HomeWindow(Timing timing = Timing::Virtual);
    ~HomeWindow();
    HomeWindow(const HomeWindow&) = delete;
    HomeWindow& operator=(const HomeWindow&) = delete;

    CQuorvaneDlg& dlg() { return *m_dlg; }
    // The display backend's name ("sdl" or "headless").
    static const char* display_name();
    HWND hwnd() const { return m_dlg->m_hWnd; }
    // Client point -> screen point.
    POINT screen(int x, int y) const;
    // Dispatches everything queued, as the modal loop does.
    static void pump();

    // Plays lesson `index` the way a double click on its tile does and waits until the player
    // shows; null when it did not.
    CCartoonPlayDlg* play(int index);

private:
    std::unique_ptr<CQuorvaneDlg> m_dlg;
    ULONG_PTR m_gdiplusToken { 0 };
};

} // namespace app_bench
