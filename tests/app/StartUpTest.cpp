// The application's start-up and shut-down through theApp.InitInstance: the services around the
// modal main window, the splash screen, the single-instance refusal and every way out.
#include "AppTestSupport.h"
#include "app/QuorvaneApp.h"
#include "app/Resource.h"
#include "app/SplashScreenDlg.h"
#include "content/Messages.h"
#include "platform/base/WinError.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/kernel/Thread.h"
#include "platform/win/Windowing.h"

#include <functional>

using app_test::reset_test_state;

namespace {

// Each test queues steps with desktop().on_idle and then calls theApp.InitInstance, whose modal
// loops run those steps; a step that returns false is tried again later and one that returns true
// is done. SetUp clears the shared records before each test. TearDown resets the desktop so no
// queued step or window carries into the next test.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override { reset_test_state(); }
    void TearDown() override { platform::TestDesktop::the().reset(); }

    static platform::TestDesktop& desktop() { return platform::TestDesktop::the(); }

    static CQuorvaneDlg* main_window() { return dynamic_cast<CQuorvaneDlg*>(AfxGetMainWnd()); }
    // FromHandlePermanent only maps handles that already have a permanent CWnd object, so a window
    // with none is skipped. The first splash found is returned, or null when there is none.
    static CSplashScreenDlg* splash_screen()
    {
        for (HWND hwnd : platform::top_level_windows()) {
            if (auto* splash = dynamic_cast<CSplashScreenDlg*>(CWnd::FromHandlePermanent(hwnd)))
                return splash;
        }
        return nullptr;
    }
    // Used after InitInstance returns, to check that every top-level window was destroyed on the
    // way out.
    static bool any_window_left() { return !platform::top_level_windows().empty(); }
    // A step that waits until the main window runs its own loop (the splash is gone).
    static bool main_window_running()
    {
        CQuorvaneDlg* dlg = main_window();
        // The null check comes before the dereference, and IsWindow guards a handle that was
        // already destroyed. A visible main window with no splash means the splash has ended and
        // the main window's own loop is running.
        return dlg && ::IsWindow(dlg->m_hWnd) && dlg->IsWindowVisible() && !splash_screen();
    }
};

} // namespace

TEST_F(ApplicationTest, StartUpShowsTheSplashThenTheMainWindowAndShutsDownInOrder)
{
    // Taken before InitInstance so the later steps can check that the splash lasted
    // SPLASH_DURATION_MS on the same clock.
    const std::uint64_t start = desktop().now();
    HWND splash = nullptr;
    desktop().on_idle([&] {
        // Inside the splash's loop, during the main window's initialisation: the services are up.
        CSplashScreenDlg* dlg = splash_screen();
        if (!dlg) {
            ADD_FAILURE() << "no splash screen";
            // Returns true even on failure so the later steps still run and the failure is
            // reported only once.
            return true;
        }
        splash = dlg->m_hWnd;
        EXPECT_TRUE(dlg->IsWindowVisible());
        CRect rc;
        dlg->GetWindowRect(&rc);
        // The work area is 1920 x 1040: (1920 - 600) / 2 = 660 and (1040 - 338) / 2 = 351.
        EXPECT_EQ(rc, CRect(660, 351, 1260, 689)) << "600 x 338, centred in the work area";
        EXPECT_TRUE(dlg->m_image.IsLoaded());

        const auto& record = platform::application_record();
        EXPECT_TRUE(platform::gdiplus_state().running);
        EXPECT_EQ(record.common_control_classes, 0xFFu);
        EXPECT_TRUE(record.restart_registered);
        EXPECT_TRUE(record.control_container_enabled);
        EXPECT_EQ(record.live_shell_managers, 1);
        EXPECT_EQ(record.visual_manager, "CMFCVisualManagerWindows");
        EXPECT_EQ(record.registry_key,
            L"\u5E94\u7528\u7A0B\u5E8F\u5411\u5BFC\u751F\u6210\u7684\u672C\u5730\u5E94\u7528\u7A0B"
            L"\u5E8F");
        EXPECT_EQ(theApp.m_dwRestartManagerSupportFlags,
            static_cast<DWORD>(AFX_RESTART_MANAGER_SUPPORT_RESTART));

        // Enter, Esc and a click change nothing.
        desktop().key(VK_RETURN);
        desktop().key(VK_ESCAPE);
        // This point lies inside the splash rectangle (660..1260, 351..689), so the click lands on
        // the splash itself.
        desktop().click({ 900, 500 });
        return true;
    });
    // Runs on the next idle pass, after the keys and the click have been handled, to show the
    // splash survived them.
    desktop().on_idle([&] {
        EXPECT_TRUE(::IsWindow(splash)) << "the splash stays for its five seconds";
        return true;
    });
    desktop().on_idle([&] {
        // Returning false keeps this step queued until the splash has gone and the main window is
        // shown.
        if (!main_window_running())
            return false;
        EXPECT_FALSE(::IsWindow(splash));
        EXPECT_GE(desktop().now() - start, SPLASH_DURATION_MS);
        CQuorvaneDlg* dlg = main_window();
        CRect rc;
        dlg->GetWindowRect(&rc);
        // (1920 - 1140) / 2 = 390 and (1040 - 732) / 2 = 154.
        EXPECT_EQ(rc, CRect(390, 154, 1530, 886)) << "1140 x 732, centred in the work area";
        CString title;
        dlg->GetWindowText(title);
        EXPECT_EQ(title, CString(L"Tovanel"));
        EXPECT_TRUE(dlg->m_lessonCatalog.m_bVisible) << "the posted tab notification was handled";
        EXPECT_FALSE(dlg->m_kpCatalog.m_bVisible);
        EXPECT_EQ(dlg->m_lessonCatalog.m_mapLessons.size(), 16u);
        EXPECT_EQ(::GetFocus(), dlg->m_hWnd);
        // The close button ends it all.
        POINT close { 1115 + 8, 8 + 8 };
        // Converts the client point to screen coordinates, which desktop().click takes.
        dlg->ClientToScreen(&close);
        desktop().click(close);
        return true;
    });

    // InitInstance returns FALSE once the main window has ended, so the application exits instead
    // of entering a message pump.
    EXPECT_FALSE(theApp.InitInstance());

    const auto& record = platform::application_record();
    EXPECT_EQ(record.shell_managers_made, 1);
    EXPECT_EQ(record.live_shell_managers, 0);
    const auto gdiplus = platform::gdiplus_state();
    EXPECT_FALSE(gdiplus.running);
    EXPECT_EQ(gdiplus.startups, 1);
    EXPECT_EQ(gdiplus.shutdowns, 1);
    // Zero calls after shutdown means the main window object was destroyed before GDI+ was shut
    // down.
    EXPECT_EQ(gdiplus.calls_after_shutdown, 0) << "the main window object goes without GDI+";
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_FALSE(any_window_left());
    // Every queued step ran to completion; none was left waiting.
    EXPECT_EQ(desktop().pending_steps(), 0u);
}

TEST_F(ApplicationTest, SecondCopyShowsTheSplashAndTheMessageBoxThenEndsWhenItIsAnswered)
{
    // The test takes the instance mutex first, so the application's own create sees
    // ERROR_ALREADY_EXISTS and takes the refusal path.
    HANDLE first = CreateMutexW(nullptr, FALSE, CQuorvaneDlg::kInstanceMutexName);
    ASSERT_NE(first, nullptr);
    // Ensures this test created the mutex. If a leftover holder existed, the test would not be the
    // one holding the lock.
    ASSERT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    const std::uint64_t start = desktop().now();
    bool box_seen = false;
    desktop().on_idle([&] {
        const auto log = platform::message_box_log();
        // Polls until the first logged box has a real window, because the log entry can exist
        // before the box is shown.
        if (log.empty() || !log[0].window)
            return false;
        // The box is up over the disabled main window, which is still hidden behind the splash's
        // place; Enter answers it.
        box_seen = true;
        EXPECT_TRUE(IsWindowVisible(log[0].window));
        EXPECT_EQ(GetWindow(log[0].window, GW_OWNER), log[0].owner);
        EXPECT_FALSE(IsWindowEnabled(log[0].owner));
        EXPECT_EQ(GetActiveWindow(), log[0].window);
        EXPECT_FALSE(splash_screen()) << "the splash went first";
        desktop().key(VK_RETURN);
        return true;
    });

    EXPECT_FALSE(theApp.InitInstance());

    EXPECT_TRUE(box_seen);
    // The box only appears after the full splash time, so the refusal comes after the splash.
    EXPECT_GE(desktop().now() - start, SPLASH_DURATION_MS) << "the splash came first";
    const auto boxes = platform::message_box_log();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].answer, IDOK);
    EXPECT_EQ(boxes[0].text, L"Tovanel\u5DF2\u7ECF\u5728\u8FD0\u884C\u5566\uFF01");
    EXPECT_EQ(boxes[0].caption, L"Tovanel");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_NE(boxes[0].owner, nullptr);
    EXPECT_FALSE(any_window_left());
    EXPECT_FALSE(platform::gdiplus_state().running);
    EXPECT_EQ(platform::application_record().live_shell_managers, 0);

    // The first copy still holds the lock.
    HANDLE third = CreateMutexW(nullptr, FALSE, CQuorvaneDlg::kInstanceMutexName);
    // The test's own handle keeps the named mutex alive after the application has exited.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(third);
    // Closing the first handle last releases the name for the tests that follow.
    CloseHandle(first);
}

TEST_F(ApplicationTest, EveryWayOutOfTheMainWindowTearsTheServicesDown)
{
    // name labels the SCOPED_TRACE output; act performs one exit on the running main window.
    struct WayOut {
        const char* name;
        std::function<void(CQuorvaneDlg&)> act;
    };
    const WayOut ways[] = {
        { "close button",
            [](CQuorvaneDlg& dlg) {
                // The same client point as the first test's close button, 1115 + 8 and 8 + 8.
                POINT pt { 1123, 16 };
                dlg.ClientToScreen(&pt);
                desktop().click(pt);
            } },
        { "Alt+F4", [](CQuorvaneDlg&) { desktop().alt_f4(); } },
        { "system menu Close",
            [](CQuorvaneDlg& dlg) { platform::choose_system_menu_item(dlg.m_hWnd, SC_CLOSE); } },
        { "window manager close box",
            [](CQuorvaneDlg& dlg) { desktop().close_request(dlg.m_hWnd); } },
        { "close request 3", [](CQuorvaneDlg& dlg) { dlg.PostMessage(WM_CLOSE_REQUEST, 3, 0); } },
    };
    for (const WayOut& way : ways) {
        SCOPED_TRACE(way.name);
        // The fixture's SetUp runs once per test, so state is reset here for each way out. This
        // lets the per-iteration counts below start from zero.
        reset_test_state();
        HANDLE mutex = nullptr;
        desktop().on_idle([&] {
            if (!main_window_running())
                return false;
            // The handle is copied before acting, because the dialog object is gone once the
            // window closes.
            mutex = main_window()->m_hInstanceMutex;
            way.act(*main_window());
            return true;
        });
        EXPECT_FALSE(theApp.InitInstance());
        EXPECT_FALSE(any_window_left());
        EXPECT_EQ(desktop().pending_steps(), 0u);
        EXPECT_EQ(platform::application_record().live_shell_managers, 0);
        EXPECT_EQ(platform::gdiplus_state().shutdowns, 1);
        EXPECT_EQ(platform::gdiplus_state().calls_after_shutdown, 0);
        EXPECT_FALSE(platform::gdiplus_state().running);
        EXPECT_EQ(AfxGetMainWnd(), nullptr);
        // CloseHandle fails on the saved handle because the application has already closed it.
        EXPECT_FALSE(CloseHandle(mutex)) << "the single-instance lock was let go";
        // Nothing keeps the next copy from starting.
        HANDLE next = CreateMutexW(nullptr, FALSE, CQuorvaneDlg::kInstanceMutexName);
        // A fresh create that does not report ERROR_ALREADY_EXISTS shows that no handle to the
        // name remains.
        EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
        CloseHandle(next);
    }
}
