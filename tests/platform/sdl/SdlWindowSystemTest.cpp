// The window system on the SDL backend and a real X display: a top-level window painted in
// WM_PAINT shows on the screen where the window system placed it, and a click on the screen comes
// back as WM_LBUTTONDOWN at the right client point; windows reach the server only once painted,
// and the server's keyboard focus follows the active window. Skips itself when DISPLAY is unset.
#include "DisplayPump.h"
#include "SdlTestSupport.h"
#include "XServer.h"
#include "platform/gdi/Gdi.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/win/WinUser.h"
#include "platform/win/Windowing.h"
#include "platform/win/backend/HeadlessBackend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// The client area is filled with client_colour and then the mark rectangle with mark_colour; mark
// is in client coordinates.
constexpr COLORREF client_colour = RGB(0, 128, 255);
constexpr COLORREF mark_colour = RGB(255, 0, 0);
constexpr RECT mark { 20, 10, 60, 40 };

// Set by the window procedure on a left-button press and reset in SetUp, so each test starts with
// no press seen.
std::optional<POINT> g_last_press;

// WM_PAINT fills the whole client area first and then the mark, so the mark lies on top. Both
// brushes are deleted after use. WM_LBUTTONDOWN records the client point packed in lParam.
LRESULT CALLBACK painted_window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH background = CreateSolidBrush(client_colour);
        HBRUSH foreground = CreateSolidBrush(mark_colour);
        FillRect(dc, &client, background);
        FillRect(dc, &mark, foreground);
        DeleteObject(background);
        DeleteObject(foreground);
        EndPaint(hwnd, &paint);
        return 0;
    }
    if (message == WM_LBUTTONDOWN) {
        g_last_press = POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Turns a COLORREF into the 0xRRGGBB form the server returns; RGB(0, 128, 255), for example,
// becomes 0x0080FF.
std::uint32_t rgb_value(COLORREF colour)
{
    return (std::uint32_t { GetRValue(colour) } << 16) | (std::uint32_t { GetGValue(colour) } << 8)
        | GetBValue(colour);
}

// SetUp installs the SDL backend as the window system's display backend. TearDown resets the
// windowing state first and then puts a headless backend back, so later tests in the same process
// do not use the X display.
class SdlWindowSystem : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "DISPLAY is unset; run under xvfb-run -a to test the real display";
        m_driver.emplace("SDL_VIDEODRIVER", "x11");
        m_server = sdl_test::XServer::open();
        ASSERT_TRUE(m_server);
        std::string error;
        auto backend = platform::SdlBackend::create(error);
        ASSERT_TRUE(backend) << error;
        platform::set_display_backend(std::move(backend));
        WNDCLASSW window_class {};
        window_class.lpfnWndProc = painted_window_proc;
        window_class.lpszClassName = L"SdlPaintedWindow";
        RegisterClassW(&window_class);
        g_last_press.reset();
    }
    void TearDown() override
    {
        platform::reset_windowing();
        platform::set_display_backend(std::make_unique<platform::HeadlessBackend>());
    }

    std::optional<sdl_test::ScopedEnv> m_driver;
    std::unique_ptr<sdl_test::XServer> m_server;
};

TEST_F(SdlWindowSystem, PaintedWindowShowsOnTheScreenAndTakesClicks)
{
    // A 200x150 window at (1000, 700) must have a client area larger than the mark, which the
    // assertions below require.
    HWND hwnd = CreateWindowExW(0, L"SdlPaintedWindow", L"painted", WS_OVERLAPPEDWINDOW, 1000, 700,
        200, 150, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    // The pump delivers the WM_PAINT that draws the window onto the SDL surface.
    sdl_test::pump();

    POINT origin { 0, 0 };
    // Converting the client origin to screen coordinates gives the screen rectangle to read back,
    // since the frame lies outside the client area.
    ClientToScreen(hwnd, &origin);
    RECT client;
    GetClientRect(hwnd, &client);
    ASSERT_GT(client.right, mark.right);
    ASSERT_GT(client.bottom, mark.bottom);
    std::vector<std::uint32_t> screen = m_server->screen_pixels(
        { origin.x, origin.y, origin.x + client.right, origin.y + client.bottom });
    ASSERT_EQ(screen.size(), static_cast<std::size_t>(client.right * client.bottom));
    for (int y = 0; y < client.bottom; ++y) {
        for (int x = 0; x < client.right; ++x) {
            bool on_mark = x >= mark.left && x < mark.right && y >= mark.top && y < mark.bottom;
            std::uint32_t expected = rgb_value(on_mark ? mark_colour : client_colour);
            ASSERT_EQ(screen[y * client.right + x], expected) << "client point " << x << "," << y;
        }
    }

    // The click lands at client point (33, 21), inside the mark. pump_until keeps dispatching
    // until the window procedure records it or the display stays quiet.
    m_server->click_at_screen_point(origin.x + 33, origin.y + 21);
    ASSERT_TRUE(sdl_test::pump_until([] { return g_last_press.has_value(); }));
    EXPECT_EQ(g_last_press->x, 33);
    EXPECT_EQ(g_last_press->y, 21);
}

// The window system's SDL window with this title; null when there is none.
SDL_Window* sdl_window_titled(const char* title)
{
    // Scans SDL window IDs 1 to 1023, since these windows are reached by title and not by surface
    // id.
    for (Uint32 id = 1; id < 1024; ++id) {
        SDL_Window* window = SDL_GetWindowFromID(id);
        if (window && std::strcmp(SDL_GetWindowTitle(window), title) == 0)
            return window;
    }
    return nullptr;
}

HWND make_painted_popup(const wchar_t* title, RECT r, HWND owner = nullptr)
{
    return CreateWindowExW(0, L"SdlPaintedWindow", title, WS_POPUP | WS_VISIBLE, r.left, r.top,
        r.right - r.left, r.bottom - r.top, owner, nullptr, nullptr, nullptr);
}

TEST_F(SdlWindowSystem, WindowsReachTheServerPaintedAndTheKeyboardFocusFollowsTheActiveOne)
{
    HWND owner = make_painted_popup(L"focus owner", { 900, 600, 1200, 800 });
    ASSERT_NE(owner, nullptr);
    // Before the first pump has painted the window, no SDL window with its title may exist.
    EXPECT_EQ(sdl_window_titled("focus owner"), nullptr) << "nothing on the server before paint";
    sdl_test::pump();
    SDL_Window* owner_window = sdl_window_titled("focus owner");
    ASSERT_NE(owner_window, nullptr);
    EXPECT_TRUE(m_server->viewable(owner_window));

    // Made layered before its first paint: it never reaches the server.
    HWND overlay = make_painted_popup(L"focus overlay", { 950, 650, 1050, 750 }, owner);
    // The layered style is set before the first pump, so the popup must never become viewable on
    // the server.
    SetWindowLongPtrW(overlay, GWL_EXSTYLE, WS_EX_LAYERED);
    sdl_test::pump();
    SDL_Window* overlay_window = sdl_window_titled("focus overlay");
    EXPECT_TRUE(!overlay_window || !m_server->viewable(overlay_window));
    DestroyWindow(overlay);

    HWND box = make_painted_popup(L"focus box", { 950, 650, 1070, 730 }, owner);
    sdl_test::pump();
    SDL_Window* box_window = sdl_window_titled("focus box");
    ASSERT_NE(box_window, nullptr);
    // has_input_focus gives no value when the server cannot tell, and the check is then skipped.
    if (auto focused = m_server->has_input_focus(box_window)) {
        EXPECT_TRUE(*focused) << "the shown box has the keyboard";
    }
    DestroyWindow(box);
    sdl_test::pump();
    // Destroying the box must make its owner the active window again, and the server's keyboard
    // focus is expected to follow it.
    ASSERT_EQ(GetActiveWindow(), owner);
    if (auto focused = m_server->has_input_focus(owner_window)) {
        EXPECT_TRUE(*focused) << "the owner takes the keyboard back when the box goes";
    }
}

} // namespace
