// SDL backend on a real X display (Xvfb in CI: `xvfb-run -a ctest -R sdl`): presented pixels are
// read back from the X server, events sent through the server come back as input events (a modifier
// held before the focus came is no fresh press), and without a window manager the keyboard focus
// goes back where it was when the last surface goes. Every test here skips itself when DISPLAY is
// unset.
#include "SdlTestSupport.h"
#include "XServer.h"
#include "platform/sdl/SdlBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using platform::InputEvent;
using platform::SdlBackend;
using platform::SurfaceId;
using sdl_test::ServerRect;

namespace {

// An unset DISPLAY and an empty one both count as no display.
bool display_available()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// Each test's windows get a place of their own near the bottom of the screen, so that tests
// running side by side on one server never cover each other's pixels.
RECT slot(int index, int width, int height)
{
    // Slots are 120 pixels apart along y = 900: index 0 gives {20, 900, ...}, and index 3 at 80x60
    // gives {380, 900, 460, 960}, as the resize test expects. Windows wider than 120 pixels would
    // reach the next slot.
    int left = 20 + 120 * index;
    return { left, 900, left + width, 900 + height };
}

// SetUp skips before touching SDL when there is no display. The driver variable is set only after
// that check and before the backend is created, so SDL opens the x11 driver. TearDown closes the
// backend before the test's own server connection.
class SdlOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!display_available())
            GTEST_SKIP() << "DISPLAY is unset; run under xvfb-run -a to test the real display";
        m_driver.emplace("SDL_VIDEODRIVER", "x11");
        m_server = sdl_test::XServer::open();
        ASSERT_TRUE(m_server) << "cannot open the display named by DISPLAY";
        std::string error;
        m_backend = SdlBackend::create(error);
        ASSERT_TRUE(m_backend) << error;
    }
    void TearDown() override
    {
        m_backend.reset();
        m_server.reset();
    }

    // The id is not checked here; callers assert it where they need it.
    SurfaceId shown_surface(const RECT& rect)
    {
        SurfaceId id = m_backend->create_surface(rect, "sdl test");
        m_backend->show_surface(id, true);
        return id;
    }
    SDL_Window* window(SurfaceId id) const { return m_backend->window_for_testing(id); }
    // Collects input until `wanted` matches one event; gives up after a few quiet waits.
    std::optional<InputEvent> wait_for(const std::function<bool(const InputEvent&)>& wanted)
    {
        // The quiet counter only grows when a two-second wait ends with nothing queued, so the
        // search gives up after five empty waits in all, while any arriving events keep it going.
        // Events after the match in the same batch are discarded.
        for (int quiet = 0; quiet < 5;) {
            if (!m_backend->wait_events(2000))
                ++quiet;
            std::vector<InputEvent> events;
            m_backend->poll_events(events);
            for (const InputEvent& event : events) {
                if (wanted(event))
                    return event;
            }
        }
        return std::nullopt;
    }

    std::optional<sdl_test::ScopedEnv> m_driver;
    std::unique_ptr<sdl_test::XServer> m_server;
    std::unique_ptr<SdlBackend> m_backend;
};

TEST_F(SdlOnX11, PresentedPixelsReachTheXServer)
{
    SurfaceId id = shown_surface(slot(0, 64, 48));
    ASSERT_NE(id, 0u);
    // The window must be mapped before its pixels are read back from the server.
    ASSERT_TRUE(m_server->viewable(window(id)));
    sdl_test::Picture picture = sdl_test::quadrant_picture(64, 48, 5);
    m_backend->present(id, { 0, 0, 64, 48 }, picture.pixels.data(), 64, 48, picture.stride_bytes());

    std::vector<std::uint32_t> pixels = m_server->pixels(window(id), 64, 48);
    ASSERT_EQ(pixels.size(), 64u * 48u);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The server returns 0xRRGGBB values, so the picture's alpha byte is masked off before
            // comparing.
            ASSERT_EQ(pixels[y * 64 + x], picture.at(x, y) & 0xFFFFFF) << "at " << x << "," << y;
        }
    }
    // The server's geometry must match slot 0: left 20 and 64x48 give {20, 900, 84, 948}.
    EXPECT_EQ(m_server->geometry(window(id)), (ServerRect { 20, 900, 84, 948 }));
}

TEST_F(SdlOnX11, OnlyTheDirtyRectangleChangesOnTheServer)
{
    SurfaceId id = shown_surface(slot(1, 32, 32));
    sdl_test::Picture blue(32, 32, 0xFF0000FF);
    sdl_test::Picture red(32, 32, 0xFFFF0000);
    m_backend->present(id, { 0, 0, 32, 32 }, blue.pixels.data(), 32, 32, blue.stride_bytes());
    m_backend->present(id, { 8, 4, 20, 30 }, red.pixels.data(), 32, 32, red.stride_bytes());

    std::vector<std::uint32_t> pixels = m_server->pixels(window(id), 32, 32);
    ASSERT_EQ(pixels.size(), 32u * 32u);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            bool inside = x >= 8 && x < 20 && y >= 4 && y < 30;
            // The blue frame stays outside {8, 4, 20, 30}; inside it the red of the second present
            // must appear.
            ASSERT_EQ(pixels[y * 32 + x], inside ? 0xFF0000u : 0x0000FFu) << x << "," << y;
        }
    }
}

TEST_F(SdlOnX11, SurfacesMoveResizeShowAndHideOnTheServer)
{
    SurfaceId id = m_backend->create_surface(slot(2, 40, 40), "hidden");
    ASSERT_NE(id, 0u);
    // A surface that has not been shown must not be viewable on the server.
    EXPECT_FALSE(m_server->viewable(window(id))) << "surfaces start hidden";
    m_backend->show_surface(id, true);
    EXPECT_TRUE(m_server->viewable(window(id)));

    m_backend->move_surface(id, slot(3, 80, 60));
    sdl_test::Picture green(80, 60, 0xFF00FF00);
    m_backend->present(id, { 0, 0, 80, 60 }, green.pixels.data(), 80, 60, green.stride_bytes());
    EXPECT_EQ(m_server->geometry(window(id)), (ServerRect { 380, 900, 460, 960 }));
    std::vector<std::uint32_t> pixels = m_server->pixels(window(id), 80, 60);
    ASSERT_EQ(pixels.size(), 80u * 60u);
    // Only the first and last pixels are checked, enough to show that the whole resized 80x60
    // window was filled.
    EXPECT_EQ(pixels.front(), 0x00FF00u);
    EXPECT_EQ(pixels.back(), 0x00FF00u);

    m_backend->show_surface(id, false);
    EXPECT_FALSE(m_server->viewable(window(id)));
}

TEST_F(SdlOnX11, PixelsPresentedWhileHiddenAppearOnceShown)
{
    SurfaceId id = m_backend->create_surface(slot(8, 24, 24), "late");
    sdl_test::Picture picture = sdl_test::quadrant_picture(24, 24);
    m_backend->present(id, { 0, 0, 24, 24 }, picture.pixels.data(), 24, 24, picture.stride_bytes());
    m_backend->show_surface(id, true);
    // Pixels are read only after the server has exposed the newly shown window, so the read sees
    // the mapped window's contents.
    auto expose = wait_for([id](const InputEvent& e) {
        return e.kind == InputEvent::Kind::Expose && e.surface == id;
    });
    ASSERT_TRUE(expose.has_value());

    std::vector<std::uint32_t> pixels = m_server->pixels(window(id), 24, 24);
    ASSERT_EQ(pixels.size(), 24u * 24u);
    // For a 24x24 quadrant picture, index 0 is the red top left, 23 the green top right, 23 * 24
    // the blue bottom left and the last index the white bottom right.
    EXPECT_EQ(pixels[0], 0xFF0000u);
    EXPECT_EQ(pixels[23], 0x00FF00u);
    EXPECT_EQ(pixels[23 * 24], 0x0000FFu);
    EXPECT_EQ(pixels[24 * 24 - 1], 0xFFFFFFu);
}

TEST_F(SdlOnX11, ScreenSizeIsTheXScreens)
{
    SIZE size = m_backend->screen_size();
    // The backend's screen size must equal the X screen's dimensions as the server reports them.
    EXPECT_EQ(size.cx, m_server->screen_width());
    EXPECT_EQ(size.cy, m_server->screen_height());
    RECT work = m_backend->work_area();
    EXPECT_GE(work.left, 0);
    EXPECT_GE(work.top, 0);
    EXPECT_LE(work.right, size.cx);
    EXPECT_LE(work.bottom, size.cy);
    EXPECT_LT(work.left, work.right);
    EXPECT_LT(work.top, work.bottom);
}

TEST_F(SdlOnX11, ShowingASurfaceAsksForItsPixels)
{
    SurfaceId id = shown_surface(slot(4, 20, 20));
    auto expose = wait_for([id](const InputEvent& e) {
        return e.kind == InputEvent::Kind::Expose && e.surface == id;
    });
    EXPECT_TRUE(expose.has_value());
}

TEST_F(SdlOnX11, WakeFromAnotherThreadEndsAnEndlessWaitOnTheDisplay)
{
    // With a shown window SDL waits on the X connection itself, and a wake must reach it there.
    SurfaceId id = shown_surface(slot(7, 20, 20));
    ASSERT_NE(id, 0u);
    // Drains everything already pending, including events from showing the window, so the endless
    // wait below can only end through the wake.
    for (std::vector<InputEvent> events; m_backend->wait_events(0); events.clear())
        m_backend->poll_events(events);
    std::thread waker([this] { m_backend->wake(); });
    EXPECT_TRUE(m_backend->wait_events(-1));
    waker.join();
}

TEST_F(SdlOnX11, WindowManagerCloseBecomesACloseRequest)
{
    SurfaceId id = shown_surface(slot(5, 20, 20));
    m_server->send_close_request(window(id));

    // Every event up to the close request is kept, so the loop below can check that none of them
    // was a Quit.
    std::vector<InputEvent> seen;
    auto close = wait_for([&](const InputEvent& e) {
        seen.push_back(e);
        return e.kind == InputEvent::Kind::CloseRequest;
    });
    ASSERT_TRUE(close.has_value());
    EXPECT_EQ(close->surface, id);
    for (const InputEvent& e : seen)
        EXPECT_NE(e.kind, InputEvent::Kind::Quit) << "closing the last window is no quit";
}

TEST_F(SdlOnX11, PointerEventsFromTheServerArriveInSurfacePixels)
{
    SurfaceId id = shown_surface(slot(6, 100, 100));
    // The move precedes the press; both coordinates are relative to the window and must arrive
    // unchanged as surface pixels.
    m_server->send_pointer_move(window(id), 25, 17);
    m_server->send_left_press(window(id), 25, 17);

    auto down = wait_for([](const InputEvent& e) { return e.kind == InputEvent::Kind::MouseDown; });
    ASSERT_TRUE(down.has_value());
    EXPECT_EQ(down->surface, id);
    EXPECT_EQ(down->button, InputEvent::Button::Left);
    EXPECT_EQ(down->x, 25);
    EXPECT_EQ(down->y, 17);
}

TEST_F(SdlOnX11, KeysFromTheServerArriveAsVirtualKeysWithModifiers)
{
    SurfaceId id = shown_surface(slot(9, 20, 20));
    m_server->send_key(window(id), 0xFFE9 /* XK_Alt_L */, true);
    m_server->send_key(window(id), 0xFFC1 /* XK_F4 */, true);
    m_server->send_key(window(id), 0xFFC1, false);
    m_server->send_key(window(id), 0xFFE9, false);
    m_server->send_key(window(id), 0xFF0D /* XK_Return */, true);

    std::vector<InputEvent> keys;
    // The search ends on the Return key-down, so the five collected key events are everything from
    // Alt down onwards.
    wait_for([&](const InputEvent& e) {
        if (e.kind == InputEvent::Kind::KeyDown || e.kind == InputEvent::Kind::KeyUp)
            keys.push_back(e);
        return e.kind == InputEvent::Kind::KeyDown && e.virtual_key == 13;
    });
    ASSERT_EQ(keys.size(), 5u);
    struct Expected {
        InputEvent::Kind kind;
        UINT virtual_key;
        bool alt;
    };
    // The Alt key-down already reports alt, and its key-up no longer does; the F4 events in
    // between are held with Alt.
    const Expected expected[] = {
        { InputEvent::Kind::KeyDown, 0x12, true },
        { InputEvent::Kind::KeyDown, 0x73, true },
        { InputEvent::Kind::KeyUp, 0x73, true },
        { InputEvent::Kind::KeyUp, 0x12, false },
        { InputEvent::Kind::KeyDown, 13, false },
    };
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys[i].kind, expected[i].kind);
        EXPECT_EQ(keys[i].virtual_key, expected[i].virtual_key);
        EXPECT_EQ(keys[i].alt, expected[i].alt);
        EXPECT_FALSE(keys[i].control);
    }
}

} // namespace

TEST_F(SdlOnX11, AModifierHeldWhenASurfaceGainsTheFocusIsNoFreshPress)
{
    if (m_server->has_window_manager())
        GTEST_SKIP() << "a window manager moves the focus on this server";
    SurfaceId id = shown_surface(slot(10, 20, 20));
    // A separate server window, placed below the surface's slot, takes the focus while Alt goes
    // down.
    const unsigned long other = m_server->make_window({ 20, 960, 60, 1000 });
    ASSERT_NE(other, 0u);
    m_server->focus(other); // another program has the keyboard while Alt goes down
    // The key is pressed on the server itself rather than sent to a window, so it is held before
    // the surface has the focus.
    m_server->press_key(0xFFE9 /* XK_Alt_L */, true);
    m_backend->focus_surface(id);
    m_server->send_key(window(id), 0xFF0D /* XK_Return */, true);

    std::vector<InputEvent> downs;
    wait_for([&](const InputEvent& e) {
        if (e.kind == InputEvent::Kind::KeyDown)
            downs.push_back(e);
        return e.kind == InputEvent::Kind::KeyDown && e.virtual_key == 13;
    });
    // Alt is released and the extra window destroyed before the assertions, so a failure cannot
    // leave Alt held on a server that other tests share.
    m_server->press_key(0xFFE9, false);
    m_server->destroy_window(other);
    ASSERT_FALSE(downs.empty()) << "the Enter pressed afterwards arrived";
    // Exactly one key-down, the Return, must arrive: the Alt held before the focus came must not
    // be reported as a press of its own.
    EXPECT_EQ(downs.size(), 1u) << "the Alt held before the focus came is no key press";
    EXPECT_TRUE(downs.back().alt) << "it is held all the same";
}

TEST_F(SdlOnX11, WithoutAWindowManagerTheFocusGoesBackWhenTheLastSurfaceGoes)
{
    if (m_server->has_window_manager())
        GTEST_SKIP() << "the window manager gives the focus back on this server";
    // An outside window holds the focus before the program creates any surface; it is what the
    // focus must return to.
    const unsigned long first = m_server->make_window({ 20, 960, 60, 1000 });
    ASSERT_NE(first, 0u);
    m_server->focus(first); // a first copy of the program, say
    SurfaceId box = shown_surface(slot(11, 20, 20));
    SurfaceId splash = shown_surface(slot(12, 20, 20));
    m_backend->focus_surface(box);
    EXPECT_NE(m_server->focus_window(), first) << "the program's window took the focus";

    // Destroying one of two surfaces must leave the focus with the program.
    m_backend->destroy_surface(splash);
    EXPECT_NE(m_server->focus_window(), first) << "its other window keeps it";
    m_backend->destroy_surface(box);
    // Only when the last surface is destroyed must the focus go back to the window that held it
    // before.
    EXPECT_EQ(m_server->focus_window(), first) << "given back once the last window went";
    m_server->destroy_window(first);
}
