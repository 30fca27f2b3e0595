// The display backend on SDL2: every surface is a real borderless SDL window whose pixels are
// copied in through SDL's software window surface; SDL input comes back as plain events.
// [X] surfaces: create (hidden), destroy, move/resize, show/hide, raise, title
// [X] present: dirty rectangle of 32-bit ARGB pixels, shown 1:1 (no scaling, no GPU needed)
// [X] events: mouse move/buttons/wheel (surface pixels), keys as VK_* codes with Alt/Ctrl/Shift,
//     close box -> CloseRequest, exposed/resized -> Expose, SDL quit (signals) -> Quit
// [X] keys the X server reported only: the held modifiers SDL reports again when a window gains
//     the focus are dropped (X11Focus.h)
// [X] keyboard focus: given to a surface on request; without a window manager, handed back to
//     the window that had it before when the last surface goes
// [X] wait_events with timeout; wake() from any thread. On X11 a wait is one poll of the display
//     connection and of an eventfd that wake() writes, and SDL is pumped only when its queue or
//     the connection holds something (or 50 ms went by while busy)
// [X] cursors: arrow, hand; mouse capture
// [ ] per-pixel transparency or window shapes: surfaces are opaque
// [ ] text input (IME) events: keys only
#pragma once

#include "platform/sdl/X11Focus.h"
#include "platform/win/backend/DisplayBackend.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;

namespace platform {

// Maps an SDL key code (SDL_Keycode) to a Windows virtual-key code; 0 for keys without one.
[[nodiscard]] UINT virtual_key_from_sdl_keycode(std::int32_t sdl_keycode);

class SdlBackend final : public DisplayBackend {
public:
    // Starts SDL's video subsystem and makes the backend; null (and a reason in `error`) when no
    // display can be opened, including when SDL would settle for its invisible "offscreen" or
    // "dummy" driver that SDL_VIDEODRIVER does not name. Each backend holds one reference on the
    // subsystem.
    [[nodiscard]] static std::unique_ptr<SdlBackend> create(std::string& error);
    ~SdlBackend() override;

    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Every operation except wake() runs on the thread that created the backend.
    const char* name() const override { return "sdl"; }
    SIZE screen_size() const override;
    RECT work_area() const override;
    SurfaceId create_surface(const RECT& screen_rect, const std::string& title_utf8) override;
    void destroy_surface(SurfaceId id) override;
    void move_surface(SurfaceId id, const RECT& screen_rect) override;
    void show_surface(SurfaceId id, bool visible) override;
    bool minimize_surface(SurfaceId id) override;
    void raise_surface(SurfaceId id) override;
    void focus_surface(SurfaceId id) override;
    void set_title(SurfaceId id, const std::string& title_utf8) override;
    void present(SurfaceId id, const RECT& dirty, const std::uint32_t* pixels, int width,
        int height, int stride) override;
    void poll_events(std::vector<InputEvent>& out) override;
    bool wait_events(int timeout_ms) override;
    void wake() override;
    void set_cursor(CursorKind cursor) override;
    void capture_mouse(bool capture) override;

    // The SDL window behind a surface (null for unknown ids); for tests and diagnostics.
    SDL_Window* window_for_testing(SurfaceId id) const;

private:
    struct WindowDeleter {
        void operator()(SDL_Window* window) const;
    };
    struct CursorDeleter {
        void operator()(SDL_Cursor* cursor) const;
    };
    using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
    using CursorPtr = std::unique_ptr<SDL_Cursor, CursorDeleter>;

    explicit SdlBackend(std::uint32_t wake_event_type);

    SDL_Window* window(SurfaceId id) const;
    SurfaceId known_surface(std::uint32_t window_id) const;
    void translate(const SDL_Event& event, std::vector<InputEvent>& out);
    void translate_window_event(const SDL_Event& event, std::vector<InputEvent>& out) const;
    // Whether pumping SDL's events could bring anything now; see poll_events().
    bool input_may_be_waiting();
    // The X11 driver's connection, taken from the first window; null before one or off X11.
    void* x_display();

    std::uint32_t m_wake_event_type { 0 };
    std::atomic<bool> m_wake_pending { false }; // one wake event in SDL's queue at most
    std::vector<InputEvent> m_pending; // taken off SDL's queue by wait_events()
    std::unordered_map<SurfaceId, WindowPtr> m_windows;
    CursorPtr m_arrow_cursor;
    CursorPtr m_hand_cursor;
    bool m_capturing { false };
    FocusHandBack m_focus_hand_back;
    void* m_x_display { nullptr }; // the X11 driver's connection, once a window gives it
    int m_wake_fd { -1 }; // an eventfd that wake() writes, which the wait on the connection polls
    std::uint64_t m_last_pump_ms { 0 }; // SDL_GetTicks64() of the last pump
};

} // namespace platform
