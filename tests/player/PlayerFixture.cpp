// The player tests' fixture: owner window, test movies, scratch files and the main window's calls.
#include "PlayerFixture.h"

#include "platform/base/CString.h"
#include "platform/gdiplus/GdiPlus.h"
#include "player/PlayerResource.h"

#include <fstream>
#include <random>

using namespace swf_test;

namespace player_test {

// Each player message is appended to messages in arrival order. An NM_LDOWN from a bar with id
// IDC_PLAY_PROGRESS made on this window is kept in seeks.
BEGIN_MESSAGE_MAP(OwnerWindow, CWnd)
ON_MESSAGE(WM_PLAYER_SHOWN, &OwnerWindow::OnPlayerShown)
ON_MESSAGE(WM_PLAYER_CLOSED, &OwnerWindow::OnPlayerClosed)
ON_NOTIFY(NM_LDOWN, IDC_PLAY_PROGRESS, &OwnerWindow::OnSeek)
END_MESSAGE_MAP()

BOOL OwnerWindow::make(const RECT& rect)
{
    // A plain top-level popup with no parent, shown at once. SetUp places it at (100, 100, 900,
    // 700), the rectangle the layout tests centre on.
    return CreateEx(0, AfxRegisterWndClass(0), L"Owner", WS_POPUP | WS_VISIBLE, rect, nullptr, 0);
}

int OwnerWindow::count(UINT message) const
{
    return static_cast<int>(std::count(messages.begin(), messages.end(), message));
}

LRESULT OwnerWindow::OnPlayerShown(WPARAM, LPARAM)
{
    messages.push_back(WM_PLAYER_SHOWN);
    return 0;
}

LRESULT OwnerWindow::OnPlayerClosed(WPARAM, LPARAM)
{
    messages.push_back(WM_PLAYER_CLOSED);
    return 0;
}

void OwnerWindow::OnSeek(NMHDR* pNMHDR, LRESULT*)
{
    // The notify header is read as the start of an NMMOUSE, and the whole record is copied.
    seeks.push_back(*reinterpret_cast<NMMOUSE*>(pNMHDR));
}

Bytes build_movie(int frames, int fps, bool compressed)
{
    MovieWriter writer;
    // The stage is given in twips, 20 to a pixel, so 16000 x 12000 is 800 x 600 px.
    writer.stage = { 0, 16000, 0, 12000 };
    // The rate is 8.8 fixed point: 12 fps becomes 12 << 8 = 3072.
    writer.frame_rate_8_8 = static_cast<std::uint16_t>(fps << 8);
    writer.add(tag(69, { 0, 0, 0, 0 }));
    writer.background(rgb(250, 240, 220));
    ShapeWriter square(1);
    square.set_styles(square.add_fill(rgb(255, 0, 0)), 0, 0);
    // A square of 4000 twips, 200 px a side.
    square.rectangle(0, 0, 4000, 4000);
    writer.add(square.tag_bytes());
    // Frame 0 places the square, and every later frame moves it 20 twips (one pixel) to the right.
    // Frame 10 therefore stands at 4200 twips, 210 px.
    for (int i = 0; i < frames; ++i) {
        if (i == 0)
            writer.place(1, 1, translate(4000, 2000));
        else
            writer.move(1, translate(4000 + 20 * i, 2000));
        writer.show_frame();
    }
    return writer.bytes(compressed);
}

void PlayerTest::SetUp()
{
    desktop().reset();
    // Failures the test desktop reports become non-fatal test failures instead of being lost.
    desktop().set_failure_handler([](const std::string& message) { ADD_FAILURE() << message; });
    // GDI+ is started only when it is not already running, so later tests reuse it.
    if (!platform::gdiplus_state().running) {
        ULONG_PTR token = 0;
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
    }
    // Tests that switch the ready mode need not restore it, because SetUp and TearDown both set
    // Posted.
    platform::set_movie_ready_mode(platform::MovieReadyMode::Posted);
    platform::register_movie_control();
    RegisterPlayerTemplates();
    // Two random numbers in the folder name keep concurrent runs from sharing a scratch folder.
    std::random_device random;
    m_scratch = std::filesystem::temp_directory_path()
        / ("player_tests_" + std::to_string(random()) + "_" + std::to_string(random()));
    std::filesystem::create_directories(m_scratch);
    ASSERT_TRUE(m_owner.make(CRect(100, 100, 900, 700)));
    pump();
}

void PlayerTest::TearDown()
{
    // The player goes before its parent, the owner. A player whose window its test already
    // destroyed is skipped through IsWindow.
    if (m_player && ::IsWindow(m_player->m_hWnd))
        m_player->DestroyWindow();
    m_player.reset();
    if (::IsWindow(m_owner.m_hWnd))
        m_owner.DestroyWindow();
    platform::set_movie_ready_mode(platform::MovieReadyMode::Posted);
    desktop().reset();
    std::error_code ignored;
    // The error_code overload never throws, so a failed clean-up cannot fail TearDown.
    std::filesystem::remove_all(m_scratch, ignored);
}

std::wstring PlayerTest::scratch_path(const std::string& name) const
{
    return platform::utf8_to_wide((m_scratch / name).string());
}

std::wstring PlayerTest::write_file(const std::string& name, const Bytes& bytes)
{
    // Binary mode writes the bytes unchanged and replaces any existing file of that name.
    std::ofstream out(m_scratch / name, std::ios::binary);
    out.write(
        reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return scratch_path(name);
}

bool PlayerTest::exists(const std::wstring& path) const
{
    return std::filesystem::exists(std::filesystem::path(CString(path.c_str()).to_utf8()));
}

void PlayerTest::open_player(const std::wstring& path, int start, int end, const wchar_t* title)
{
    m_moviePath = path;
    // Path, title and frame range travel in one request, as the main window passes them.
    CMsgPlayData request(CString(path.c_str()), CString(title), start, end);
    m_player = std::make_unique<CCartoonPlayDlg>(request);
    ASSERT_TRUE(m_player->Create(CCartoonPlayDlg::IDD, &m_owner));
    pump();
}

// The completion is posted, not sent, then pumped, so it is handled from the queue. The defaults
// report a complete extraction with fd -1.
void PlayerTest::deliver(WPARAM complete, LPARAM fd)
{
    ::PostMessageW(m_player->m_hWnd, WM_MOVIE_EXTRACTED, complete, fd);
    pump();
}

void PlayerTest::load(int frames, int start, int end)
{
    open_player(write_file("data", build_movie(frames)), start, end);
    deliver();
}

platform::MovieControl& PlayerTest::movie()
{
    // dynamic_cast checks that the IDC_FLASH child really is the test movie control.
    auto* control = dynamic_cast<platform::MovieControl*>(m_player->GetDlgItem(IDC_FLASH));
    EXPECT_NE(control, nullptr);
    return *control;
}

CPlayProgressCtrl& PlayerTest::bar()
{
    EXPECT_NE(m_player->m_pProgress, nullptr);
    return *m_player->m_pProgress;
}

CWatermarkWnd& PlayerTest::overlay()
{
    EXPECT_NE(m_player->m_pWatermark, nullptr);
    return *m_player->m_pWatermark;
}

CRect PlayerTest::window_rect(HWND hwnd)
{
    CRect rect;
    ::GetWindowRect(hwnd, &rect);
    return rect;
}

// Mapping both corners as two points turns the client rectangle into screen coordinates.
CRect PlayerTest::client_rect_on_screen(HWND hwnd)
{
    CRect rect;
    ::GetClientRect(hwnd, &rect);
    ::MapWindowPoints(hwnd, nullptr, reinterpret_cast<LPPOINT>(&rect), 2);
    return rect;
}

POINT PlayerTest::to_screen(HWND hwnd, int x, int y)
{
    POINT point { x, y };
    ::ClientToScreen(hwnd, &point);
    return point;
}

} // namespace player_test
