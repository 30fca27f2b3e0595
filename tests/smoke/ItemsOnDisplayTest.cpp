// The items on the SDL backend and a real X display: the showcase's pixels reach the screen, and a
// click given through the X server turns a tab and reaches the link. Skips itself without DISPLAY.
#include "DisplayPump.h"
#include "ItemsShowcase.h"
#include "SdlTestSupport.h"
#include "XServer.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/win/Windowing.h"
#include "platform/win/backend/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

using sdl_test::pump;
using sdl_test::pump_until;

class ItemsOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With DISPLAY unset or empty the test skips; m_server stays null, so TearDown returns at
        // once.
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "DISPLAY is unset; run under xvfb-run -a to test the real display";
        // The variable is set before the backend is created, so SDL uses the X11 driver; the
        // ScopedEnv sits in an optional so it is only built after the skip check.
        m_driver.emplace("SDL_VIDEODRIVER", "x11");
        m_server = sdl_test::XServer::open();
        ASSERT_TRUE(m_server);
        std::string error;
        auto backend = platform::SdlBackend::create(error);
        ASSERT_TRUE(backend) << error;
        // Replaces the display backend for this test; TearDown puts the headless backend back.
        platform::set_display_backend(std::move(backend));
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
    }
    void TearDown() override
    {
        if (!m_server)
            return;
        // The showcase is destroyed before GDI+ shuts down and windowing is reset, so its windows
        // go while both still work.
        m_showcase.reset();
        Gdiplus::GdiplusShutdown(m_token);
        platform::reset_windowing();
        platform::set_display_backend(std::make_unique<platform::HeadlessBackend>());
    }

    std::uint32_t screen_pixel(POINT client)
    {
        POINT at = client;
        ClientToScreen(m_showcase->m_hWnd, &at);
        auto pixels = m_server->screen_pixels({ at.x, at.y, at.x + 1, at.y + 1 });
        // The fixed value is returned when the server gives back no pixels.
        return pixels.empty() ? 0xDEADBEEF : pixels[0];
    }
    void click(POINT client)
    {
        POINT at = client;
        ClientToScreen(m_showcase->m_hWnd, &at);
        // A press and a release at one screen point make one click through the X server.
        m_server->click_at_screen_point(at.x, at.y);
        m_server->release_at_screen_point(at.x, at.y);
    }

    std::optional<sdl_test::ScopedEnv> m_driver;
    std::unique_ptr<sdl_test::XServer> m_server;
    std::unique_ptr<smoke::ItemsShowcase> m_showcase;
    ULONG_PTR m_token { 0 };
};

} // namespace

TEST_F(ItemsOnDisplay, ShowcaseReachesTheScreenAndAnswersTheMouse)
{
    m_showcase = std::make_unique<smoke::ItemsShowcase>(POINT { 60, 600 });
    pump();

    // The body, the latched lessons tab (white) and the link's green neighbour, as the server shows
    // them.
    EXPECT_EQ(screen_pixel({ 400, 250 }), 0x88E785u);
    EXPECT_EQ(screen_pixel({ 140, 70 }), 0xFFFFFFu) << "the latched tab shows its white half";
    EXPECT_EQ(screen_pixel({ 24, 196 }), 0x288338u) << "the filled text item";
    EXPECT_NE(screen_pixel({ 300, 70 }), 0xFFFFFFu) << "the other tab is not latched";

    click({ 240, 60 });
    // The state is polled because the click arrives through the server; the points tab reaches 3
    // and the lessons tab leaves it.
    ASSERT_TRUE(pump_until([&] { return m_showcase->m_tabPoints.m_nState == 3; }));
    EXPECT_NE(m_showcase->m_tabLessons.m_nState, 3);
    // The screen may lag behind the state, so this polls until the point shows the latched white.
    ASSERT_TRUE(pump_until([&] {
        return screen_pixel({ 300, 70 }) == 0xFFFFFFu;
    })) << "the knowledge-points tab now shows latched on the screen";

    click({ 60, 131 });
    // Clicking the link must raise the counter to 1 and set the label's text.
    ASSERT_TRUE(pump_until([&] { return m_showcase->m_nLinkClicks == 1; }));
    EXPECT_EQ(m_showcase->m_clicks.m_strText, L"链接被点了 1 次");
}
