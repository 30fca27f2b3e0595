// The whole program on the test desktop, driven as a child would drive it: theApp's start-up with
// the splash, browsing the pages, playing a lesson and a knowledge point in the player (the
// extraction worker really runs), seeking, full screen, closing the player and the program.
#include "AppTestSupport.h"
#include "app/AboutDlg.h"
#include "app/QuorvaneApp.h"
#include "content/Messages.h"
#include "platform/flash/control/MovieControl.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/kernel/Thread.h"
#include "platform/win/Clock.h"
#include "platform/win/Windowing.h"
#include "player/CartoonPlayDlg.h"
#include "player/PlayProgressCtrl.h"

#include <functional>
#include <string>

using app_test::file_exists;
using app_test::find_about_box;
using app_test::reset_test_state;
using app_test::splash_shown;
using app_test::temp_file_path;

namespace {

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_test_state();
        // A small desktop keeps the player's window, and so every frame it presents, small.
        desktop().set_screen_size(1280, 800);
        desktop().set_work_area({ 0, 0, 1280, 760 });
        // The idle loop waits (in real time) for the extraction worker's post while it runs.
        desktop().set_pending_work_probe([] { return platform::running_thread_count() > 0; });
    }
    void TearDown() override { desktop().reset(); }

    static platform::TestDesktop& desktop() { return platform::TestDesktop::the(); }

    // A step that runs once the loop is idle.
    static void act(std::function<void()> step)
    {
        desktop().on_idle([step = std::move(step)] {
            step();
            return true;
        });
    }
    // A step that waits (virtual time moving on to each next timer) until `done` holds.
    static void wait_until(std::function<bool()> done) { desktop().on_idle(std::move(done)); }
    // A step that lets the movie play on until `done` holds: `jump_ms` of virtual time at a
    // time (the movie catches up on up to a second of frames at once and then presents one
    // picture; each jump gives the player's 500 ms play timer one look).
    static void play_on_until(
        std::function<bool()> done, std::function<int()> jump_ms = [] { return 500; })
    {
        desktop().on_idle([done = std::move(done), jump_ms = std::move(jump_ms)] {
            if (done())
                return true;
            auto& clock = platform::Clock::the();
            clock.set_virtual_now(clock.now_ms() + static_cast<std::uint64_t>(jump_ms()));
            return false;
        });
    }

    // Runs the program as the framework does; its result.
    static BOOL run_program() { return theApp.InitInstance(); }

    static CQuorvaneDlg* main_window() { return dynamic_cast<CQuorvaneDlg*>(AfxGetMainWnd()); }
    static CCartoonPlayDlg* player() { return main_window() ? main_window()->m_pPlayer : nullptr; }
    static platform::MovieControl* movie()
    {
        CCartoonPlayDlg* p = player();
        return p ? dynamic_cast<platform::MovieControl*>(p->m_pFlash) : nullptr;
    }
    static bool main_window_running()
    {
        CQuorvaneDlg* dlg = main_window();
        return dlg && ::IsWindow(dlg->m_hWnd) && dlg->IsWindowVisible() && !splash_shown();
    }
    static bool player_showing()
    {
        CCartoonPlayDlg* p = player();
        return p && ::IsWindow(p->m_hWnd) && p->IsWindowVisible() && movie()
            && movie()->IsWindowVisible();
    }

    // A client point of a window, on the screen.
    static POINT on_screen(CWnd& wnd, int x, int y)
    {
        POINT pt { x, y };
        wnd.ClientToScreen(&pt);
        return pt;
    }
    // A point of the movie's 800 x 600 stage, on the screen (the stage fills the 4:3 movie area).
    static POINT stage_point(int x, int y)
    {
        CRect client;
        movie()->GetClientRect(&client);
        return on_screen(*movie(), x * client.Width() / 800, y * client.Height() / 600);
    }
    static CPoint centre_of(CItem& item)
    {
        return CPoint(
            item.m_rect.X + item.m_rect.Width / 2, item.m_rect.Y + item.m_rect.Height / 2);
    }
};

} // namespace

TEST_F(EndToEnd, StartUpBrowseThePagesAndTheAboutBoxThenClose)
{
    const std::uint64_t start = desktop().now();
    wait_until([] { return splash_shown(); });
    wait_until([&] {
        if (!main_window_running())
            return false;
        EXPECT_GE(desktop().now() - start, 5000u) << "the splash stayed five seconds";
        CQuorvaneDlg& dlg = *main_window();
        EXPECT_TRUE(dlg.m_lessonCatalog.m_bVisible);
        desktop().wheel(on_screen(dlg, 600, 400), -3);
        return true;
    });
    act([] {
        CQuorvaneDlg& dlg = *main_window();
        EXPECT_GT(dlg.m_lessonCatalog.m_scroll.position(), 0);
        desktop().click(on_screen(dlg, 240, 60)); // the knowledge-points tab
    });
    act([] {
        CQuorvaneDlg& dlg = *main_window();
        EXPECT_TRUE(dlg.m_kpCatalog.m_bVisible);
        EXPECT_FALSE(dlg.m_lessonCatalog.m_bVisible);
        desktop().mouse_move(on_screen(dlg, 900, 50));
    });
    act([] {
        CQuorvaneDlg& dlg = *main_window();
        EXPECT_TRUE(dlg.m_bLogoHover);
        desktop().mouse_down(on_screen(dlg, 900, 50)); // the logo opens the About box
    });
    wait_until([] { return find_about_box() != nullptr; });
    act([] { desktop().key(VK_RETURN); });
    act([] {
        CQuorvaneDlg& dlg = *main_window();
        EXPECT_EQ(find_about_box(), nullptr);
        desktop().mouse_up(on_screen(dlg, 900, 50));
        desktop().click(on_screen(dlg, 100, 60)); // back to the lessons
    });
    act([] {
        CQuorvaneDlg& dlg = *main_window();
        EXPECT_TRUE(dlg.m_lessonCatalog.m_bVisible);
        desktop().click(on_screen(dlg, 1123, 16)); // the close button
    });

    EXPECT_FALSE(run_program());
    EXPECT_TRUE(platform::top_level_windows().empty());
    EXPECT_EQ(desktop().pending_steps(), 0u);
    EXPECT_FALSE(platform::gdiplus_state().running);
}

TEST_F(EndToEnd, PlayAWholeLessonSeekGoFullScreenAndBackThenClose)
{
    HWND main_hwnd = nullptr;
    wait_until([&] {
        if (!main_window_running())
            return false;
        CQuorvaneDlg& dlg = *main_window();
        main_hwnd = dlg.m_hWnd;
        // Double click the first lesson's tile.
        CLesson* tile = dlg.m_lessonCatalog.m_mapLessons.at(0);
        const CPoint at = centre_of(*tile);
        desktop().double_click(on_screen(dlg, at.x, at.y));
        return true;
    });
    act([] {
        CQuorvaneDlg& dlg = *main_window();
        ASSERT_NE(dlg.m_pPlayer, nullptr);
        EXPECT_FALSE(dlg.m_btnTabKPoints.m_bEnabled) << "the pages wait for the lesson";
    });
    wait_until([] { return player_showing(); });
    act([&] {
        EXPECT_FALSE(::IsWindowVisible(main_hwnd)) << "the player took the main window's place";
        EXPECT_FALSE(file_exists(temp_file_path())) << "the player read the cartoon and deleted it";
        EXPECT_EQ(player()->m_playData.m_nStartFrame, 0);
        EXPECT_EQ(player()->m_playData.m_nEndFrame, movie()->total_frames());
        EXPECT_FALSE(movie()->is_playing()) << "a whole lesson waits for its start button";
        EXPECT_EQ(movie()->frame(), 0);
        desktop().click(stage_point(400, 450)); // the cartoon's start button
    });
    play_on_until([] { return movie()->frame() > 36 && player()->m_pProgress->IsWindowEnabled(); });
    act([] {
        EXPECT_TRUE(movie()->is_playing());
        // Seek to the middle of the lesson on the bar.
        CPlayProgressCtrl& bar = *player()->m_pProgress;
        const int target = movie()->total_frames() / 2;
        CRect rc;
        bar.GetClientRect(&rc);
        desktop().click(on_screen(bar, bar.PosToX(target), rc.Height() / 2));
    });
    act([] {
        const int target = movie()->total_frames() / 2;
        EXPECT_NEAR(movie()->frame(), target, 12);
        EXPECT_TRUE(movie()->is_playing());
        // A double click on the movie (away from any button) switches to full screen.
        desktop().double_click(stage_point(200, 500));
    });
    act([] {
        EXPECT_TRUE(player()->m_bFullScreen);
        CRect rc;
        player()->GetWindowRect(&rc);
        EXPECT_EQ(rc, CRect(0, 0, 1280, 800));
        desktop().key(VK_ESCAPE); // back to the window
    });
    act([] {
        EXPECT_FALSE(player()->m_bFullScreen);
        CRect rc;
        player()->GetWindowRect(&rc);
        EXPECT_LE(rc.Height(), 760);
        // The window manager's close box ends the player.
        desktop().close_request(player()->m_hWnd);
    });
    act([&] {
        CQuorvaneDlg& dlg = *main_window();
        EXPECT_EQ(dlg.m_pPlayer, nullptr);
        EXPECT_TRUE(dlg.IsWindowVisible());
        EXPECT_TRUE(dlg.m_lessonCatalog.m_bVisible);
        EXPECT_TRUE(dlg.m_btnTabKPoints.m_bEnabled);
        EXPECT_EQ(platform::top_level_windows().front(), main_hwnd);
        desktop().click(on_screen(dlg, 1123, 16));
    });

    EXPECT_FALSE(run_program());
    EXPECT_TRUE(platform::top_level_windows().empty());
    EXPECT_EQ(desktop().pending_steps(), 0u);
    EXPECT_FALSE(file_exists(temp_file_path()));
}

TEST_F(EndToEnd, PlayAKnowledgePointToItsEndThenCloseTheProgramFromOutside)
{
    int start_frame = 0;
    int end_frame = 0;
    wait_until([&] {
        if (!main_window_running())
            return false;
        desktop().click(on_screen(*main_window(), 240, 60));
        return true;
    });
    act([&] {
        CQuorvaneDlg& dlg = *main_window();
        ASSERT_TRUE(dlg.m_kpCatalog.m_bVisible);
        // The shortest point of the catalogue: the first lesson's song, frames 2640 to 3000.
        CKownledgePoint* box = dlg.m_kpCatalog.m_mapPoints.at(1);
        start_frame = box->m_nStartFrame;
        end_frame = box->m_nEndFrame;
        const CPoint at = centre_of(*box);
        desktop().double_click(on_screen(dlg, at.x, at.y));
    });
    wait_until([] { return player_showing(); });
    act([&] {
        EXPECT_EQ(player()->m_playData.m_nStartFrame, start_frame);
        EXPECT_EQ(player()->m_playData.m_nEndFrame, end_frame);
        EXPECT_TRUE(movie()->is_playing()) << "a knowledge point plays at once";
        EXPECT_NEAR(movie()->frame(), start_frame, 2);
        desktop().key(VK_RETURN); // Enter: full screen
    });
    act([] {
        EXPECT_TRUE(player()->m_bFullScreen);
        desktop().key(VK_RETURN); // and back
    });
    // Whole seconds while the end is far, single looks of the play timer near it.
    play_on_until([] { return !movie()->is_playing(); },
        [&] { return movie()->frame() + 36 < end_frame ? 1000 : 500; });
    act([&] {
        EXPECT_FALSE(player()->m_bFullScreen);
        EXPECT_GE(movie()->frame(), end_frame) << "stopped at the point's end";
        EXPECT_LE(movie()->frame(), end_frame + 7);
        EXPECT_EQ(player()->m_pProgress->GetPos(), end_frame) << "the bar followed to the end";
        // Someone outside asks the program to close.
        main_window()->PostMessage(WM_CLOSE_REQUEST, 3, 0);
    });

    EXPECT_FALSE(run_program());
    EXPECT_TRUE(platform::top_level_windows().empty());
    EXPECT_EQ(desktop().pending_steps(), 0u);
    EXPECT_FALSE(file_exists(temp_file_path()));
}
