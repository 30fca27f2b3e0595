// The display backend in use, system metrics, cursors, the system menu's entries, the message-box
// log and the reset tests use between cases.
#include "platform/win/WinUser.h"
#include "platform/win/backend/HeadlessBackend.h"
#include "platform/win/internal/State.h"

#include <algorithm>

using namespace platform::win;

namespace {

// The address of each field is the HCURSOR that LoadCursorW hands out. Each handle is therefore
// stable and unique, and SetCursor can compare them.
struct CursorHandle {
    HCURSOR__ arrow {};
    HCURSOR__ hand {};
    HCURSOR__ ibeam {};
    HCURSOR__ wait {};
    HCURSOR__ cross {};
    HCURSOR__ size_all {};
    HCURSOR__ no {};
};

CursorHandle& cursors()
{
    static CursorHandle s_cursors;
    return s_cursors;
}

} // namespace

namespace platform::win {

void register_own_class(LPCWSTR name, WNDPROC proc)
{
    // Registers the class only once; a second call with the same name keeps the first procedure.
    WNDCLASSW existing {};
    if (GetClassInfoW(nullptr, name, &existing))
        return;
    WNDCLASSW wc {};
    wc.lpfnWndProc = proc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

Menu* find_menu(HMENU menu)
{
    auto& menus = state().menus;
    // Menus are keyed by the numeric value of their handle; an unknown or null handle gives null.
    auto it = menus.find(reinterpret_cast<std::uintptr_t>(menu));
    return it == menus.end() ? nullptr : &it->second;
}

void enable_system_command(HWND hwnd, UINT id, bool enable)
{
    // GetSystemMenu with FALSE builds the default menu if the window has none yet, so a command
    // can be disabled before the menu was ever asked for.
    Menu* menu = find_menu(GetSystemMenu(hwnd, FALSE));
    if (!menu)
        return;
    for (auto& item : menu->items) {
        // Changes every non-separator entry with this id. Enabling clears both MF_GRAYED and
        // MF_DISABLED; disabling sets only MF_GRAYED, and system_command_enabled treats either bit
        // as disabled.
        if (item.id == id && (item.flags & MF_SEPARATOR) == 0)
            item.flags = enable ? item.flags & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)
                                : item.flags | MF_GRAYED;
    }
    repaint_frame(hwnd);
}

bool system_command_enabled(const Window& window, UINT id)
{
    // Unlike enable_system_command, this never creates the menu. A window without a system menu,
    // or an id that is not in it, counts as enabled.
    Menu const* menu = window.system_menu ? find_menu(window.system_menu) : nullptr;
    if (!menu)
        return true;
    for (auto const& item : menu->items) {
        if (item.id == id && (item.flags & MF_SEPARATOR) == 0)
            return (item.flags & (MF_GRAYED | MF_DISABLED)) == 0;
    }
    return true;
}

} // namespace platform::win

namespace platform {

void set_display_backend(std::unique_ptr<DisplayBackend> backend)
{
    auto& s = state();
    // Surfaces are destroyed while the old backend is still installed, because that backend
    // created them.
    for (auto& [handle, w] : s.windows) {
        if (w->backend_surface && s.backend)
            s.backend->destroy_surface(w->backend_surface);
        w->backend_surface = 0;
        w->backend_shown = false;
    }
    std::unique_ptr<DisplayBackend> old;
    {
        std::lock_guard lock(s.queue_mutex);
        // Swapped under queue_mutex; the old backend is kept in `old` until the function returns,
        // after the new surfaces exist.
        old = std::move(s.backend);
        s.backend = std::move(backend);
    }
    for (auto& [handle, w] : s.windows) {
        // Only visible, non-iconic top-level windows get a new surface. The window is presented
        // before it is shown, so it reaches the display already painted.
        if (!w->is_child() && w->visible() && !w->iconic()) {
            ensure_backend_surface(*w);
            if (w->backend_surface && s.backend) {
                w->backend_shown = true;
                present(*w, nullptr);
                s.backend->show_surface(w->backend_surface, true);
            }
        }
    }
}

DisplayBackend& display_backend()
{
    auto& s = state();
    // Installs a HeadlessBackend on first use when none was set.
    if (!s.backend)
        set_display_backend(std::make_unique<HeadlessBackend>());
    return *s.backend;
}

std::vector<MessageBoxCall> message_box_log()
{
    return state().message_boxes;
}

void clear_message_box_log()
{
    state().message_boxes.clear();
}

// Queued answers are consumed by MessageBoxW instead of showing a box.
void script_message_box_answer(int answer)
{
    state().message_box_answers.push_back(answer);
}

std::vector<MenuItem> system_menu_items(HWND hwnd)
{
    Window* w = find(hwnd);
    if (!w || !w->system_menu)
        return {};
    Menu* menu = find_menu(w->system_menu);
    return menu ? menu->items : std::vector<MenuItem> {};
}

bool choose_system_menu_item(HWND hwnd, UINT_PTR id)
{
    if (!find(hwnd))
        return false;
    // Sent synchronously whether or not the id is in the menu or enabled; the result is false only
    // when the window is unknown.
    SendMessageW(hwnd, WM_SYSCOMMAND, id, 0);
    return true;
}

CursorKind current_cursor()
{
    return state().cursor_kind;
}

void set_double_click_time(UINT ms)
{
    state().double_click_ms = ms;
}

void reset_windowing()
{
    auto& s = state();
    // Destroys the last top-level window until none remain. If DestroyWindow leaves the handle at
    // the back, it is popped here so the loop still ends.
    while (!s.top_levels.empty()) {
        HWND top = s.top_levels.back();
        DestroyWindow(top);
        if (!s.top_levels.empty() && s.top_levels.back() == top)
            s.top_levels.pop_back();
    }
    {
        std::lock_guard lock(s.queue_mutex);
        s.posted.clear();
        s.dropped.clear();
        s.quit_posted = false;
        s.quit_code = 0;
    }
    s.timers.clear();
    s.focus = nullptr;
    s.active = nullptr;
    if (s.capture) {
        s.capture = nullptr;
        if (s.backend)
            s.backend->capture_mouse(false);
    }
    s.menus.clear();
    reset_input_state();
    s.double_click_ms = 500;
    s.idle_wait_handler = nullptr;
    s.message_box_answers.clear();
    s.message_boxes.clear();
    // The graveyard is kept while proc_depth is non-zero.
    if (s.proc_depth == 0)
        s.graveyard.clear();
}

} // namespace platform

int GetSystemMetrics(int index)
{
    auto& backend = platform::display_backend();
    SIZE const screen = backend.screen_size();
    RECT const area = backend.work_area();
    switch (index) {
    case SM_CXSCREEN:
        return screen.cx;
    case SM_CYSCREEN:
        return screen.cy;
    case SM_CXFULLSCREEN:
        return area.right - area.left;
    case SM_CYFULLSCREEN:
        // Subtracts the caption height (23, as SM_CYCAPTION returns); a work area with top 0 and
        // bottom 768 gives 745.
        return area.bottom - area.top - 23;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYCAPTION:
        return 23;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 8;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 17;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_CXMIN:
        return 136;
    case SM_CYMIN:
        return 39;
    case SM_CMONITORS:
        return 1;
    default:
        return 0;
    }
}

BOOL SystemParametersInfoW(UINT action, UINT, LPVOID out, UINT)
{
    if (action != SPI_GETWORKAREA || !out)
        return FALSE;
    *static_cast<RECT*>(out) = platform::display_backend().work_area();
    return TRUE;
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name)
{
    auto& c = cursors();
    // The cases are the IDC_ values from WinUser.h. IDC_ARROW and any unknown name, including a
    // real string name, give the arrow.
    switch (reinterpret_cast<std::uintptr_t>(name)) {
    case 32649:
        return &c.hand;
    case 32513:
        return &c.ibeam;
    case 32514:
        return &c.wait;
    case 32515:
        return &c.cross;
    case 32646:
        return &c.size_all;
    case 32648:
        return &c.no;
    default:
        return &c.arrow;
    }
}

HCURSOR SetCursor(HCURSOR cursor)
{
    auto& s = state();
    HCURSOR const old = s.cursor;
    s.cursor = cursor;
    // Only the hand cursor maps to CursorKind::Hand; every other handle, such as ibeam or wait,
    // reports Arrow.
    auto kind
        = cursor == &cursors().hand ? platform::CursorKind::Hand : platform::CursorKind::Arrow;
    // The backend is also told when the handle changes within the same kind, for example from
    // ibeam to wait.
    if (kind != s.cursor_kind || old != cursor) {
        s.cursor_kind = kind;
        platform::display_backend().set_cursor(kind);
    }
    return old;
}

HCURSOR GetCursor()
{
    return state().cursor;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert)
{
    auto& s = state();
    Window* w = find(hwnd);
    if (!w)
        return nullptr;
    // Reverting discards the menu and any appended entries; the next non-revert call builds a
    // fresh default menu under a new handle.
    if (revert) {
        if (w->system_menu)
            s.menus.erase(reinterpret_cast<std::uintptr_t>(w->system_menu));
        w->system_menu = nullptr;
        return nullptr;
    }
    if (!w->system_menu) {
        // Handles come from next_menu in steps of 0x10 and are not handed out again here.
        w->system_menu = reinterpret_cast<HMENU>(s.next_menu);
        s.next_menu += 0x10;
        Menu menu { hwnd, {} };
        menu.items.push_back({ MF_STRING, SC_RESTORE, L"\u8FD8\u539F(&R)" });
        menu.items.push_back({ MF_STRING, SC_MOVE, L"\u79FB\u52A8(&M)" });
        menu.items.push_back({ MF_STRING, SC_MINIMIZE, L"\u6700\u5C0F\u5316(&N)" });
        // The separator has id 0, so the id lookups above skip it.
        menu.items.push_back({ MF_SEPARATOR, 0, L"" });
        menu.items.push_back({ MF_STRING, SC_CLOSE, L"\u5173\u95ED(&C)\tAlt+F4" });
        s.menus[reinterpret_cast<std::uintptr_t>(w->system_menu)] = std::move(menu);
    }
    return w->system_menu;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text)
{
    Menu* m = find_menu(menu);
    if (!m)
        return FALSE;
    bool const separator = (flags & MF_SEPARATOR) != 0;
    // Separators always store id 0 and empty text; a null text is stored as empty.
    m->items.push_back({ flags, separator ? 0 : id, (!separator && text) ? text : L"" });
    return TRUE;
}
