// Shared support of the application tests.
#include "AppTestSupport.h"

#include "app/AboutDlg.h"
#include "app/QuorvaneApp.h"
#include "app/Resource.h"
#include "app/SplashScreenDlg.h"
#include "platform/flash/control/MovieControl.h"
#include "platform/flash/swf/Movie.h"
#include "platform/gdi/ImageCodecs.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/kernel/File.h"
#include "platform/kernel/Resource.h"
#include "platform/kernel/Thread.h"
#include "platform/win/ShellApi.h"
#include "platform/win/Windowing.h"
#include "player/PlayerResource.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace app_test {

namespace {

    // Gives the test process a temporary folder of its own, so that parallel test processes
    // neither share the temporary cartoon file nor the single-instance lock.
    class PrivateTempFolder : public ::testing::Environment {
    public:
        // SetUp runs once before the first test of the process. mkdtemp replaces the six X's with
        // a unique suffix and creates the folder with owner-only permissions.
        void SetUp() override
        {
            char pattern[] = "/tmp/tovanel-test-XXXXXX";
            if (const char* made = mkdtemp(pattern))
                m_folder = made;
            // If mkdtemp failed, m_folder stays empty, and the assertion stops set-up before
            // TMPDIR is pointed at nothing.
            ASSERT_FALSE(m_folder.empty());
            setenv("TMPDIR", m_folder.c_str(), 1);
            // With XDG_RUNTIME_DIR unset, the folders the program would place in the runtime
            // folder fall back to TMPDIR, which now names this process's folder.
            unsetenv("XDG_RUNTIME_DIR");
        }
        void TearDown() override
        {
            std::error_code ignored;
            // The error_code overload keeps remove_all from throwing during teardown, and any
            // failure is ignored.
            std::filesystem::remove_all(m_folder, ignored);
        }

    private:
        std::string m_folder;
    };

    // The static initialiser registers the environment when the test binary loads. Google Test
    // takes ownership of the object.
    [[maybe_unused]] ::testing::Environment* const s_temp_folder
        = ::testing::AddGlobalTestEnvironment(new PrivateTempFolder);

} // namespace

void register_program()
{
    platform::register_movie_control();
    RegisterPlayerTemplates();
    RegisterAppTemplates();
}

std::string temp_folder()
{
    // Yields an empty string when the platform reports no private folder.
    return platform::private_temp_folder().value_or(std::string());
}

CString temp_file_path()
{
    // For a folder "/tmp/x" this gives "/tmp/x/data". With no private folder it gives "/data".
    return CString::from_utf8(temp_folder() + "/data");
}

bool file_exists(const CString& path)
{
    struct stat st { };
    // lstat does not follow links, so a dangling symlink at the path still counts as existing. An
    // empty path is false without any call.
    return !path.IsEmpty() && lstat(path.to_utf8().c_str(), &st) == 0;
}

void wait_for_workers(CResDecode& store)
{
    // The worker closes its own handle as it ends, after posting; a failed wait means it has.
    if (HANDLE hThread = store.m_hThread.load())
        WaitForSingleObject(hThread, INFINITE);
    // After the handle wait, this yields until the platform counts no running threads, which also
    // covers a worker whose handle was already cleared.
    while (platform::running_thread_count() > 0)
        std::this_thread::yield();
}

int lesson_frames(const CResDecode& store, int index)
{
    CString name;
    CResDecode::LessonIndexToName(index, name);
    // at() throws std::out_of_range when the lesson's name is not in the store's index.
    const LessonStoreEntry& entry = store.m_mapIndex.at(name);
    HRSRC res = FindResourceW(nullptr, L"#5000", L"RESDB");
    const auto* bytes = static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, res)));
    // The entry's offset and length select a slice of the RESDB resource's bytes, and the movie is
    // parsed from that slice alone.
    auto movie = platform::swf::Movie::load({ bytes + entry.dwOffset, entry.dwLength });
    return movie ? static_cast<int>(movie.value()->frame_count()) : -1;
}

bool near_colour(std::uint32_t a, std::uint32_t b, int tolerance)
{
    // Compares the four 8-bit channels at shifts 0, 8, 16 and 24. With tolerance 2, 0xFF102030
    // against 0xFF112031 differs by at most 1 per channel and passes, while against 0xFF102034 the
    // low channel differs by 4 and fails.
    for (int shift = 0; shift <= 24; shift += 8) {
        const int difference
            = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (difference > tolerance || difference < -tolerance)
            return false;
    }
    return true;
}

std::uint32_t resource_pixel(const wchar_t* type, WORD id, int x, int y)
{
    auto bytes = platform::resource_bytes(type, id);
    // 0 stands both for a missing resource and for an image that decodes to no frames.
    if (!bytes)
        return 0;
    auto frames = platform::decode_image(bytes->data(), bytes->size());
    return frames.empty() ? 0 : frames.front()->pixel(x, y);
}

CAboutDlg* find_about_box()
{
    // A window counts only if it is visible and has a permanent CWnd of class CAboutDlg. The first
    // match in enumeration order wins.
    for (HWND hwnd : platform::top_level_windows()) {
        if (!IsWindowVisible(hwnd))
            continue;
        if (auto* about = dynamic_cast<CAboutDlg*>(CWnd::FromHandlePermanent(hwnd)))
            return about;
    }
    return nullptr;
}

void reset_test_state()
{
    auto& desktop = platform::TestDesktop::the();
    desktop.reset();
    // Failures the test desktop reports become non-fatal failures of the running test.
    desktop.set_failure_handler([](const std::string& message) { ADD_FAILURE() << message; });
    platform::clear_shell_execute_log();
    platform::clear_message_box_log();
    platform::clear_dropped_messages();
    platform::set_movie_ready_mode(platform::MovieReadyMode::Posted);
    platform::set_thread_start_failure_for_testing(false);
    platform::reset_application_record();
    platform::reset_gdiplus_for_testing();
    register_program();
    DeleteFileW(temp_file_path());
}

bool splash_shown()
{
    for (HWND hwnd : platform::top_level_windows()) {
        // Unlike find_about_box, this does not check visibility, so a hidden splash window also
        // counts.
        if (dynamic_cast<CSplashScreenDlg*>(CWnd::FromHandlePermanent(hwnd)))
            return true;
    }
    return false;
}

void AppTest::SetUp()
{
    reset_test_state();
    Gdiplus::GdiplusStartupInput input;
    // GDI+ starts after reset_test_state, which leaves it stopped. The token is kept for the
    // shutdown in TearDown.
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr);
}

void AppTest::TearDown()
{
    // The window is destroyed first, so its destruction runs while GDI+ is still started.
    close_main();
    Gdiplus::GdiplusShutdown(m_gdiplusToken);
    desktop().reset();
    platform::set_thread_start_failure_for_testing(false);
    DeleteFileW(temp_file_path());
}

void AppTest::pump()
{
    platform::pump_until_idle();
}

CQuorvaneDlg& AppTest::open_main()
{
    m_dlg = std::make_unique<CQuorvaneDlg>();
    // Set before Create, so the dialog is already the application's main window while it
    // initialises.
    theApp.m_pMainWnd = m_dlg.get();
    // EXPECT rather than ASSERT, so a failed Create still returns the dialog and TearDown still
    // deletes it.
    EXPECT_TRUE(m_dlg->Create(IDD_QUORVANE_DIALOG, nullptr));
    pump();
    return *m_dlg;
}

void AppTest::close_main()
{
    if (!m_dlg)
        return;
    if (::IsWindow(m_dlg->m_hWnd))
        m_dlg->DestroyWindow();
    // Pumping before deletion dispatches the messages destruction queued while the object still
    // exists.
    pump();
    m_dlg.reset();
    theApp.m_pMainWnd = nullptr;
}

POINT AppTest::screen(int x, int y) const
{
    POINT pt { x, y };
    // m_dlg is used unchecked, so open_main must have run.
    ClientToScreen(m_dlg->m_hWnd, &pt);
    return pt;
}

void AppTest::move(int x, int y)
{
    desktop().mouse_move(screen(x, y));
    pump();
}

void AppTest::press(int x, int y)
{
    // Far enough from any earlier press never to pair with it into a double click.
    desktop().advance(1000);
    // The move before the press gives the windows a hover at the point first.
    desktop().mouse_move(screen(x, y));
    desktop().mouse_down(screen(x, y));
    pump();
}

void AppTest::release(int x, int y)
{
    desktop().mouse_up(screen(x, y));
    pump();
}

void AppTest::click(int x, int y)
{
    press(x, y);
    release(x, y);
}

void AppTest::double_click(int x, int y)
{
    desktop().advance(1000);
    desktop().double_click(screen(x, y));
    pump();
}

void AppTest::key(UINT vk)
{
    desktop().key(vk);
    pump();
}

std::uint32_t AppTest::pixel(int x, int y) const
{
    auto surface = platform::compose_window(m_dlg->m_hWnd);
    const RECT client = platform::client_rect_in_surface(m_dlg->m_hWnd);
    // The client rectangle offsets client points into the composed surface. With client.left 8, x
    // 10 reads surface column 18. Returns 0 when nothing was composed.
    return surface ? surface->pixel(client.left + x, client.top + y) : 0;
}

} // namespace app_test
