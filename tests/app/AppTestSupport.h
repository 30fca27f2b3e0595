// Shared support of the application tests: a private temporary folder per test process, the
// program's registrations, a fixture that opens the main window on the test desktop as the
// application does, input at the window's client points, pixels, and finders for its dialogs.
#pragma once

#include "app/QuorvaneDlg.h"
#include "platform/base/Types.h"
#include "platform/win/WinUser.h"
#include "platform/win/testing/TestDesktop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

class CAboutDlg;

namespace app_test {

// The movie control and the templates of the player and the application, as main() registers them.
void register_program();

// Puts the desktop, the logs, the test switches and GDI+ back to their start, and registers the
// program's templates. GDI+ is left stopped.
void reset_test_state();

// The folder GetTempPathW reports in this test process (private to it), without a trailing '/'.
std::string temp_folder();
// The path of the temporary cartoon file ("data" in that folder).
CString temp_file_path();
bool file_exists(const CString& path);

// Waits (on the worker's handle, in real time) until no extraction worker runs; every worker has
// posted its completion by then.
void wait_for_workers(CResDecode& store);

// The frame count of a lesson's cartoon as the store holds it, or -1.
int lesson_frames(const CResDecode& store, int index);

// Whether two 0xAARRGGBB colours differ by at most `tolerance` in every channel.
bool near_colour(std::uint32_t a, std::uint32_t b, int tolerance = 2);

// An un-premultiplied 0xAARRGGBB pixel of a picture resource ("PNG", "JPG"), or 0.
std::uint32_t resource_pixel(const wchar_t* type, WORD id, int x, int y);

// The About box while it is shown, or null.
CAboutDlg* find_about_box();
// Whether a splash screen window exists.
bool splash_shown();

class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static platform::TestDesktop& desktop() { return platform::TestDesktop::the(); }
    // Dispatches everything queued as the class library's loops do (with the PreTranslateMessage
    // walk, so keys meet the windows' hooks).
    static void pump();

    // Makes the main window modeless, as DoModal would make it: the splash (on virtual time),
    // the initialisation and the posted tab notification have run when it returns.
    CQuorvaneDlg& open_main();
    // Destroys the main window (OnDestroy runs) and deletes it.
    void close_main();

    // Client point of the main window -> screen point.
    POINT screen(int x, int y) const;
    // Input at client points of the main window; each pumps until idle.
    void move(int x, int y);
    void press(int x, int y);
    void release(int x, int y);
    void click(int x, int y);
    void double_click(int x, int y);
    void key(UINT vk);
    // What the main window shows at a client point (un-premultiplied 0xAARRGGBB).
    std::uint32_t pixel(int x, int y) const;

    std::unique_ptr<CQuorvaneDlg> m_dlg;
    ULONG_PTR m_gdiplusToken { 0 };
};

} // namespace app_test
