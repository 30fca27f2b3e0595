// Support for the item tests: an owner window that paints its items double-buffered and routes
// real mouse input to them as an item owner must, small pictures made in memory, and input
// injected through the test desktop at screen points.
#pragma once

#include "TestPictures.h"
#include "items/Item.h"
#include "platform/base/Types.h"
#include "platform/win/WinUser.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace items_test {

using test_support::make_png;
using test_support::make_strip;

// A top-level popup window holding items in a fixed order. It paints them into a back buffer
// (background kBackground) and copies the painted area to the window; it hands mouse messages to
// them with the captured-item rule and records which item took each event and every
// notification the items post.
class OwnerWindow {
public:
    static constexpr std::uint32_t kBackground = 0xFF303030;

    // The client area at `origin` (screen) with `size`; shown and painted once.
    OwnerWindow(POINT origin, SIZE size);
    ~OwnerWindow();
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;

    struct Notification {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    struct Routed {
        int event; // ITEM_*
        int taker; // index of the item that returned TRUE, -1 when none did
    };

    // Items are drawn and asked in the order they were added. Repaints the window.
    void add(CItem* item);
    // Client point -> screen point.
    POINT screen(int x, int y) const;
    // Un-premultiplied 0xAARRGGBB of client pixel (x, y) as last presented.
    std::uint32_t pixel(int x, int y) const;
    // Marks the whole window valid, so later invalidation shows in update_rect().
    void validate();
    std::optional<RECT> update_rect() const;

    HWND m_hWnd { nullptr };
    std::vector<Notification> notifications;
    std::vector<Routed> routed;
    // Called for every notification after it is recorded: the owner's answer.
    std::function<void(const Notification&)> on_notification;
    int paints { 0 };
    int erases { 0 }; // WM_ERASEBKGND received

private:
    static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void paint();
    int route(int event, UINT flags, POINT pt, int extra, bool captured_first);

    std::vector<CItem*> m_items;
};

// Real input, as the user gives it, at screen points; each runs the queue until idle. Presses
// and clicks come a second after the previous input, so they never pair into a double click;
// double_click() gives one.
void mouse_move(POINT screen);
void mouse_down(POINT screen);
void mouse_up(POINT screen);
void click(POINT screen);
void double_click(POINT screen);
void wheel(POINT screen, int delta);
// Dispatches everything queued (posted messages, input, paints) until nothing is left.
void run_until_idle();

} // namespace items_test
