// The window system's state, shared by the window, queue, paint and input code of platform_win.
// Everything here belongs to the UI thread except what the queue mutex guards.
#pragma once

#include "platform/base/Types.h"
#include "platform/gdi/Surface.h"
#include "platform/win/WinUser.h"
#include "platform/win/Windowing.h"
#include "platform/win/backend/DisplayBackend.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform::win {

struct WindowClass {
    std::wstring name;
    ATOM atom { 0 };
    UINT style { 0 };
    WNDPROC proc { nullptr };
    int wnd_extra { 0 };
    HINSTANCE instance { nullptr };
    HICON icon { nullptr };
    HCURSOR cursor { nullptr };
    HBRUSH background { nullptr };
};

struct Window {
    HWND handle { nullptr };
    std::shared_ptr<WindowClass> window_class;
    WNDPROC proc { nullptr };
    DWORD style { 0 };
    DWORD ex_style { 0 };
    HWND parent { nullptr }; // child windows
    HWND owner { nullptr }; // top-level windows
    std::vector<HWND> children; // z-order, topmost first
    RECT rect {}; // window rectangle in the parent's client coordinates (screen for top-level)
    RECT margins {}; // non-client margins applied at the last move
    std::wstring text;
    LONG_PTR id { 0 };
    LONG_PTR user_data { 0 };
    HINSTANCE instance { nullptr };
    std::map<int, LONG_PTR> extra;
    bool destroying { false };
    bool dead { false };
    // Painting: the update region's bounding box in client coordinates.
    bool has_update { false };
    bool erase { false };
    RECT update {};
    int begin_paint_count { 0 };
    // Layered attributes.
    COLORREF color_key { 0 };
    BYTE alpha { 255 };
    DWORD layered_flags { 0 };
    // Layered windows: the box of the pixels that show when blended (not the key colour), in
    // surface coordinates; known until the surface or the attributes change.
    RECT ink {};
    bool ink_known { false };
    // Top-level windows: pixels of the whole window rectangle, and the backend's surface.
    std::shared_ptr<Surface> surface;
    SurfaceId backend_surface { 0 };
    bool backend_shown { false };
    bool map_pending { false }; // shown, but kept off the display until painted
    bool hidden_with_owner { false }; // an owned pop-up hidden while its owner is minimized
    HMENU system_menu { nullptr };
    HICON icons[2] { nullptr, nullptr };
    bool frame_active { false }; // the frame shows the active look (WM_NCACTIVATE)

    bool is_child() const { return (style & WS_CHILD) != 0; }
    bool visible() const { return (style & WS_VISIBLE) != 0; }
    bool iconic() const { return (style & WS_MINIMIZE) != 0; }
    bool disabled() const { return (style & WS_DISABLED) != 0; }
    bool is_layered() const { return (ex_style & WS_EX_LAYERED) != 0; }
    int width() const { return rect.right - rect.left; }
    int height() const { return rect.bottom - rect.top; }
    int client_width() const;
    int client_height() const;
};

struct Timer {
    HWND hwnd { nullptr };
    UINT_PTR id { 0 };
    UINT period_ms { 0 };
    TIMERPROC proc { nullptr };
    std::uint64_t deadline { 0 };
    std::uint64_t order { 0 }; // creation order breaks ties between equal deadlines
};

struct Menu {
    HWND owner { nullptr };
    std::vector<MenuItem> items;
};

// A mouse or key message routed from an input event, waiting to be retrieved.
struct InputMessage {
    MSG msg {};
    bool set_cursor { false }; // send WM_SETCURSOR before it is returned
    UINT hit_test { HTCLIENT };
};

// A caption drag or a press on a caption box. The input routing runs it until the left button is
// released: a drag moves the window with the pointer, a box press shows the box pushed while the
// pointer is over it.
struct FrameTrack {
    enum class Kind {
        None,
        Move,
        Box,
    };
    Kind kind { Kind::None };
    HWND hwnd { nullptr };
    UINT box { HTNOWHERE }; // HTCLOSE or HTMINBUTTON
    bool pushed { false }; // the pointer is over the pressed box
    bool released { false }; // released over the box: WM_NCLBUTTONUP is on its way
    POINT grab {}; // the pointer's offset from the window's top-left corner
    RECT start {}; // the window rectangle when the drag began (Escape puts it back)
    // A move begun from the keyboard (Move in the system menu): arrow keys move the window, the
    // pointer moves it as far as it moves, Enter or a click ends it. Keys held when it began are
    // not taken as answers until released.
    bool keyboard { false };
    std::set<UINT> held;
};

struct State {
    // UI thread.
    std::unordered_map<std::uintptr_t, std::unique_ptr<Window>> windows;
    std::vector<std::unique_ptr<Window>> graveyard; // destroyed windows, freed when no proc runs
    std::vector<HWND> top_levels; // z-order, topmost first
    std::vector<std::shared_ptr<WindowClass>> classes;
    std::uintptr_t next_handle { 0x10000 };
    ATOM next_atom { 0xC000 };
    HWND focus { nullptr };
    HWND active { nullptr };
    HWND capture { nullptr };
    std::vector<Timer> timers;
    std::uint64_t next_timer_order { 0 };
    std::map<std::uintptr_t, Menu> menus;
    std::uintptr_t next_menu { 0x20000 };
    int proc_depth { 0 };
    int loop_depth { 0 };
    MSG last_message {};
    std::deque<InputEvent> raw_input;
    std::deque<InputMessage> input_messages;
    POINT cursor_pos {};
    HCURSOR cursor { nullptr };
    CursorKind cursor_kind { CursorKind::Arrow };
    HWND mouse_leave_window { nullptr };
    HWND last_mouse_window { nullptr };
    bool buttons[3] { false, false, false };
    std::set<UINT> keys_down;
    bool alt_down { false };
    bool control_down { false };
    bool shift_down { false };
    // Double clicks.
    struct Press {
        HWND hwnd { nullptr };
        UINT message { 0 };
        POINT point {};
        std::uint64_t time { 0 };
        bool valid { false };
    } last_press;
    UINT double_click_ms { 500 };
    FrameTrack frame_track;
    std::function<void()> idle_wait_handler;
    std::deque<int> message_box_answers;
    std::vector<MessageBoxCall> message_boxes;

    // Guarded by queue_mutex (any thread).
    std::mutex queue_mutex;
    std::deque<MSG> posted;
    std::unordered_set<std::uintptr_t> live;
    std::vector<DroppedMessage> dropped;
    bool quit_posted { false };
    int quit_code { 0 };

    std::unique_ptr<DisplayBackend> backend;
};

State& state();
Window* find(HWND hwnd); // live windows only (including ones being destroyed)
inline std::uintptr_t key(HWND hwnd)
{
    return reinterpret_cast<std::uintptr_t>(hwnd);
}

// Calls the window's procedure, counting the depth so destroyed windows are freed safely.
LRESULT call_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Geometry.
RECT margins_for(DWORD style, DWORD ex_style, bool child);
POINT client_origin_on_screen(const Window& window);
RECT window_rect_on_screen(const Window& window);
HWND root_of(HWND hwnd);
bool visible_with_ancestors(const Window& window);
bool enabled_with_ancestors(const Window& window);
// Top-level windows and children at a screen point (input hit test); null when none.
HWND hit_test(POINT screen, bool for_input);
void raise_top_level(HWND hwnd);
// Gives the active window's surface the display's keyboard focus.
void focus_active_surface();
// Puts a shown top-level window on the display once nothing in it waits for paint.
void map_when_painted(HWND painted);
// The display iconified the window's surface.
void on_surface_iconified(HWND hwnd);

// Painting.
void invalidate(Window& window, const RECT* client_rect, bool erase, bool children);
void on_top_level_resized(Window& window);
void present(Window& top, const RECT* surface_rect);
void present_layered_change(Window& window);
// Presents a moved top-level window again when layered popups are blended into its pixels.
void present_moved(Window& top);
void ensure_backend_surface(Window& top);
void release_window_surface(Window& window);
std::uint32_t surface_pixel_at(const Window& top, POINT screen);

// Frame (Frame.cpp): the non-client area of windows with a caption, in window coordinates.
bool has_caption(const Window& window);
RECT caption_rect(const Window& window);
// The window's icon at the caption's left (HTSYSMENU); empty without a caption or WS_SYSMENU.
RECT caption_icon_rect(const Window& window);
// HTCLOSE or HTMINBUTTON; empty when the window shows no such box.
RECT caption_box_rect(const Window& window, UINT box);
// The default WM_NCHITTEST answer for a screen point.
UINT frame_hit_code(const Window& window, POINT screen);
// Paints a top-level window's non-client area into its surface; repaint_frame also presents it.
void paint_frame(Window& top);
void repaint_frame(HWND hwnd);
// Caption drags and box presses, begun by DefWindowProcW and run by the input routing. A move
// from the keyboard runs without a button held.
bool begin_frame_move(HWND hwnd, bool from_keyboard = false);
// A key while a move from the keyboard runs: arrows move the window, Enter ends the move, Escape
// puts the window back.
void move_with_key(UINT virtual_key, bool down);
bool begin_box_press(HWND hwnd, UINT box);
void move_with_pointer(POINT screen);
void set_box_pushed(bool pushed);
// Ends a drag (WM_EXITSIZEMOVE) or a box press; `restore` puts a dragged window back.
void end_frame_track(bool restore = false);

// The window system's own window classes (the message box, pop-up menus): the arrow cursor, no
// background brush; registered at first use.
void register_own_class(LPCWSTR name, WNDPROC proc);

// Menus (System.cpp, PopupMenu.cpp).
Menu* find_menu(HMENU menu);
// Greys or enables an entry of the window's system menu; a greyed SC_CLOSE greys the close box.
void enable_system_command(HWND hwnd, UINT id, bool enable);
// False when the window's system menu holds the entry greyed.
bool system_command_enabled(const Window& window, UINT id);
// Runs a pop-up menu for `owner` with its top-left corner at a screen point until the user chooses
// an item (its id is returned) or dismisses the menu (0). Opened from the keyboard, the first
// item is highlighted. One menu at a time: 0 while another runs.
UINT_PTR track_menu(HMENU menu, HWND owner, POINT at, bool from_keyboard);
// The top-level window's system menu at a screen point; a chosen entry posts WM_SYSCOMMAND.
void open_system_menu(HWND hwnd, POINT at, bool from_keyboard);
// Where the system menu opens from the keyboard or the caption's icon: below the icon, or at the
// top-left corner of a window without a caption.
POINT system_menu_origin(HWND hwnd);

// Queue.
void drop_messages_for(HWND hwnd);
void kill_timers_for(HWND hwnd);
// A mouse event's point on the screen as the window system sees it when the event arrives, so a
// window moved while the event waits (a caption drag) does not shift it.
InputEvent placed_on_screen(const InputEvent& event);
void route_input(const InputEvent& event);
// For a menu or a move from the keyboard, which notes the keys held when it began (the Alt of
// Alt+Space, the Enter that chose Move): true when the key event is one of theirs, no answer to
// it. A release forgets the key, so that its next press is a fresh one.
bool is_held_key_event(std::set<UINT>& held, UINT virtual_key, bool down);
void reset_input_state();
void forget_window_in_input(HWND hwnd);

} // namespace platform::win
