// The window system's own helpers beside the Win32 names: the display backend in use, the logs
// tests read (dropped messages, message boxes), loop support for the class library's modal loops,
// centring, the system-menu hook and settings tests change.
// [X] set_display_backend/display_backend (headless installed when none was set)
// [X] dropped-message log with message numbers and parameters
// [X] queue_is_idle, idle-wait handler for test-driven loops, next timer deadline
// [X] center_window, system-menu entries and choosing one, message-box log and scripted answers
#pragma once

#include "platform/base/Types.h"
#include "platform/win/WinUser.h"
#include "platform/win/backend/DisplayBackend.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Surface;

// ---- Display backend ----------------------------------------------------------------------------

// Installs the backend windows present to and take input from. Existing top-level windows get
// new surfaces on their next show or paint.
void set_display_backend(std::unique_ptr<DisplayBackend> backend);
// The backend in use; installs the headless backend when none was set.
DisplayBackend& display_backend();

// ---- Logs ---------------------------------------------------------------------------------------

struct DroppedMessage {
    enum class Reason {
        PostedToInvalidWindow, // PostMessageW was given a window that does not exist
        WindowDestroyed, // the window was destroyed while the message waited in the queue
    };
    HWND hwnd { nullptr };
    UINT message { 0 };
    WPARAM wParam { 0 };
    LPARAM lParam { 0 };
    Reason reason { Reason::WindowDestroyed };
};
// Any thread.
std::vector<DroppedMessage> dropped_messages();
void clear_dropped_messages();

struct MessageBoxCall {
    HWND owner { nullptr };
    std::wstring text;
    std::wstring caption;
    UINT type { 0 };
    int answer { 0 }; // 0 while the box is up
    HWND window { nullptr }; // the box's window (null when the answer came from the script)
};
std::vector<MessageBoxCall> message_box_log();
void clear_message_box_log();
// The next MessageBoxW calls return these answers in order, without showing a box; afterwards
// boxes are shown and answered by the user (or a test's input).
void script_message_box_answer(int answer);

// ---- Loops --------------------------------------------------------------------------------------

// True when PeekMessageW(PM_NOREMOVE) would find nothing: no posted message, no input, no window
// to paint and no due timer. A modal loop's idle notion.
bool queue_is_idle();
// The earliest timer deadline on the Clock, if any timer runs.
std::optional<std::uint64_t> next_timer_deadline();
// Called by GetMessageW and WaitMessage, instead of waiting on the backend, whenever nothing is
// queued. The handler must make progress (queue something, move the virtual clock past a timer
// deadline, or PostQuitMessage). Empty: wait on the backend until the next timer deadline.
void set_idle_wait_handler(std::function<void()> handler);
// Number of GetMessageW/PeekMessageW calls active on the stack (nested loops), for diagnostics.
int message_loop_depth();
// Offered every message the test desktop dispatches, before TranslateMessage and DispatchMessageW;
// true swallows it. The class library installs its PreTranslateMessage walk here, so that input a
// test injects meets the same hooks as in a real message loop.
void set_pre_dispatch_filter(std::function<bool(MSG&)> filter);
const std::function<bool(MSG&)>& pre_dispatch_filter();

// ---- Windows ------------------------------------------------------------------------------------

// Centres a window over its owner when the owner is visible (a child over its parent's client
// area), else over the work area, and keeps it inside the work area.
void center_window(HWND hwnd);
// Top-level windows, topmost first (hidden ones included).
std::vector<HWND> top_level_windows();
// The pixels of a top-level window (the whole window rectangle); null for other windows.
std::shared_ptr<Surface> window_surface(HWND top_level);
// The window's client area in its top-level window's surface coordinates.
RECT client_rect_in_surface(HWND hwnd);
// The part of that client area that shows through every ancestor's client area and lies inside
// the surface; empty when none does.
RECT visible_client_rect_in_surface(HWND hwnd);
// A copy of what a window shows: a top-level window's whole rectangle, or a child's client area,
// with the layered windows its top-level window owns blended in.
std::shared_ptr<Surface> compose_window(HWND hwnd);
// The whole screen: visible top-level windows bottom to top over black, layered ones blended.
std::shared_ptr<Surface> compose_screen();

// ---- System menu --------------------------------------------------------------------------------

struct MenuItem {
    UINT flags { 0 };
    UINT_PTR id { 0 };
    std::wstring text;
};
std::vector<MenuItem> system_menu_items(HWND hwnd);
// As the user choosing an entry of the window's system menu: sends WM_SYSCOMMAND with `id`.
// False when the window does not exist.
bool choose_system_menu_item(HWND hwnd, UINT_PTR id);

// ---- Cursor and settings ------------------------------------------------------------------------

// The shape last given to SetCursor (what the backend shows).
CursorKind current_cursor();
void set_double_click_time(UINT ms);

// Destroys every window, empties the queue and forgets timers, capture, focus and logs;
// settings go back to their defaults. Registered classes stay. For tests.
void reset_windowing();

} // namespace platform
