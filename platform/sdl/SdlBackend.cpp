// SDL2 display backend: surfaces as borderless SDL windows painted through the software window
// surface, SDL input translated into the window system's plain input events.
#include "platform/sdl/SdlBackend.h"

#include "platform/sdl/DisplayLoss.h"
#include "platform/sdl/XInputCheck.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

namespace {

    // Upper bound for a surface's width and height in sdl_rect_from.
    constexpr int max_surface_side = 16384;
    // One SDL wheel step becomes this many units of wheel_delta, so event.wheel.y of -2 gives
    // -240.
    constexpr int wheel_notch = 120;

    // Only the size is clamped, to 1..max_surface_side, so an empty or inverted RECT still makes a
    // 1-pixel window. For example, left 10 and right 5 give width 1. The position passes
    // unchanged.
    SDL_Rect sdl_rect_from(const RECT& rect)
    {
        int width = std::clamp(
            static_cast<int>(rect.right) - static_cast<int>(rect.left), 1, max_surface_side);
        int height = std::clamp(
            static_cast<int>(rect.bottom) - static_cast<int>(rect.top), 1, max_surface_side);
        return { static_cast<int>(rect.left), static_cast<int>(rect.top), width, height };
    }

    // The part of `dirty` that lies inside a width x height area; empty (w or h 0) when none does.
    SDL_Rect clip_to(const RECT& dirty, int width, int height)
    {
        int left = std::clamp(static_cast<int>(dirty.left), 0, width);
        int top = std::clamp(static_cast<int>(dirty.top), 0, height);
        int right = std::clamp(static_cast<int>(dirty.right), 0, width);
        int bottom = std::clamp(static_cast<int>(dirty.bottom), 0, height);
        // For example, dirty {-5, 10, 30, 500} in a 20 x 100 area gives x 0, y 10, w 20, h 90. An
        // inverted rect clamps to w or h 0 through std::max.
        return { left, top, std::max(0, right - left), std::max(0, bottom - top) };
    }

    // The KMOD masks cover both the left and the right key, so either one sets the flag.
    void set_modifiers(InputEvent& event, Uint16 modifiers)
    {
        event.alt = (modifiers & KMOD_ALT) != 0;
        event.control = (modifiers & KMOD_CTRL) != 0;
        event.shift = (modifiers & KMOD_SHIFT) != 0;
    }

    // Any other button gives None, and translate drops the event.
    InputEvent::Button button_from_sdl(Uint8 button)
    {
        switch (button) {
        case SDL_BUTTON_LEFT:
            return InputEvent::Button::Left;
        case SDL_BUTTON_RIGHT:
            return InputEvent::Button::Right;
        case SDL_BUTTON_MIDDLE:
            return InputEvent::Button::Middle;
        default:
            return InputEvent::Button::None;
        }
    }

    // Keys outside the ranges handled in virtual_key_from_sdl_keycode. A result of 0 means the key
    // has no virtual key, and translate drops the event.
    UINT virtual_key_for_named_key(SDL_Keycode key)
    {
        switch (key) {
        case SDLK_BACKSPACE:
            return 0x08;
        case SDLK_TAB:
            return 0x09;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return 0x0D;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return 0x10;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return 0x11;
        case SDLK_LALT:
        case SDLK_RALT:
            return 0x12;
        case SDLK_PAUSE:
            return 0x13;
        case SDLK_CAPSLOCK:
            return 0x14;
        case SDLK_ESCAPE:
            return 0x1B;
        case SDLK_SPACE:
            return 0x20;
        case SDLK_PAGEUP:
            return 0x21;
        case SDLK_PAGEDOWN:
            return 0x22;
        case SDLK_END:
            return 0x23;
        case SDLK_HOME:
            return 0x24;
        case SDLK_LEFT:
            return 0x25;
        case SDLK_UP:
            return 0x26;
        case SDLK_RIGHT:
            return 0x27;
        case SDLK_DOWN:
            return 0x28;
        case SDLK_PRINTSCREEN:
            return 0x2C;
        case SDLK_INSERT:
            return 0x2D;
        case SDLK_DELETE:
            return 0x2E;
        case SDLK_LGUI:
            return 0x5B;
        case SDLK_RGUI:
            return 0x5C;
        case SDLK_APPLICATION:
            return 0x5D;
        case SDLK_KP_0:
            return 0x60;
        case SDLK_KP_MULTIPLY:
            return 0x6A;
        case SDLK_KP_PLUS:
            return 0x6B;
        case SDLK_KP_MINUS:
            return 0x6D;
        case SDLK_KP_PERIOD:
            return 0x6E;
        case SDLK_KP_DIVIDE:
            return 0x6F;
        case SDLK_NUMLOCKCLEAR:
            return 0x90;
        case SDLK_SCROLLLOCK:
            return 0x91;
        case SDLK_SEMICOLON:
            return 0xBA;
        case SDLK_EQUALS:
            return 0xBB;
        case SDLK_COMMA:
            return 0xBC;
        case SDLK_MINUS:
            return 0xBD;
        case SDLK_PERIOD:
            return 0xBE;
        case SDLK_SLASH:
            return 0xBF;
        case SDLK_BACKQUOTE:
            return 0xC0;
        case SDLK_LEFTBRACKET:
            return 0xDB;
        case SDLK_BACKSLASH:
            return 0xDC;
        case SDLK_RIGHTBRACKET:
            return 0xDD;
        case SDLK_QUOTE:
            return 0xDE;
        default:
            return 0;
        }
    }

    // Without a display SDL falls back to a driver that shows nothing ("offscreen"). Such a driver
    // is only taken when SDL_VIDEODRIVER names it; otherwise the caller does better with headless.
    const char* invisible_driver_not_asked_for()
    {
        // Returns the driver's name only when SDL started an invisible driver that SDL_VIDEODRIVER
        // did not name; null otherwise.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver)
            return nullptr;
        std::string name = driver;
        if (name != "offscreen" && name != "dummy")
            return nullptr;
        // The hint is lower-cased and searched as a substring, so a list such as "x11,offscreen"
        // also counts as asking for it. With no hint the search fails and the driver is returned.
        const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        std::string requested = hint ? hint : "";
        std::transform(requested.begin(), requested.end(), requested.begin(),
            [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (requested.find(name) != std::string::npos)
            return nullptr;
        return driver;
    }

} // namespace

// Letters map to upper case: SDLK_c is 'A' + 2 = 'C'. SDL's digit keycodes are the ASCII digits
// and are returned as they are. F5 gives 0x70 + 4 = 0x74. SDLK_KP_0 follows SDLK_KP_9 rather than
// preceding SDLK_KP_1, so the keypad range covers 1 to 9 and 0 is mapped in the switch.
UINT virtual_key_from_sdl_keycode(std::int32_t sdl_keycode)
{
    SDL_Keycode key = sdl_keycode;
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<UINT>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<UINT>(key);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<UINT>(0x70 + (key - SDLK_F1));
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return static_cast<UINT>(0x61 + (key - SDLK_KP_1));
    return virtual_key_for_named_key(key);
}

// Lets WindowPtr destroy its SDL window when it is erased or reset.
void SdlBackend::WindowDeleter::operator()(SDL_Window* window) const
{
    SDL_DestroyWindow(window);
}

// Lets CursorPtr free its cursor.
void SdlBackend::CursorDeleter::operator()(SDL_Cursor* cursor) const
{
    SDL_FreeCursor(cursor);
}

std::unique_ptr<SdlBackend> SdlBackend::create(std::string& error)
{
    // Pixels go through SDL's software window surface: it works without a GPU (Xvfb included).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Closing the last window is the application's decision, made on CloseRequest.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A click that gives an unfocused window the focus is also delivered as a click.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A fullscreen window is not minimized when it loses the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Before SDL's X11 driver starts: it keeps the handler it finds and puts it back when it ends,
    // just before its connections close and report what is still pending.
    ignore_wakes_to_destroyed_windows();
    // Nothing has been started yet, so a failure only reports SDL's error.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // The video subsystem is shut down again, so the caller's fallback to headless starts from a
    // clean state.
    if (const char* driver = invisible_driver_not_asked_for()) {
        error = std::string("no display; SDL offers only its invisible \"") + driver + "\" driver";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // The Xlib I/O handler applies only when SDL's X11 driver runs.
    if (std::string(SDL_GetCurrentVideoDriver()) == "x11")
        end_process_when_display_is_lost();
    drop_key_presses_made_up_on_focus();
    // Registered event types live as long as the process, so one serves every backend.
    static const Uint32 s_wake_event_type = [] {
        // SDL_RegisterEvents returns (Uint32)-1 when no event numbers remain; SDL_USEREVENT serves
        // then.
        Uint32 type = SDL_RegisterEvents(1);
        return type == static_cast<Uint32>(-1) ? static_cast<Uint32>(SDL_USEREVENT) : type;
    }();
    return std::unique_ptr<SdlBackend>(new SdlBackend(s_wake_event_type));
}

// The eventfd is non-blocking, so the draining loop in wait_events stops instead of blocking. When
// it cannot be made, m_wake_fd is -1 and every use checks for that, so waiting falls back to SDL's
// own wait.
SdlBackend::SdlBackend(std::uint32_t wake_event_type)
    : m_wake_event_type(wake_event_type)
    , m_wake_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

// Mouse capture is released and the default cursor set before the created cursors are freed. The
// windows go before hand_back. Wake events are flushed because their type is shared by every
// backend of the process, so a later backend starts with none queued.
SdlBackend::~SdlBackend()
{
    if (m_capturing)
        SDL_CaptureMouse(SDL_FALSE);
    SDL_SetCursor(SDL_GetDefaultCursor());
    m_arrow_cursor.reset();
    m_hand_cursor.reset();
    m_windows.clear();
    m_focus_hand_back.hand_back();
    SDL_FlushEvent(m_wake_event_type);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (m_wake_fd >= 0)
        close(m_wake_fd);
}

// Only display 0 is asked; a failure gives 0 x 0.
SIZE SdlBackend::screen_size() const
{
    SDL_Rect bounds {};
    if (SDL_GetDisplayBounds(0, &bounds) != 0)
        return { 0, 0 };
    return { bounds.w, bounds.h };
}

RECT SdlBackend::work_area() const
{
    SDL_Rect bounds {};
    // The usable bounds leave out panels; the full bounds serve when those fail, and an empty rect
    // when both fail.
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0 && SDL_GetDisplayBounds(0, &bounds) != 0)
        return { 0, 0, 0, 0 };
    return { bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h };
}

SurfaceId SdlBackend::create_surface(const RECT& screen_rect, const std::string& title_utf8)
{
    SDL_Rect rect = sdl_rect_from(screen_rect);
    // The window starts hidden; show_surface makes it visible.
    WindowPtr window(SDL_CreateWindow(title_utf8.c_str(), rect.x, rect.y, rect.w, rect.h,
        SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS));
    if (!window)
        return 0;
    SurfaceId id = SDL_GetWindowID(window.get());
    // 0 is the failure value of create_surface; the window is destroyed when `window` leaves
    // scope.
    if (id == 0)
        return 0;
    m_focus_hand_back.remember(window.get());
    // Surfaces are keyed by SDL's window ID, so the windowID of every SDL event maps straight back
    // through known_surface.
    m_windows[id] = std::move(window);
    return id;
}

void SdlBackend::destroy_surface(SurfaceId id)
{
    // hand_back runs only when a known surface was erased and it was the last one.
    if (m_windows.erase(id) != 0 && m_windows.empty())
        m_focus_hand_back.hand_back();
}

void SdlBackend::move_surface(SurfaceId id, const RECT& screen_rect)
{
    SDL_Window* sdl_window = window(id);
    if (!sdl_window)
        return;
    SDL_Rect rect = sdl_rect_from(screen_rect);
    SDL_SetWindowPosition(sdl_window, rect.x, rect.y);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(sdl_window, &width, &height);
    // The size is set only when it differs from the current one.
    if (width != rect.w || height != rect.h)
        SDL_SetWindowSize(sdl_window, rect.w, rect.h);
}

void SdlBackend::show_surface(SurfaceId id, bool visible)
{
    SDL_Window* sdl_window = window(id);
    if (!sdl_window)
        return;
    if (!visible) {
        SDL_HideWindow(sdl_window);
        return;
    }
    SDL_ShowWindow(sdl_window);
    // Showing also undoes a minimize.
    if (SDL_GetWindowFlags(sdl_window) & SDL_WINDOW_MINIMIZED)
        SDL_RestoreWindow(sdl_window);
}

// The window manager iconifies the window, if there is one; SDL reports it when it has.
bool SdlBackend::minimize_surface(SurfaceId id)
{
    if (SDL_Window* sdl_window = window(id))
        SDL_MinimizeWindow(sdl_window);
    // Always false; the Minimize event from translate_window_event reports the change once it
    // happens.
    return false;
}

void SdlBackend::raise_surface(SurfaceId id)
{
    if (SDL_Window* sdl_window = window(id))
        SDL_RaiseWindow(sdl_window);
}

// Without a window manager nobody else gives a window the keyboard focus: when the focused window
// goes, X leaves the focus nowhere.
void SdlBackend::focus_surface(SurfaceId id)
{
    SDL_Window* sdl_window = window(id);
    // Focus is set only on a shown window that is not minimized; X gives the input focus only to
    // viewable windows.
    if (sdl_window && (SDL_GetWindowFlags(sdl_window) & SDL_WINDOW_SHOWN)
        && !(SDL_GetWindowFlags(sdl_window) & SDL_WINDOW_MINIMIZED))
        SDL_SetWindowInputFocus(sdl_window);
}

void SdlBackend::set_title(SurfaceId id, const std::string& title_utf8)
{
    if (SDL_Window* sdl_window = window(id))
        SDL_SetWindowTitle(sdl_window, title_utf8.c_str());
}

// The pixels are 32-bit ARGB8888 with `stride` bytes per row; a stride shorter than width * 4 is
// refused.
void SdlBackend::present(
    SurfaceId id, const RECT& dirty, const std::uint32_t* pixels, int width, int height, int stride)
{
    SDL_Window* sdl_window = window(id);
    if (!sdl_window || !pixels || width <= 0 || height <= 0 || stride / 4 < width)
        return;
    SDL_Surface* surface = SDL_GetWindowSurface(sdl_window);
    if (!surface)
        return;
    // The copy is limited to the smaller of the buffer and the surface, so neither is overrun
    // while they differ in size. A buffer of 800 x 600 and a surface of 640 x 480 with dirty {600,
    // 0, 800, 100} give x 600, w 40, h 100.
    SDL_Rect area = clip_to(dirty, std::min(width, surface->w), std::min(height, surface->h));
    if (area.w == 0 || area.h == 0)
        return;
    // Locking is done only when SDL requires it; a failed lock drops this frame.
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return;
    // The byte offset of the area's first pixel: with y 2, x 10 and stride 3200, it is 2 * 3200 +
    // 10 * 4 = 6440.
    auto const* source = reinterpret_cast<const std::byte*>(pixels)
        + static_cast<std::ptrdiff_t>(area.y) * stride + static_cast<std::ptrdiff_t>(area.x) * 4;
    auto* target = static_cast<std::byte*>(surface->pixels)
        + static_cast<std::ptrdiff_t>(area.y) * surface->pitch
        + static_cast<std::ptrdiff_t>(area.x) * surface->format->BytesPerPixel;
    int converted = 0;
    // A window surface of 32-bit pixels with the red, green and blue bytes where ours are takes
    // the rows as they are (the unused byte of RGB888 is ignored); SDL's conversion costs three
    // times a copy there.
    Uint32 const format = surface->format->format;
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        std::size_t const row_bytes = static_cast<std::size_t>(area.w) * 4;
        for (int row = 0; row < area.h; ++row)
            std::memcpy(target + static_cast<std::ptrdiff_t>(row) * surface->pitch,
                source + static_cast<std::ptrdiff_t>(row) * stride, row_bytes);
    } else {
        // SDL_ConvertPixels returns 0 on success; the screen is updated only then. The memcpy path
        // leaves converted at 0.
        converted = SDL_ConvertPixels(area.w, area.h, SDL_PIXELFORMAT_ARGB8888, source, stride,
            format, target, surface->pitch);
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    if (converted == 0)
        SDL_UpdateWindowSurfaceRects(sdl_window, &area, 1);
}

// Pumping SDL's events reads the display connection several times; the window system looks for
// input before every message it takes, so the pump is skipped while nothing can come of it: SDL's
// queue is empty and the connection holds no event. SDL's own upkeep still runs at least every
// k_pump_interval_ms.
bool SdlBackend::input_may_be_waiting()
{
    constexpr std::uint64_t k_pump_interval_ms = 50;
    // The answer is true when SDL's queue holds events or k_pump_interval_ms has passed since the
    // last pump. Otherwise the X connection decides, and without an X display the answer is always
    // true.
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)
        || SDL_GetTicks64() - m_last_pump_ms >= k_pump_interval_ms)
        return true;
    void* display = x_display();
    return !display || x_input_may_be_waiting(display);
}

void* SdlBackend::x_display()
{
    // Cached once found; it stays null until the first window exists, so pumping happens on every
    // call before then.
    if (!m_x_display && !m_windows.empty())
        m_x_display = x_display_of(m_windows.begin()->second.get());
    return m_x_display;
}

void SdlBackend::poll_events(std::vector<InputEvent>& out)
{
    // Events translated by wait_events come out first, ahead of anything polled now, so their
    // order is kept.
    out.insert(out.end(), m_pending.begin(), m_pending.end());
    m_pending.clear();
    if (!input_may_be_waiting())
        return;
    // Recorded before polling, so the interval counts from this pump.
    m_last_pump_ms = SDL_GetTicks64();
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1)
        translate(event, out);
}

// On X the wait is one poll of the connection and of the wake descriptor, with nothing pumped
// until something came; SDL's own wait pumps before and after each look at the connection.
bool SdlBackend::wait_events(int timeout_ms)
{
    // An event already taken during an earlier wait ends the wait at once.
    if (!m_pending.empty())
        return true;
    // The X path needs both the display and the eventfd; otherwise SDL's own wait is used.
    if (void* display = x_display(); display && m_wake_fd >= 0) {
        // Events already in SDL's queue would not make the connection readable, so the poll would
        // miss them.
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
            return true;
        if (!x_wait_for_input(display, m_wake_fd, timeout_ms)) {
            m_last_pump_ms = SDL_GetTicks64(); // nothing came: nothing for SDL to do either
            return false;
        }
        std::uint64_t wakes = 0;
        // Empties the eventfd counter so the next poll does not return at once for this wake; the
        // loop ends when the non-blocking read fails.
        while (read(m_wake_fd, &wakes, sizeof wakes) > 0) { }
        m_last_pump_ms = 0; // whatever ended the wait is taken by the next poll
        return true;
    }
    m_last_pump_ms = SDL_GetTicks64();
    SDL_Event event;
    // A negative timeout waits without limit. The event taken is kept in m_pending for the next
    // poll_events.
    int got = timeout_ms < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout_ms);
    if (got != 1)
        return false;
    translate(event, m_pending);
    return true;
}

void SdlBackend::wake()
{
    // Only one wake event is in SDL's queue at a time. The flag is cleared when translate sees the
    // event, or here when the push fails, so the next call pushes again.
    if (m_wake_pending.exchange(true))
        return;
    SDL_Event event {};
    event.type = m_wake_event_type;
    if (SDL_PushEvent(&event) != 1)
        m_wake_pending = false;
    if (m_wake_fd >= 0) {
        std::uint64_t const one = 1;
        ssize_t const written = write(m_wake_fd, &one, sizeof one);
        (void)written; // a full counter already wakes
    }
}

void SdlBackend::set_cursor(CursorKind cursor)
{
    // System cursors are created on first use and kept, one per kind; every kind other than Hand
    // gets the arrow.
    CursorPtr& slot = cursor == CursorKind::Hand ? m_hand_cursor : m_arrow_cursor;
    if (!slot) {
        slot.reset(SDL_CreateSystemCursor(
            cursor == CursorKind::Hand ? SDL_SYSTEM_CURSOR_HAND : SDL_SYSTEM_CURSOR_ARROW));
    }
    // When creation fails, the current cursor stays.
    if (!slot)
        return;
    SDL_SetCursor(slot.get());
}

void SdlBackend::capture_mouse(bool capture)
{
    if (capture == m_capturing)
        return;
    // A release is always recorded, even when SDL fails; a failed capture leaves m_capturing
    // false, so a later call tries again.
    if (SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE) == 0 || !capture)
        m_capturing = capture;
}

SDL_Window* SdlBackend::window_for_testing(SurfaceId id) const
{
    return window(id);
}

SDL_Window* SdlBackend::window(SurfaceId id) const
{
    auto found = m_windows.find(id);
    return found == m_windows.end() ? nullptr : found->second.get();
}

SurfaceId SdlBackend::known_surface(std::uint32_t window_id) const
{
    // 0 for a window this backend did not create or has already destroyed. Mouse and key events
    // keep surface 0, while window events are dropped.
    return m_windows.contains(window_id) ? window_id : 0;
}

void SdlBackend::translate(const SDL_Event& event, std::vector<InputEvent>& out)
{
    InputEvent input;
    switch (event.type) {
    case SDL_MOUSEMOTION:
        input.kind = InputEvent::Kind::MouseMove;
        input.surface = known_surface(event.motion.windowID);
        input.x = event.motion.x;
        input.y = event.motion.y;
        // Mouse events carry no modifier state, so the current keyboard state is read; key events
        // use their own.
        set_modifiers(input, static_cast<Uint16>(SDL_GetModState()));
        out.push_back(input);
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        input.button = button_from_sdl(event.button.button);
        if (input.button == InputEvent::Button::None)
            return;
        input.kind = event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::MouseDown
                                                       : InputEvent::Kind::MouseUp;
        input.surface = known_surface(event.button.windowID);
        input.x = event.button.x;
        input.y = event.button.y;
        set_modifiers(input, static_cast<Uint16>(SDL_GetModState()));
        out.push_back(input);
        return;
    case SDL_MOUSEWHEEL:
        // A flipped direction is turned back, so y 1 flipped gives -120. Horizontal-only scrolling
        // gives 0 and is dropped.
        input.wheel_delta = event.wheel.y * wheel_notch;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            input.wheel_delta = -input.wheel_delta;
        if (input.wheel_delta == 0)
            return;
        input.kind = InputEvent::Kind::MouseWheel;
        input.surface = known_surface(event.wheel.windowID);
        input.x = event.wheel.mouseX;
        input.y = event.wheel.mouseY;
        set_modifiers(input, static_cast<Uint16>(SDL_GetModState()));
        out.push_back(input);
        return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        input.virtual_key = virtual_key_from_sdl_keycode(event.key.keysym.sym);
        // Keys without a virtual key are dropped.
        if (input.virtual_key == 0)
            return;
        input.kind
            = event.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
        input.surface = known_surface(event.key.windowID);
        set_modifiers(input, event.key.keysym.mod);
        out.push_back(input);
        return;
    case SDL_WINDOWEVENT:
        translate_window_event(event, out);
        return;
    case SDL_QUIT:
        input.kind = InputEvent::Kind::Quit;
        out.push_back(input);
        return;
    default:
        // Clears the flag so the next wake() pushes again; every other event type is ignored.
        if (event.type == m_wake_event_type)
            m_wake_pending = false;
        return;
    }
}

void SdlBackend::translate_window_event(const SDL_Event& event, std::vector<InputEvent>& out) const
{
    SurfaceId surface = known_surface(event.window.windowID);
    // Events for windows this backend does not know are dropped.
    if (surface == 0)
        return;
    InputEvent input;
    input.surface = surface;
    switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
        input.kind = InputEvent::Kind::CloseRequest;
        out.push_back(input);
        return;
    case SDL_WINDOWEVENT_EXPOSED:
        // The window surface still holds the last pixels: put them back at once; the window
        // system presents afresh when it handles the Expose.
        SDL_UpdateWindowSurface(window(surface));
        input.kind = InputEvent::Kind::Expose;
        out.push_back(input);
        return;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // A size change is reported as Expose, so the window system presents again at the new
        // size.
        input.kind = InputEvent::Kind::Expose;
        out.push_back(input);
        return;
    case SDL_WINDOWEVENT_RESTORED:
        input.kind = InputEvent::Kind::Restore;
        out.push_back(input);
        return;
    case SDL_WINDOWEVENT_MINIMIZED:
        input.kind = InputEvent::Kind::Minimize;
        out.push_back(input);
        return;
    default:
        return;
    }
}

} // namespace platform
