// SDL backend without a display: key mapping, event translation, waking and surface bookkeeping on
// SDL's dummy video driver (events are fed with SDL_PushEvent).
#include "platform/sdl/SdlBackend.h"

#include "SdlTestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

using platform::InputEvent;
using platform::SdlBackend;
using platform::SurfaceId;

namespace {

// Each case pairs an SDL keycode with the virtual-key code the mapping must return. F1 to F12 map
// onto the contiguous run 0x70 to 0x7B, and letters map to their upper-case character. Keys with
// no virtual-key code, such as F13 and media keys, must give 0, and so must values outside SDL's
// keycode set, such as the raw character 'A' and -1.
TEST(SdlKeyMapping, TranslatesSdlKeysToVirtualKeyCodes)
{
    struct Case {
        SDL_Keycode key;
        UINT expected;
    };
    const Case cases[] = {
        { SDLK_RETURN, 13 },
        { SDLK_KP_ENTER, 13 },
        { SDLK_ESCAPE, 27 },
        { SDLK_LEFT, 37 },
        { SDLK_UP, 38 },
        { SDLK_RIGHT, 39 },
        { SDLK_DOWN, 40 },
        { SDLK_F1, 0x70 },
        { SDLK_F4, 0x73 },
        { SDLK_F12, 0x7B },
        { SDLK_a, 'A' },
        { SDLK_m, 'M' },
        { SDLK_z, 'Z' },
        { SDLK_0, '0' },
        { SDLK_9, '9' },
        { SDLK_SPACE, 32 },
        { SDLK_TAB, 9 },
        { SDLK_BACKSPACE, 8 },
        { SDLK_LSHIFT, 0x10 },
        { SDLK_RSHIFT, 0x10 },
        { SDLK_RCTRL, 0x11 },
        { SDLK_LALT, 0x12 },
        { SDLK_HOME, 0x24 },
        { SDLK_END, 0x23 },
        { SDLK_PAGEUP, 0x21 },
        { SDLK_PAGEDOWN, 0x22 },
        { SDLK_INSERT, 0x2D },
        { SDLK_DELETE, 0x2E },
        { SDLK_KP_0, 0x60 },
        { SDLK_KP_1, 0x61 },
        { SDLK_KP_9, 0x69 },
        { SDLK_MINUS, 0xBD },
        { SDLK_COMMA, 0xBC },
        // Keys without a virtual-key code, and values SDL never produces.
        { SDLK_UNKNOWN, 0 },
        { SDLK_AUDIOPLAY, 0 },
        { SDLK_F13, 0 },
        { 'A', 0 },
        { -1, 0 },
    };
    for (const Case& c : cases) {
        // The key name in the message identifies the failing row, because the raw keycode alone is
        // hard to read.
        EXPECT_EQ(platform::virtual_key_from_sdl_keycode(c.key), c.expected)
            << "SDL key " << c.key << " (" << SDL_GetKeyName(c.key) << ")";
    }
}

// Each test gets a fresh backend on SDL's dummy video driver and one surface. SetUp drains the
// queue afterwards, so that events caused by creating the window do not show up in a test's first
// drain().
class SdlDummyBackend : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        m_backend = SdlBackend::create(error);
        ASSERT_TRUE(m_backend) << error;
        // RECT is left, top, right, bottom: {10, 20, 74, 68} asks for a 64x48 window at (10, 20),
        // which the bookkeeping test checks.
        m_surface = m_backend->create_surface({ 10, 20, 74, 68 }, "test");
        ASSERT_NE(m_surface, 0u);
        drain();
    }
    void TearDown() override { m_backend.reset(); }

    // poll_events fills the vector with the input events translated from everything currently
    // queued.
    std::vector<InputEvent> drain()
    {
        std::vector<InputEvent> events;
        m_backend->poll_events(events);
        return events;
    }
    SDL_Surface* window_pixels() const
    {
        return SDL_GetWindowSurface(m_backend->window_for_testing(m_surface));
    }
    // Reads one pixel from the window's surface, treating each pixel as 32 bits, and converts it
    // through the surface format to 0xRRGGBB. Alpha is dropped, so expected values must be masked
    // with 0xFFFFFF.
    Uint32 window_pixel(int x, int y) const
    {
        SDL_Surface* surface = window_pixels();
        auto const* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        Uint32 raw = reinterpret_cast<const Uint32*>(row)[x];
        Uint8 r, g, b;
        SDL_GetRGB(raw, surface->format, &r, &g, &b);
        return (Uint32 { r } << 16) | (Uint32 { g } << 8) | b;
    }

    // Declared before m_backend, so the variable is set before SetUp creates the backend and
    // restored only after the backend is destroyed.
    sdl_test::ScopedEnv m_driver { "SDL_VIDEODRIVER", "dummy" };
    std::unique_ptr<SdlBackend> m_backend;
    SurfaceId m_surface { 0 };
};

// These builders fill only the fields the backend reads for each event type; every other field
// stays zeroed by the {} initialiser.
SDL_Event mouse_button(Uint32 type, Uint32 window, Uint8 button, int x, int y)
{
    SDL_Event event {};
    event.type = type;
    event.button.windowID = window;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event mouse_wheel(Uint32 window, int y, Uint32 direction, int at_x, int at_y)
{
    SDL_Event event {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = window;
    event.wheel.y = y;
    event.wheel.direction = direction;
    event.wheel.mouseX = at_x;
    event.wheel.mouseY = at_y;
    return event;
}

SDL_Event key(Uint32 type, Uint32 window, SDL_Keycode sym, Uint16 modifiers)
{
    SDL_Event event {};
    event.type = type;
    event.key.windowID = window;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = modifiers;
    return event;
}

SDL_Event window_event(Uint32 window, Uint8 what)
{
    SDL_Event event {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window;
    event.window.event = what;
    return event;
}

TEST_F(SdlDummyBackend, TranslatesSdlEventsIntoInputEvents)
{
    using Kind = InputEvent::Kind;
    using Button = InputEvent::Button;
    // The cases use the surface id as the SDL window ID, so translated events are expected to
    // carry it back. A window ID with no surface (s + 1000) must give surface 0 while keeping the
    // coordinates and button.
    const Uint32 s = m_surface;
    SDL_Event motion {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = s;
    motion.motion.x = 12;
    motion.motion.y = -3;
    SDL_Event quit {};
    quit.type = SDL_QUIT;

    struct Case {
        const char* name;
        SDL_Event event;
        InputEvent expected;
    };
    // The wheel delta is 120 per notch in the scrolling direction: y = 1 gives 120, y = -2 gives
    // -240, and a flipped wheel negates the value, so y = 1 gives -120. KMOD_NUM alone must set
    // none of alt, control or shift.
    const Case cases[] = {
        { "motion", motion, { .kind = Kind::MouseMove, .surface = s, .x = 12, .y = -3 } },
        { "left down", mouse_button(SDL_MOUSEBUTTONDOWN, s, SDL_BUTTON_LEFT, 5, 6),
            { .kind = Kind::MouseDown, .surface = s, .x = 5, .y = 6, .button = Button::Left } },
        { "right up", mouse_button(SDL_MOUSEBUTTONUP, s, SDL_BUTTON_RIGHT, 7, 8),
            { .kind = Kind::MouseUp, .surface = s, .x = 7, .y = 8, .button = Button::Right } },
        { "middle down", mouse_button(SDL_MOUSEBUTTONDOWN, s, SDL_BUTTON_MIDDLE, 0, 0),
            { .kind = Kind::MouseDown, .surface = s, .button = Button::Middle } },
        { "button on another window",
            mouse_button(SDL_MOUSEBUTTONDOWN, s + 1000, SDL_BUTTON_LEFT, 1, 2),
            { .kind = Kind::MouseDown, .surface = 0, .x = 1, .y = 2, .button = Button::Left } },
        { "wheel away", mouse_wheel(s, 1, SDL_MOUSEWHEEL_NORMAL, 30, 40),
            { .kind = Kind::MouseWheel, .surface = s, .x = 30, .y = 40, .wheel_delta = 120 } },
        { "wheel toward, two notches", mouse_wheel(s, -2, SDL_MOUSEWHEEL_NORMAL, 1, 1),
            { .kind = Kind::MouseWheel, .surface = s, .x = 1, .y = 1, .wheel_delta = -240 } },
        { "flipped wheel", mouse_wheel(s, 1, SDL_MOUSEWHEEL_FLIPPED, 2, 3),
            { .kind = Kind::MouseWheel, .surface = s, .x = 2, .y = 3, .wheel_delta = -120 } },
        { "alt+F4 down", key(SDL_KEYDOWN, s, SDLK_F4, KMOD_LALT),
            { .kind = Kind::KeyDown, .surface = s, .virtual_key = 0x73, .alt = true } },
        { "ctrl+shift+a up", key(SDL_KEYUP, s, SDLK_a, KMOD_RCTRL | KMOD_LSHIFT),
            { .kind = Kind::KeyUp,
                .surface = s,
                .virtual_key = 'A',
                .control = true,
                .shift = true } },
        { "escape down", key(SDL_KEYDOWN, s, SDLK_ESCAPE, KMOD_NUM),
            { .kind = Kind::KeyDown, .surface = s, .virtual_key = 27 } },
        { "close box", window_event(s, SDL_WINDOWEVENT_CLOSE),
            { .kind = Kind::CloseRequest, .surface = s } },
        { "exposed", window_event(s, SDL_WINDOWEVENT_EXPOSED),
            { .kind = Kind::Expose, .surface = s } },
        { "size changed", window_event(s, SDL_WINDOWEVENT_SIZE_CHANGED),
            { .kind = Kind::Expose, .surface = s } },
        { "quit", quit, { .kind = Kind::Quit, .surface = 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Event event = c.event;
        // Each case is pushed and drained on its own, so exactly one input event must come out of
        // it.
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        std::vector<InputEvent> got = drain();
        ASSERT_EQ(got.size(), 1u);
        const InputEvent& e = got[0];
        EXPECT_EQ(e.kind, c.expected.kind);
        EXPECT_EQ(e.surface, c.expected.surface);
        EXPECT_EQ(e.x, c.expected.x);
        EXPECT_EQ(e.y, c.expected.y);
        EXPECT_EQ(e.button, c.expected.button);
        EXPECT_EQ(e.wheel_delta, c.expected.wheel_delta);
        EXPECT_EQ(e.virtual_key, c.expected.virtual_key);
        EXPECT_EQ(e.alt, c.expected.alt);
        EXPECT_EQ(e.control, c.expected.control);
        EXPECT_EQ(e.shift, c.expected.shift);
    }
}

TEST_F(SdlDummyBackend, DropsSdlEventsThatHaveNoInputEvent)
{
    const Uint32 s = m_surface;
    // Each of these events must translate to nothing: the X1 button, a wheel with no vertical
    // motion, a key with no virtual-key code, window events other than close, expose and size
    // change, and a close for a window that is not a surface.
    const SDL_Event events[] = {
        mouse_button(SDL_MOUSEBUTTONDOWN, s, SDL_BUTTON_X1, 1, 1),
        mouse_wheel(s, 0, SDL_MOUSEWHEEL_NORMAL, 1, 1), // sideways only
        key(SDL_KEYDOWN, s, SDLK_AUDIOPLAY, 0), window_event(s, SDL_WINDOWEVENT_MOVED),
        window_event(s, SDL_WINDOWEVENT_FOCUS_GAINED),
        window_event(s + 1000, SDL_WINDOWEVENT_CLOSE), // not one of ours
    };
    for (SDL_Event event : events)
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    // The wake is queued along with the dropped events, so the empty result also shows that
    // draining swallows the wake's own event.
    m_backend->wake();
    EXPECT_TRUE(drain().empty());
}

TEST_F(SdlDummyBackend, MouseEventsCarryTheHeldModifierKeys)
{
    // The pushed mouse event carries no modifier field, so the held modifiers must come from SDL's
    // current keyboard state.
    SDL_SetModState(static_cast<SDL_Keymod>(KMOD_LSHIFT | KMOD_RALT));
    SDL_Event event = mouse_button(SDL_MOUSEBUTTONDOWN, m_surface, SDL_BUTTON_LEFT, 3, 4);
    SDL_PushEvent(&event);
    std::vector<InputEvent> got = drain();
    // The state is cleared before the assertions, because a failing ASSERT returns early and would
    // otherwise leave Shift and Alt set for later tests.
    SDL_SetModState(KMOD_NONE);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].shift);
    EXPECT_TRUE(got[0].alt);
    EXPECT_FALSE(got[0].control);
}

TEST_F(SdlDummyBackend, WaitReportsNothingWhenTheQueueIsEmpty)
{
    EXPECT_FALSE(m_backend->wait_events(0));
}

TEST_F(SdlDummyBackend, WakeFromAnotherThreadEndsAnEndlessWait)
{
    std::thread waker([this] { m_backend->wake(); });
    // A timeout of -1 waits with no limit, so this call can only return once the other thread's
    // wake arrives.
    EXPECT_TRUE(m_backend->wait_events(-1));
    waker.join();
    EXPECT_TRUE(drain().empty()) << "the wake itself is no input";
    // After the drain the queue is empty, so a zero-timeout wait must report nothing; this shows
    // the wake event was consumed and did not stay behind.
    EXPECT_FALSE(m_backend->wait_events(0));
}

TEST_F(SdlDummyBackend, ManyWakesQueueOneEventAndWakingWorksAgainAfterIt)
{
    for (int i = 0; i < 100000; ++i)
        m_backend->wake();
    // With a null array and SDL_PEEKEVENT, SDL_PeepEvents counts the queued events in the
    // user-event range without removing them. Exactly one must be there, so repeated wakes are
    // coalesced into a single event.
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_LASTEVENT), 1);
    EXPECT_TRUE(drain().empty());
    // After the drain the coalesced wake has been taken, so a new wake must queue again and a
    // zero-timeout wait must see it.
    m_backend->wake();
    EXPECT_TRUE(m_backend->wait_events(0));
}

TEST_F(SdlDummyBackend, EventTakenByAWaitIsStillDelivered)
{
    SDL_Event event = key(SDL_KEYDOWN, m_surface, SDLK_RETURN, 0);
    SDL_PushEvent(&event);
    // The wait has to take an event off the queue to notice it. The key must still come out of the
    // next drain exactly once, which the second, empty drain confirms.
    EXPECT_TRUE(m_backend->wait_events(-1));
    std::vector<InputEvent> got = drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, InputEvent::Kind::KeyDown);
    EXPECT_EQ(got[0].virtual_key, 13u);
    EXPECT_TRUE(drain().empty());
}

TEST_F(SdlDummyBackend, SurfacesFollowCreateMoveShowTitleAndDestroy)
{
    SDL_Window* window = m_backend->window_for_testing(m_surface);
    ASSERT_NE(window, nullptr);
    int x, y, w, h;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    // The window's size is the rectangle's width and height, 74 - 10 by 68 - 20.
    EXPECT_EQ((std::vector<int> { x, y, w, h }), (std::vector<int> { 10, 20, 64, 48 }));
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN) << "surfaces start hidden";
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_BORDERLESS);

    m_backend->move_surface(m_surface, { -5, 7, 95, 37 });
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    // {-5, 7, 95, 37} gives a position of (-5, 7) and a size of 95 - (-5) = 100 by 37 - 7 = 30;
    // negative positions are kept.
    EXPECT_EQ((std::vector<int> { x, y, w, h }), (std::vector<int> { -5, 7, 100, 30 }));

    m_backend->show_surface(m_surface, true);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);
    m_backend->show_surface(m_surface, false);
    EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);

    // The title is UTF-8 with non-ASCII characters and must read back byte for byte.
    m_backend->set_title(m_surface, "围棋 lesson");
    EXPECT_STREQ(SDL_GetWindowTitle(window), "围棋 lesson");

    // A second surface with an empty title must get its own non-zero id. Destroying the first must
    // leave the second's window in place.
    SurfaceId other = m_backend->create_surface({ 0, 0, 8, 8 }, "");
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, m_surface);
    m_backend->destroy_surface(m_surface);
    EXPECT_EQ(m_backend->window_for_testing(m_surface), nullptr);
    EXPECT_NE(m_backend->window_for_testing(other), nullptr);
}

TEST_F(SdlDummyBackend, DegenerateRectanglesGiveOnePixelSurfaces)
{
    // Right below left and bottom below top must still create a window, clamped to 1x1.
    SurfaceId id = m_backend->create_surface({ 50, 50, 40, 10 }, "inverted");
    ASSERT_NE(id, 0u);
    int w, h;
    SDL_GetWindowSize(m_backend->window_for_testing(id), &w, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
}

TEST_F(SdlDummyBackend, UnknownSurfacesAreIgnored)
{
    sdl_test::Picture picture(4, 4, 0xFFFFFFFF);
    // Id 0 and an id that was never handed out go through every per-surface call. The only effect
    // checked is that the real surface is still there afterwards.
    for (SurfaceId id : { SurfaceId { 0 }, m_surface + 1000 }) {
        m_backend->move_surface(id, { 0, 0, 10, 10 });
        m_backend->show_surface(id, true);
        m_backend->raise_surface(id);
        m_backend->set_title(id, "x");
        m_backend->present(id, { 0, 0, 4, 4 }, picture.pixels.data(), 4, 4, 16);
        m_backend->destroy_surface(id);
    }
    EXPECT_NE(m_backend->window_for_testing(m_surface), nullptr);
}

TEST_F(SdlDummyBackend, PresentCopiesTheDirtyRectangleOnly)
{
    // Padding 3 makes each row 67 pixels, 268 bytes, so present must step rows by the given stride
    // rather than by width * 4. The black frame makes every pixel outside the later dirty
    // rectangle read 0.
    sdl_test::Picture black(64, 48, 0xFF000000, 3);
    m_backend->present(
        m_surface, { 0, 0, 64, 48 }, black.pixels.data(), 64, 48, black.stride_bytes());
    sdl_test::Picture quadrants = sdl_test::quadrant_picture(64, 48, 3);
    // The dirty rectangle spans x 24 to 39 and y 16 to 31. It crosses the quadrant borders at x =
    // 32 and y = 24, so all four colours must land inside it.
    m_backend->present(
        m_surface, { 24, 16, 40, 32 }, quadrants.pixels.data(), 64, 48, quadrants.stride_bytes());

    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            bool inside = x >= 24 && x < 40 && y >= 16 && y < 32;
            Uint32 expected = inside ? (quadrants.at(x, y) & 0xFFFFFF) : 0;
            ASSERT_EQ(window_pixel(x, y), expected) << "at " << x << "," << y;
        }
    }
}

TEST_F(SdlDummyBackend, PresentClipsToThePictureAndTheSurface)
{
    sdl_test::Picture white(64, 48, 0xFFFFFFFF);
    // A dirty rectangle reaching past every edge, and a picture smaller than the surface.
    m_backend->present(
        m_surface, { -10, -10, 500, 500 }, white.pixels.data(), 32, 20, white.stride_bytes());
    EXPECT_EQ(window_pixel(31, 19), 0xFFFFFFu);
    EXPECT_EQ(window_pixel(32, 19), 0u);
    EXPECT_EQ(window_pixel(31, 20), 0u);
    // A picture larger than the surface after it shrank.
    m_backend->move_surface(m_surface, { 10, 20, 26, 30 });
    sdl_test::Picture red(64, 48, 0xFFFF0000);
    m_backend->present(m_surface, { 0, 0, 64, 48 }, red.pixels.data(), 64, 48, red.stride_bytes());
    EXPECT_EQ(window_pixel(15, 9), 0xFF0000u);
}

TEST_F(SdlDummyBackend, PresentIgnoresUnusableArguments)
{
    sdl_test::Picture white(64, 48, 0xFFFFFFFF);
    const RECT all { 0, 0, 64, 48 };
    // Each call has one unusable argument: null pixels, a stride of 255 below 64 * 4 = 256, a
    // width of 0, a height of -1, an inverted dirty rectangle, and a dirty rectangle starting at x
    // = 64, which lies wholly right of the picture.
    m_backend->present(m_surface, all, nullptr, 64, 48, 256);
    m_backend->present(m_surface, all, white.pixels.data(), 64, 48, 255); // stride too small
    m_backend->present(m_surface, all, white.pixels.data(), 0, 48, 256);
    m_backend->present(m_surface, all, white.pixels.data(), 64, -1, 256);
    m_backend->present(m_surface, { 40, 40, 10, 10 }, white.pixels.data(), 64, 48, 256);
    m_backend->present(m_surface, { 64, 0, 90, 48 }, white.pixels.data(), 64, 48, 256);
    // Sampling every seventh pixel in both directions must find the surface still 0 everywhere.
    for (int y = 0; y < 48; y += 7) {
        for (int x = 0; x < 64; x += 7)
            ASSERT_EQ(window_pixel(x, y), 0u) << "at " << x << "," << y;
    }
}

TEST_F(SdlDummyBackend, WorkAreaLiesWithinTheScreen)
{
    // Even the dummy driver must report a non-empty screen and a work area inside it.
    SIZE screen = m_backend->screen_size();
    RECT work = m_backend->work_area();
    EXPECT_GT(screen.cx, 0);
    EXPECT_GT(screen.cy, 0);
    EXPECT_LT(work.left, work.right);
    EXPECT_LT(work.top, work.bottom);
    EXPECT_GE(work.left, 0);
    EXPECT_GE(work.top, 0);
    EXPECT_LE(work.right, screen.cx);
    EXPECT_LE(work.bottom, screen.cy);
}

TEST_F(SdlDummyBackend, CursorAndCaptureCallsAreSafeWithoutAPointer)
{
    // With no real pointer these calls are only expected to return; the sole assertion is the
    // backend's name.
    m_backend->set_cursor(platform::CursorKind::Hand);
    m_backend->set_cursor(platform::CursorKind::Arrow);
    m_backend->capture_mouse(true);
    m_backend->capture_mouse(false);
    EXPECT_EQ(std::string(m_backend->name()), "sdl");
}

} // namespace
