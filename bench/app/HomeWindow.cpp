// Opening the program's windows for the benches.
#include "HomeWindow.h"

#include "app/QuorvaneApp.h"
#include "app/Resource.h"
#include "content/Messages.h"
#include "content/MsgPlayData.h"
#include "content/ResDecode.h"
#include "platform/flash/control/MovieControl.h"
#include "platform/flash/swf/Movie.h"
#include "platform/kernel/Resource.h"
#include "platform/kernel/Thread.h"
#include "platform/win/Clock.h"
#include "platform/win/Windowing.h"
#include "platform/win/testing/TestDesktop.h"
#include "player/PlayerResource.h"

#include <cstdlib>
#include <span>
#include <thread>

namespace app_bench {

namespace {

    // A temporary folder of the bench's own, so a running program's lock and cartoon file are
    // never shared.
    void use_private_temp_folder()
    {
        // The static lambda runs once per process. If mkdtemp fails, TMPDIR keeps its current
        // value.
        static const bool s_done = [] {
            char pattern[] = "/tmp/tovanel-bench-XXXXXX";
            if (const char* made = mkdtemp(pattern))
                setenv("TMPDIR", made, 1);
            unsetenv("XDG_RUNTIME_DIR");
            return true;
        }();
        (void)s_done;
    }

    // These are the same registrations main makes, without choosing a display.
    void register_program()
    {
        platform::register_movie_control();
        RegisterPlayerTemplates();
        RegisterAppTemplates();
    }

} // namespace

// Among lesson indices 0 to 15, keeps the first entry with strictly the most bytes: lengths 10,
// 30, 30 keep index 1. Frames are counted only for a kept entry, from its bytes in the "RESDB"
// resource #5000. The count stays 0 when that resource is missing or the movie does not load. If
// the index does not load, or no lesson index has an entry, a default StoredLesson is returned.
StoredLesson largest_lesson()
{
    CResDecode store(nullptr);
    StoredLesson largest;
    if (!store.LoadIndex())
        return largest;
    HRSRC resource = FindResourceW(nullptr, L"#5000", L"RESDB");
    const auto* bytes = resource
        ? static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, resource)))
        : nullptr;
    for (int index = 0; index < 16; ++index) {
        CString name;
        CResDecode::LessonIndexToName(index, name);
        auto entry = store.m_mapIndex.find(name);
        if (entry == store.m_mapIndex.end() || entry->second.dwLength <= largest.bytes)
            continue;
        largest = { index, entry->second.dwLength, 0 };
        if (bytes) {
            auto movie = platform::swf::Movie::load(
                std::span<const std::uint8_t>(bytes + entry->second.dwOffset, largest.bytes));
            largest.frames = movie ? movie.value()->frame_count() : 0;
        }
    }
    return largest;
}

HomeWindow::HomeWindow(Timing timing)
{
    use_private_temp_folder();
    // With Virtual timing, only the test desktop is reset. Otherwise Display timing uses sdl on a
    // non-empty DISPLAY and the virtual clock, and every other choice uses headless with the real
    // clock.
    if (timing == Timing::Virtual) {
        platform::TestDesktop::the().reset();
    } else {
        const char* display = std::getenv("DISPLAY");
        bool const real_display = timing == Timing::Display && display && *display;
        platform::set_display_backend(
            platform::make_display_backend(real_display ? "sdl" : "headless"));
        if (timing == Timing::Display)
            platform::Clock::the().use_virtual();
        else
            platform::Clock::the().use_real();
    }
    register_program();
    Gdiplus::GdiplusStartupInput input;
    // GDI+ starts before the dialog is made, and the destructor shuts it down only after the
    // dialog object is deleted.
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr);
    m_dlg = std::make_unique<CQuorvaneDlg>();
    // The dialog becomes the application's main window before Create runs.
    theApp.m_pMainWnd = m_dlg.get();
    m_dlg->Create(IDD_QUORVANE_DIALOG, nullptr);
    pump();
}

HomeWindow::~HomeWindow()
{
    // The window is destroyed only while it still exists. The pump that follows runs the messages
    // this posts.
    if (::IsWindow(m_dlg->m_hWnd))
        m_dlg->DestroyWindow();
    pump();
    m_dlg.reset();
    theApp.m_pMainWnd = nullptr;
    Gdiplus::GdiplusShutdown(m_gdiplusToken);
}

const char* HomeWindow::display_name()
{
    return platform::display_backend().name();
}

POINT HomeWindow::screen(int x, int y) const
{
    POINT pt { x, y };
    ClientToScreen(m_dlg->m_hWnd, &pt);
    return pt;
}

void HomeWindow::pump()
{
    platform::pump_until_idle();
}

// Posts a play request for the given lesson index to the main window. It pumps, waits until no
// worker thread runs, and pumps again so the posted completion is handled. It returns the player
// only when its window is visible, and nullptr otherwise.
CCartoonPlayDlg* HomeWindow::play(int index)
{
    auto* request = new CMsgPlayData(CString(), CString(L"bench"), 0, 0);
    request->m_nLessonIndex = index;
    m_dlg->PostMessage(WM_PLAY_LESSON, reinterpret_cast<WPARAM>(request), 0);
    pump();
    // The worker writes the cartoon on its own thread; its completion is posted when it ends.
    while (platform::running_thread_count() > 0)
        std::this_thread::yield();
    pump();
    CCartoonPlayDlg* player = m_dlg->m_pPlayer;
    return player && player->IsWindowVisible() ? player : nullptr;
}

} // namespace app_bench
