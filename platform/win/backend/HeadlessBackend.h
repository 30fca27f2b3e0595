// The display backend for tests and machines without a display: surfaces are pixel copies held in
// memory, input is whatever the test harness injects, and the screen's size and work area are
// settable.
// [X] surfaces with rectangle, title, visibility, z-order, keyboard focus and the last presented
//     pixels; iconifying at once, or never (a display without a window manager)
// [X] injected input events, returned by poll_events in order
// [X] wait_events/wake on a condition variable (posts from other threads end a wait)
// [ ] real input, real cursor shapes
#pragma once

#include "platform/win/backend/DisplayBackend.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace platform {

class HeadlessBackend final : public DisplayBackend {
public:
    struct SurfaceRecord {
        RECT rect {};
        std::string title;
        bool visible { false };
        bool minimized { false };
        int width { 0 };
        int height { 0 };
        std::vector<std::uint32_t> pixels; // premultiplied ARGB32, width a row
        int presents { 0 };
        bool shown_unpainted { false }; // shown once before any pixels were presented
    };

    HeadlessBackend();

    const char* name() const override { return "headless"; }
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

    // Test controls. Any thread may inject.
    void set_screen_size(SIZE size);
    void set_work_area(RECT area);
    // False: iconify requests are ignored, as on a display without a window manager.
    void set_iconifies(bool iconifies) { m_iconifies = iconifies; }
    void inject(const InputEvent& event);
    const SurfaceRecord* surface(SurfaceId id) const;
    std::vector<SurfaceId> surfaces_topmost_first() const;
    CursorKind cursor() const { return m_cursor; }
    // The surface that last took the keyboard focus while shown (0: none since it went).
    SurfaceId focused_surface() const { return m_focused; }
    // Another program takes the keyboard focus (its window shows, then goes).
    void take_focus_away() { m_focused = 0; }
    bool mouse_captured() const { return m_captured; }

private:
    SIZE m_screen { 1920, 1080 };
    RECT m_work_area { 0, 0, 1920, 1040 };
    std::map<SurfaceId, SurfaceRecord> m_surfaces;
    std::vector<SurfaceId> m_order; // topmost first
    SurfaceId m_next_id { 1 };
    SurfaceId m_focused { 0 };
    bool m_iconifies { true };
    CursorKind m_cursor { CursorKind::Arrow };
    bool m_captured { false };

    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    std::deque<InputEvent> m_events;
    bool m_woken { false };
};

} // namespace platform
