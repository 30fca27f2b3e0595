// The narrow interface between the window system and a display: surfaces for top-level windows,
// pixels presented to them, and input pulled back as plain data. Backends never call up.
// [X] headless: surfaces are pixel buffers; input comes from the test harness
// [X] sdl: each surface is a real SDL window; real input
#pragma once

#include "platform/base/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

using SurfaceId = std::uint32_t;

enum class CursorKind {
    Arrow,
    Hand,
};

struct InputEvent {
    enum class Kind {
        MouseMove,
        MouseDown,
        MouseUp,
        MouseWheel,
        KeyDown,
        KeyUp,
        CloseRequest, // the user asked to close the surface (window manager close box)
        Restore, // the user brought an iconified surface back (task bar, window manager)
        Minimize, // the display iconified the surface (asked for, or by the window manager)
        Expose, // the surface lost its pixels and wants them presented again
        Quit, // the session ends
    };
    enum class Button {
        None,
        Left,
        Right,
        Middle,
    };
    Kind kind { Kind::MouseMove };
    SurfaceId surface { 0 }; // the surface the event happened on (0 when none)
    int x { 0 }; // pointer position in the surface's own pixels
    int y { 0 };
    Button button { Button::None };
    int wheel_delta { 0 }; // multiples of 120, positive away from the user
    UINT virtual_key { 0 }; // VK_* code for key events
    bool alt { false };
    bool control { false };
    bool shift { false };
};

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;

    // Short name for logs: "headless" or "sdl".
    virtual const char* name() const = 0;
    // Size of the primary screen, in pixels.
    virtual SIZE screen_size() const = 0;
    // Work area of the primary screen (screen less task bars), in screen pixels.
    virtual RECT work_area() const = 0;
    // Creates a hidden surface for a top-level window at a screen rectangle; 0 on failure.
    virtual SurfaceId create_surface(const RECT& screen_rect, const std::string& title_utf8) = 0;
    // Destroys a surface; unknown ids are ignored.
    virtual void destroy_surface(SurfaceId id) = 0;
    // Moves and resizes a surface to a screen rectangle.
    virtual void move_surface(SurfaceId id, const RECT& screen_rect) = 0;
    // Shows or hides a surface; showing an iconified surface restores it.
    virtual void show_surface(SurfaceId id, bool visible) = 0;
    // Asks the display to iconify a shown surface: true when it is iconified at once. A display
    // that iconifies later reports Minimize; one that never does (no window manager) reports
    // nothing. The display reports Restore when the user brings the surface back.
    virtual bool minimize_surface(SurfaceId id) = 0;
    // Puts a surface above all others.
    virtual void raise_surface(SurfaceId id) = 0;
    // Gives a shown surface the display's keyboard focus.
    virtual void focus_surface(SurfaceId id) = 0;
    // Changes a surface's title.
    virtual void set_title(SurfaceId id, const std::string& title_utf8) = 0;
    // Copies the dirty part of a window's pixels (32-bit ARGB, `stride` bytes a row) to the
    // surface.
    virtual void present(SurfaceId id, const RECT& dirty, const std::uint32_t* pixels, int width,
        int height, int stride)
        = 0;
    // Appends every pending input event, without waiting.
    virtual void poll_events(std::vector<InputEvent>& out) = 0;
    // Waits up to `timeout_ms` (negative: for ever) for input or a wake(); true when woken early.
    virtual bool wait_events(int timeout_ms) = 0;
    // Ends a wait_events() in progress. Any thread may call it.
    virtual void wake() = 0;
    // Shows a cursor shape.
    virtual void set_cursor(CursorKind cursor) = 0;
    // Keeps pointer events coming to the application while a button is held outside its surfaces.
    virtual void capture_mouse(bool capture) = 0;
};

// Makes the backend named `name` ("sdl" or "headless"); falls back to headless when the display
// cannot be opened. Never returns null.
[[nodiscard]] std::unique_ptr<DisplayBackend> make_display_backend(const std::string& name);

} // namespace platform
