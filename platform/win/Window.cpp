// Window classes and the window tree: creation, destruction, styles, geometry, visibility,
// z-order, focus, activation and enabling.
#include "platform/base/WinError.h"
#include "platform/win/WinUser.h"
#include "platform/win/internal/State.h"

#include <algorithm>
#include <cwchar>

namespace platform::win {
namespace {

    // Handle value that stands for the desktop. It has no entry in the window map, so find()
    // returns null for it; IsWindow, GetAncestor, GetTopWindow, GetWindowRect and GetClientRect
    // test for it by value instead.
    constexpr std::uintptr_t k_desktop = 0xD000;
    // Error codes given to SetLastError: a name already registered, a class missing for unregister
    // or lookup, and an unknown class passed to CreateWindowExW.
    constexpr DWORD k_error_class_exists = 1410;
    constexpr DWORD k_error_class_missing = 1411;
    constexpr DWORD k_error_no_class = 1407;

    HWND desktop_handle()
    {
        return reinterpret_cast<HWND>(k_desktop);
    }

    // A name pointer whose bits above the low 16 are all zero is an integer atom, not a string.
    // For example, 0x0042 is read as an atom, while any pointer above 0xFFFF is read as text.
    bool is_int_atom(LPCWSTR name)
    {
        return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0;
    }

    // Linear search of the registered classes in registration order. An atom name matches on the
    // stored atom, and a string name matches on exact equality with the stored name. A null name
    // finds nothing, and a class stored with an empty name is reachable only through its atom.
    std::shared_ptr<WindowClass> find_class(LPCWSTR name)
    {
        if (!name)
            return nullptr;
        for (auto& window_class : state().classes) {
            if (is_int_atom(name)) {
                if (window_class->atom == static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name)))
                    return window_class;
            } else if (window_class->name == name) {
                return window_class;
            }
        }
        return nullptr;
    }

    // Half-open test: the right and bottom edges are outside. For r = {0,0,10,10}, the point (9,9)
    // is inside and (10,0) is not.
    bool point_in(const RECT& r, POINT p)
    {
        return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
    }

    // The client rectangle is in the window's own client coordinates, so its origin is 0,0 and its
    // size comes from client_width and client_height.
    RECT client_rect_of(const Window& w)
    {
        return { 0, 0, w.client_width(), w.client_height() };
    }

    // Walks parent links upward from hwnd. It is true when root is hwnd itself or one of its
    // ancestors, and false at a null parent or at a handle that has no window entry.
    bool in_subtree(HWND root, HWND hwnd)
    {
        for (HWND h = hwnd; h;) {
            if (h == root)
                return true;
            Window* w = find(h);
            if (!w)
                return false;
            h = w->parent;
        }
        return false;
    }

    void erase_handle(std::vector<HWND>& list, HWND hwnd)
    {
        list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
    }

    // IsWindow answers from this set under the same queue_mutex, so the set is changed only while
    // holding that lock.
    void set_live(HWND hwnd, bool live)
    {
        auto& s = state();
        std::lock_guard lock(s.queue_mutex);
        if (live)
            s.live.insert(key(hwnd));
        else
            s.live.erase(key(hwnd));
    }

    // The frame shows the active or the inactive look (DefWindowProcW repaints it).
    void send_nc_activate(HWND hwnd, bool active)
    {
        if (find(hwnd))
            call_proc(hwnd, WM_NCACTIVATE, active ? TRUE : FALSE, 0);
    }

    // The owner of a destroyed or hidden active window takes the activation when it can.
    void pass_activation_from(HWND hwnd)
    {
        // Only the active window hands activation on. The owner qualifies only when it is visible,
        // enabled and not being destroyed; otherwise nothing stays active. For example, an owner
        // destroying its owned pop-ups first is already marked destroying, so it is skipped here.
        // s.active is cleared before WM_NCACTIVATE, so the handler sees no active window.
        auto& s = state();
        if (s.active != hwnd)
            return;
        Window* w = find(hwnd);
        HWND owner = w ? w->owner : nullptr;
        Window* o = find(owner);
        if (o && o->visible() && !o->disabled() && !o->destroying) {
            SetActiveWindow(owner);
            return;
        }
        s.active = nullptr;
        send_nc_activate(hwnd, false);
    }

    void drop_focus_from(HWND hwnd)
    {
        // Focus on hwnd or on any descendant is cleared through SetFocus(nullptr), so the focused
        // window still gets WM_KILLFOCUS.
        auto& s = state();
        if (s.focus && in_subtree(hwnd, s.focus))
            SetFocus(nullptr);
    }

    void send_destroy(HWND hwnd)
    {
        Window* w = find(hwnd);
        if (!w)
            return;
        // destroying is set before WM_DESTROY, so a DestroyWindow call made from inside the
        // handler returns TRUE at once instead of starting again.
        w->destroying = true;
        call_proc(hwnd, WM_DESTROY, 0, 0);
        // The handler can remove the window, so it is looked up again. The child list is then
        // copied because handlers for the children can change it. WM_DESTROY reaches a parent
        // before its children.
        w = find(hwnd);
        if (!w)
            return;
        auto children = w->children;
        for (HWND child : children)
            send_destroy(child);
    }

    void remove_window(HWND hwnd)
    {
        auto& s = state();
        Window* w = find(hwnd);
        if (!w)
            return;
        // Children are removed first, so WM_NCDESTROY goes bottom-up, the reverse of the order
        // WM_DESTROY uses.
        auto children = w->children;
        for (HWND child : children)
            remove_window(child);
        call_proc(hwnd, WM_NCDESTROY, 0, 0);
        w = find(hwnd);
        if (!w)
            return;
        // After WM_NCDESTROY, each reference to the window in shared state is cleared: the live
        // set, queued messages, timers, input state, focus, activation, capture, the parent's
        // child list, the z-order, the owner links of other windows, the surface and the system
        // menu.
        set_live(hwnd, false);
        drop_messages_for(hwnd);
        kill_timers_for(hwnd);
        forget_window_in_input(hwnd);
        if (s.focus == hwnd)
            s.focus = nullptr;
        if (s.active == hwnd)
            s.active = nullptr;
        if (s.capture == hwnd) {
            s.capture = nullptr;
            if (s.backend)
                s.backend->capture_mouse(false);
        }
        if (Window* parent = find(w->parent))
            erase_handle(parent->children, hwnd);
        erase_handle(s.top_levels, hwnd);
        for (auto& [top_key, top] : s.windows) {
            if (top->owner == hwnd)
                top->owner = nullptr;
        }
        release_window_surface(*w);
        if (w->system_menu)
            s.menus.erase(reinterpret_cast<std::uintptr_t>(w->system_menu));
        // The Window object is marked dead and moved into the graveyard rather than freed here.
        // The iterator is valid because the lookup just above succeeded.
        w->dead = true;
        auto it = s.windows.find(key(hwnd));
        s.graveyard.push_back(std::move(it->second));
        s.windows.erase(it);
    }

    // Marks the area a window covered as needing paint in whatever is below it.
    void expose_area_of(Window& w)
    {
        // A hidden window covers nothing, so callers must run this before clearing WS_VISIBLE. A
        // child's rect is in its parent's client coordinates and is invalidated there with erase.
        // A non-layered top-level window needs no work here.
        if (!w.visible())
            return;
        if (w.is_child()) {
            Window* parent = find(w.parent);
            if (!parent)
                return;
            RECT r = w.rect;
            OffsetRect(&r, -0, -0);
            invalidate(*parent, &r, true, true);
            return;
        }
        if (w.is_layered())
            present_layered_change(w);
    }

    // The window or a visible window inside it has paint to do.
    bool waits_for_paint(const Window& w)
    {
        // Recursive. A hidden child does not count even if it has an update region.
        if (w.has_update)
            return true;
        for (HWND child : w.children) {
            Window* c = find(child);
            if (c && c->visible() && waits_for_paint(*c))
                return true;
        }
        return false;
    }

    // Pixels first, then the surface appears.
    void map_surface(Window& w)
    {
        auto& s = state();
        // The pending flag is cleared first so the window is mapped only once. If no surface can
        // be made or there is no backend, backend_shown stays false.
        w.map_pending = false;
        ensure_backend_surface(w);
        if (!w.backend_surface || !s.backend)
            return;
        w.backend_shown = true;
        present(w, nullptr);
        s.backend->show_surface(w.backend_surface, true);
        focus_active_surface();
    }

    // A window that still waits for its first paint reaches the display once it is painted.
    void show_backend(Window& w, bool visible)
    {
        // Children have no display surface of their own, and nothing changes when the surface is
        // already in the wanted state. In that case a pending map survives only while the request
        // is to show. For example, showing a window that still has an update region only sets
        // map_pending; map_when_painted maps it after the paint.
        if (w.is_child() || w.backend_shown == visible) {
            w.map_pending = visible && w.map_pending;
            return;
        }
        if (visible) {
            if (waits_for_paint(w))
                w.map_pending = true;
            else
                map_surface(w);
            return;
        }
        w.map_pending = false;
        auto& s = state();
        if (w.backend_surface && s.backend)
            s.backend->show_surface(w.backend_surface, false);
        w.backend_shown = false;
        focus_active_surface();
    }

    void hide(HWND hwnd, LPARAM status = 0)
    {
        Window* w = find(hwnd);
        if (!w || !w->visible())
            return;
        // WM_SHOWWINDOW goes out while the window is still visible. The window is looked up again
        // because the handler can destroy it.
        call_proc(hwnd, WM_SHOWWINDOW, FALSE, status);
        w = find(hwnd);
        if (!w)
            return;
        // The area is exposed before WS_VISIBLE is cleared, because expose_area_of does nothing
        // for a hidden window.
        expose_area_of(*w);
        w->style &= ~static_cast<DWORD>(WS_VISIBLE);
        show_backend(*w, false);
        drop_focus_from(hwnd);
        if (!w->is_child())
            pass_activation_from(hwnd);
        auto& s = state();
        if (s.capture && in_subtree(hwnd, s.capture))
            ReleaseCapture();
    }

    void show(HWND hwnd, LPARAM status = 0)
    {
        Window* w = find(hwnd);
        if (!w || w->visible())
            return;
        // Showing a window explicitly means show_owned_popups no longer treats it as hidden with
        // its owner.
        w->hidden_with_owner = false;
        call_proc(hwnd, WM_SHOWWINDOW, TRUE, status);
        w = find(hwnd);
        // Stops if the handler destroyed the window or already showed it. An iconic window becomes
        // visible but its surface is not mapped until restore.
        if (!w || w->visible())
            return;
        w->style |= WS_VISIBLE;
        invalidate(*w, nullptr, true, true);
        if (!w->iconic())
            show_backend(*w, true);
        if (w->is_layered())
            present_layered_change(*w);
    }

    void send_size(HWND hwnd, WPARAM type)
    {
        Window* w = find(hwnd);
        if (!w)
            return;
        // A minimized window reports 0x0. Otherwise the client size goes in: width in the low
        // word, height in the high word. For example, a captioned 640x480 frame reports 624 and
        // 441.
        int cx = type == SIZE_MINIMIZED ? 0 : w->client_width();
        int cy = type == SIZE_MINIMIZED ? 0 : w->client_height();
        call_proc(hwnd, WM_SIZE, type, MAKELPARAM(static_cast<WORD>(cx), static_cast<WORD>(cy)));
    }

    void send_move(HWND hwnd)
    {
        Window* w = find(hwnd);
        if (!w)
            return;
        // Reports the client-area origin, not the frame origin. Each coordinate is cut to a signed
        // 16-bit value, so negative positions survive the packing. For example, rect.left -20 with
        // a left margin of 8 gives x = -12.
        POINT origin { w->rect.left + w->margins.left, w->rect.top + w->margins.top };
        call_proc(hwnd, WM_MOVE, 0,
            MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(origin.x)),
                static_cast<WORD>(static_cast<SHORT>(origin.y))));
    }

    // The pop-ups a window owns go while it is minimized and come back with it.
    void hide_owned_popups(HWND owner)
    {
        // Works on a copy because hide can reorder or remove top-level windows. A pop-up is marked
        // hidden_with_owner only when hide really hid it, and SW_PARENTCLOSING reaches
        // WM_SHOWWINDOW as the status.
        auto const tops = state().top_levels;
        for (HWND top : tops) {
            Window* t = find(top);
            if (!t || t->owner != owner || !t->visible() || t->destroying)
                continue;
            hide(top, SW_PARENTCLOSING);
            if ((t = find(top)) != nullptr && !t->visible())
                t->hidden_with_owner = true;
        }
    }

    void show_owned_popups(HWND owner)
    {
        auto const tops = state().top_levels;
        // Walks from the bottom of the z-order up and brings back only the pop-ups that
        // hide_owned_popups marked, not ones the program hid itself.
        for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
            Window* t = find(*it);
            if (t && t->owner == owner && t->hidden_with_owner)
                show(*it, SW_PARENTOPENING);
        }
    }

    // The window is iconic: its focus and activation go, it learns its new size, and its
    // pop-ups hide.
    void become_iconic(HWND hwnd)
    {
        Window* w = find(hwnd);
        if (!w || w->iconic())
            return;
        // Unlike pass_activation_from, no other window is activated. The window gets WM_ACTIVATE
        // with WA_INACTIVE and a high word of 1, marking it as minimized.
        w->style |= WS_MINIMIZE;
        if (w->is_layered())
            present_layered_change(*w);
        drop_focus_from(hwnd);
        auto& s = state();
        if (s.active == hwnd) {
            s.active = nullptr;
            send_nc_activate(hwnd, false);
            call_proc(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
        }
        send_size(hwnd, SIZE_MINIMIZED);
        hide_owned_popups(hwnd);
    }

    // The display is asked to iconify a shown surface, and the window is iconic only once the
    // display has done it: a display that ignores the request (no window manager) leaves it
    // normal and usable. A window with no surface on the display is iconic at once.
    void minimize(HWND hwnd)
    {
        Window* w = find(hwnd);
        if (!w || w->iconic())
            return;
        // A hidden window is shown first, so minimizing always leaves it visible.
        if (!w->visible())
            show(hwnd);
        w = find(hwnd);
        if (!w)
            return;
        auto& s = state();
        // A false result from the backend leaves the window normal; on_surface_iconified makes it
        // iconic later if the display iconifies the surface.
        if (!w->is_child() && w->backend_shown && s.backend
            && !s.backend->minimize_surface(w->backend_surface))
            return;
        become_iconic(hwnd);
    }

    void restore(HWND hwnd)
    {
        Window* w = find(hwnd);
        if (!w || !w->iconic())
            return;
        w->style &= ~static_cast<DWORD>(WS_MINIMIZE);
        w->backend_shown = false; // showing again brings an iconified surface back
        // Only a visible window gets its surface back. Then it is repainted, told its restored
        // size, and its pop-ups hidden by minimizing return.
        if (w->visible())
            show_backend(*w, true);
        invalidate(*w, nullptr, true, true);
        send_size(hwnd, SIZE_RESTORED);
        show_owned_popups(hwnd);
    }

    void place_in_z_order(Window& w, HWND insert_after)
    {
        auto& s = state();
        // A parent's child list is its z-order, with the topmost child at the front. HWND_TOP,
        // HWND_TOPMOST and HWND_NOTOPMOST all move the child to the front, because topmost is not
        // tracked. A handle not found among the siblings also puts it at the front; a found one
        // puts it just below that sibling.
        if (w.is_child()) {
            Window* parent = find(w.parent);
            if (!parent)
                return;
            erase_handle(parent->children, w.handle);
            auto& list = parent->children;
            if (insert_after == HWND_BOTTOM) {
                list.push_back(w.handle);
            } else if (insert_after == HWND_TOP || insert_after == HWND_TOPMOST
                || insert_after == HWND_NOTOPMOST) {
                list.insert(list.begin(), w.handle);
            } else {
                auto it = std::find(list.begin(), list.end(), insert_after);
                list.insert(it == list.end() ? list.begin() : it + 1, w.handle);
            }
            invalidate(w, nullptr, true, true);
            return;
        }
        // HWND_BOTTOM moves a top-level window only in the list; its surface is not restacked on
        // the display. Any other value raises it together with the windows it owns.
        if (insert_after == HWND_BOTTOM) {
            erase_handle(s.top_levels, w.handle);
            s.top_levels.push_back(w.handle);
            return;
        }
        raise_top_level(w.handle);
    }

} // namespace

// The display's keyboard focus follows the active window: without a window manager nothing else
// moves it, and it is left nowhere when the window that had it goes.
void focus_active_surface()
{
    auto& s = state();
    Window* active = find(s.active);
    if (active && active->backend_shown && !active->iconic() && s.backend)
        s.backend->focus_surface(active->backend_surface);
}

int Window::client_width() const
{
    // The frame margins are taken off the outer size, and the result is clamped at zero. For
    // example, a 640-wide captioned window has 640 - 8 - 8 = 624, and a 10-wide one has 0.
    return std::max(0, width() - margins.left - margins.right);
}

int Window::client_height() const
{
    return std::max(0, height() - margins.top - margins.bottom);
}

State& state()
{
    // One shared State, created on the first call and used by every function in this file.
    static State s_state;
    return s_state;
}

Window* find(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    auto& s = state();
    // Removed windows are erased from the map, so stale handles and null give null.
    auto it = s.windows.find(key(hwnd));
    return it == s.windows.end() ? nullptr : it->second.get();
}

LRESULT call_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = find(hwnd);
    if (!w || !w->proc)
        return 0;
    auto& s = state();
    // The procedure is read before the call. proc_depth counts window procedures currently running
    // on the stack. A missing window or procedure yields 0, which CreateWindowExW treats as a
    // failed WM_NCCREATE.
    WNDPROC proc = w->proc;
    ++s.proc_depth;
    LRESULT result = proc(hwnd, message, wParam, lParam);
    --s.proc_depth;
    return result;
}

RECT margins_for(DWORD style, DWORD ex_style, bool child)
{
    // WS_CAPTION is two style bits, and both must be set. For a top-level window, a modal dialog
    // frame gets the same margins as a caption. Margins are RECT fields in left, top, right,
    // bottom order.
    bool const caption = (style & WS_CAPTION) == WS_CAPTION;
    bool const modal_frame
        = !child && ((style & DS_MODALFRAME) != 0 || (ex_style & WS_EX_DLGMODALFRAME) != 0);
    if (caption || modal_frame)
        return { 8, 31, 8, 8 };
    if ((style & WS_BORDER) != 0 || (style & WS_DLGFRAME) != 0)
        return { 1, 1, 1, 1 };
    return { 0, 0, 0, 0 };
}

POINT client_origin_on_screen(const Window& window)
{
    // A child's rect is relative to its parent's client area, so the parents' client origins are
    // added recursively. For example, a top-level window at (100,100) with caption margins has its
    // client origin at (108,131); a borderless child at (10,5) then has (118,136).
    POINT origin { window.rect.left + window.margins.left, window.rect.top + window.margins.top };
    if (!window.is_child())
        return origin;
    Window* parent = find(window.parent);
    if (!parent)
        return origin;
    POINT base = client_origin_on_screen(*parent);
    return { origin.x + base.x, origin.y + base.y };
}

RECT window_rect_on_screen(const Window& window)
{
    RECT r = window.rect;
    if (!window.is_child())
        return r;
    Window* parent = find(window.parent);
    if (!parent)
        return r;
    POINT base = client_origin_on_screen(*parent);
    OffsetRect(&r, base.x, base.y);
    return r;
}

HWND root_of(HWND hwnd)
{
    Window* w = find(hwnd);
    // Climbs child links to the first non-child window. If a parent is missing, the last child
    // reached is returned.
    while (w && w->is_child()) {
        Window* parent = find(w->parent);
        if (!parent)
            break;
        w = parent;
    }
    return w ? w->handle : nullptr;
}

bool visible_with_ancestors(const Window& window)
{
    for (const Window* w = &window; w; w = w->is_child() ? find(w->parent) : nullptr) {
        if (!w->visible())
            return false;
        // Only the top-level end of the chain is checked for iconic; a minimized top-level window
        // hides everything inside it.
        if (!w->is_child() && w->iconic())
            return false;
    }
    return true;
}

bool enabled_with_ancestors(const Window& window)
{
    for (const Window* w = &window; w; w = w->is_child() ? find(w->parent) : nullptr) {
        if (w->disabled())
            return false;
    }
    return true;
}

HWND hit_test(POINT screen, bool /*for_input*/)
{
    auto& s = state();
    for (HWND top : s.top_levels) {
        Window* w = find(top);
        // top_levels runs topmost first, so the first top-level window under the point wins, even
        // when none of its children contain the point.
        if (!w || !w->visible() || w->iconic() || w->destroying)
            continue;
        if (!point_in(w->rect, screen))
            continue;
        if (w->is_layered()) {
            // Layered windows let the point through when click-through is set, when alpha is fully
            // transparent, or when the surface pixel equals the colour key.
            if ((w->ex_style & WS_EX_TRANSPARENT) != 0)
                continue;
            if ((w->layered_flags & LWA_ALPHA) != 0 && w->alpha == 0)
                continue;
            if ((w->layered_flags & LWA_COLORKEY) != 0) {
                std::uint32_t pixel = surface_pixel_at(*w, screen);
                // A COLORREF keeps red in its low byte. The key is rebuilt as red, green, blue
                // from high to low, to compare with the pixel's low 24 bits.
                std::uint32_t key_rgb = (GetRValue(w->color_key) << 16)
                    | (GetGValue(w->color_key) << 8) | GetBValue(w->color_key);
                if ((pixel & 0xFFFFFF) == key_rgb)
                    continue;
            }
        }
        Window* current = w;
        // Descends one level at a time into the first visible child in z-order whose screen rect
        // contains the point, and stops when no child does. Disabled windows are not skipped here.
        for (bool descended = true; descended;) {
            descended = false;
            for (HWND child : current->children) {
                Window* c = find(child);
                if (!c || !c->visible() || c->destroying)
                    continue;
                if (!point_in(window_rect_on_screen(*c), screen))
                    continue;
                current = c;
                descended = true;
                break;
            }
        }
        return current->handle;
    }
    return nullptr;
}

void map_when_painted(HWND painted)
{
    Window* top = find(root_of(painted));
    // Called after painting. The root window is mapped once nothing visible inside it still waits
    // for paint and a map is pending.
    if (top && top->map_pending && top->visible() && !top->iconic() && !waits_for_paint(*top))
        map_surface(*top);
}

void on_surface_iconified(HWND hwnd)
{
    Window* w = find(hwnd);
    // The display iconified the surface; hidden windows and children are ignored.
    if (w && !w->is_child() && w->visible())
        become_iconic(hwnd);
}

void raise_top_level(HWND hwnd)
{
    auto& s = state();
    Window* w = find(hwnd);
    if (!w || w->is_child())
        return;
    // The window goes to the top, then every window it owns (recursively) above it, keeping the
    // owned windows' own order.
    std::vector<HWND> group { hwnd };
    // The group grows while it is walked, so windows owned by owned windows are gathered too.
    // Indexing keeps this valid as push_back reallocates.
    for (std::size_t i = 0; i < group.size(); ++i) {
        for (HWND top : s.top_levels) {
            Window* t = find(top);
            if (t && t->owner == group[i])
                group.push_back(top);
        }
    }
    std::vector<HWND> ordered; // topmost first
    // Owned windows keep their current relative order, and hwnd goes last, so after the insert all
    // of them sit above hwnd. For example, top_levels [X, P, Q] with P owned by Q and hwnd Q
    // becomes [P, Q, X].
    for (HWND top : s.top_levels) {
        if (std::find(group.begin(), group.end(), top) != group.end() && top != hwnd)
            ordered.push_back(top);
    }
    ordered.push_back(hwnd);
    for (HWND h : ordered)
        erase_handle(s.top_levels, h);
    s.top_levels.insert(s.top_levels.begin(), ordered.begin(), ordered.end());
    if (!s.backend)
        return;
    // Surfaces are raised bottom-up, so the last one raised, the first in the list, ends on top on
    // the display too.
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
        Window* t = find(*it);
        if (t && t->backend_surface)
            s.backend->raise_surface(t->backend_surface);
    }
}

} // namespace platform::win

using namespace platform::win;

// ---- Classes ------------------------------------------------------------------------------------

ATOM RegisterClassW(const WNDCLASSW* wc)
{
    // A name and a procedure are required. A name already registered fails with the exists code
    // and leaves the list unchanged.
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (find_class(wc->lpszClassName)) {
        SetLastError(k_error_class_exists);
        return 0;
    }
    auto& s = state();
    auto window_class = std::make_shared<WindowClass>();
    // An integer-atom name is stored as an empty string, and the class gets the next atom from the
    // counter. cbClsExtra and lpszMenuName are not kept.
    window_class->name = is_int_atom(wc->lpszClassName) ? L"" : wc->lpszClassName;
    window_class->atom = s.next_atom++;
    window_class->style = wc->style;
    window_class->proc = wc->lpfnWndProc;
    window_class->wnd_extra = wc->cbWndExtra;
    window_class->instance = wc->hInstance;
    window_class->icon = wc->hIcon;
    window_class->cursor = wc->hCursor;
    window_class->background = wc->hbrBackground;
    s.classes.push_back(window_class);
    return window_class->atom;
}

ATOM RegisterClassExW(const WNDCLASSEXW* wc)
{
    if (!wc)
        return 0;
    // Copies the fields WNDCLASSW shares; cbSize and hIconSm are dropped. A null pointer returns 0
    // without setting an error code.
    WNDCLASSW plain { wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance,
        wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName };
    return RegisterClassW(&plain);
}

BOOL UnregisterClassW(LPCWSTR class_name, HINSTANCE)
{
    auto window_class = find_class(class_name);
    if (!window_class) {
        SetLastError(k_error_class_missing);
        return FALSE;
    }
    // Windows already created hold their own shared_ptr to the class, so they keep it after it
    // leaves the list. The instance argument is ignored.
    auto& classes = state().classes;
    classes.erase(std::remove(classes.begin(), classes.end(), window_class), classes.end());
    return TRUE;
}

BOOL GetClassInfoW(HINSTANCE, LPCWSTR class_name, WNDCLASSW* out)
{
    auto window_class = find_class(class_name);
    if (!window_class || !out) {
        SetLastError(k_error_class_missing);
        return FALSE;
    }
    *out = WNDCLASSW { window_class->style, window_class->proc, 0, window_class->wnd_extra,
        window_class->instance, window_class->icon, window_class->cursor, window_class->background,
        nullptr, window_class->name.c_str() };
    return TRUE;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int max_count)
{
    Window* w = find(hwnd);
    if (!w || !buffer || max_count <= 0)
        return 0;
    auto const& name = w->window_class->name;
    // Copies at most max_count - 1 characters and always terminates. For example, a 6-character
    // name with max_count 4 gives 3 characters plus the terminator, and the function returns 3.
    int count = std::min<int>(static_cast<int>(name.size()), max_count - 1);
    std::wmemcpy(buffer, name.data(), static_cast<std::size_t>(count));
    buffer[count] = L'\0';
    return count;
}

// ---- Creation and destruction -------------------------------------------------------------------

HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style, int x,
    int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    auto& s = state();
    auto window_class = find_class(class_name);
    if (!window_class) {
        SetLastError(k_error_no_class);
        return nullptr;
    }
    bool const child = (style & WS_CHILD) != 0;
    Window* parent_window = find(parent);
    // A child needs an existing parent, and any parent given must exist, even for a top-level
    // window, where it becomes the owner.
    if ((parent && !parent_window) || (child && !parent_window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // CW_USEDEFAULT in x sets both x and y, and in width sets both width and height; the y and
    // height arguments are then ignored. Negative sizes are clamped to 0.
    if (x == CW_USEDEFAULT) {
        x = child ? 0 : 100;
        y = child ? 0 : 100;
    }
    if (width == CW_USEDEFAULT) {
        width = child ? 0 : 640;
        height = child ? 0 : 480;
    }
    width = std::max(0, width);
    height = std::max(0, height);

    auto window = std::make_unique<Window>();
    HWND hwnd = reinterpret_cast<HWND>(s.next_handle);
    // Handles are handed out from a counter in steps of 0x10.
    s.next_handle += 0x10;
    window->handle = hwnd;
    window->window_class = window_class;
    window->proc = window_class->proc;
    // WS_VISIBLE and WS_MINIMIZE are removed, so the window starts hidden and normal. A visible
    // style is applied through ShowWindow only after WM_CREATE succeeds. The margins still come
    // from the style as given.
    window->style = style & ~static_cast<DWORD>(WS_VISIBLE | WS_MINIMIZE);
    window->ex_style = ex_style;
    window->text = window_name ? window_name : L"";
    window->instance = instance;
    window->rect = { x, y, x + width, y + height };
    window->margins = margins_for(style, ex_style, child);
    if (child) {
        window->parent = parent;
        window->id = reinterpret_cast<LONG_PTR>(menu);
        // New children and new top-level windows go to the top of their z-order. A top-level
        // window's owner is the root of the window passed as parent.
        parent_window->children.insert(parent_window->children.begin(), hwnd);
    } else {
        window->owner = parent ? root_of(parent) : nullptr;
        s.top_levels.insert(s.top_levels.begin(), hwnd);
    }
    // The window is stored and marked live before any message, so handlers for WM_NCCREATE and
    // WM_CREATE can already use its handle.
    s.windows.emplace(key(hwnd), std::move(window));
    set_live(hwnd, true);
    if (!child)
        on_top_level_resized(*find(hwnd));

    CREATESTRUCTW create { param, instance, menu, parent, height, width, y, x,
        static_cast<LONG>(style), window_name, class_name, ex_style };
    // A 0 from WM_NCCREATE removes the window without WM_DESTROY. A -1 from WM_CREATE runs the
    // full DestroyWindow path.
    if (!call_proc(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        if (find(hwnd))
            remove_window(hwnd);
        return nullptr;
    }
    if (call_proc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // Every later step checks the handle again, because any message handler can destroy the
    // window.
    if (!find(hwnd))
        return nullptr;
    send_size(hwnd, SIZE_RESTORED);
    send_move(hwnd);
    if ((style & WS_VISIBLE) != 0 && find(hwnd))
        ShowWindow(hwnd, SW_SHOW);
    return find(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd)
{
    auto& s = state();
    Window* w = find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A window already being destroyed reports success without doing the work again.
    if (w->destroying)
        return TRUE;
    w->destroying = true;
    // Owned windows are collected first and destroyed before this one, because each DestroyWindow
    // changes top_levels.
    std::vector<HWND> owned;
    for (HWND top : s.top_levels) {
        Window* t = find(top);
        if (t && t->owner == hwnd)
            owned.push_back(top);
    }
    for (HWND popup : owned)
        DestroyWindow(popup);
    w = find(hwnd);
    if (!w)
        return TRUE;
    // The window is taken off the screen, loses capture, focus and activation before WM_DESTROY,
    // while it and its children are still whole. WM_DESTROY then goes top-down and WM_NCDESTROY
    // bottom-up.
    expose_area_of(*w);
    if (w->visible())
        show_backend(*w, false);
    if (s.capture && in_subtree(hwnd, s.capture))
        ReleaseCapture();
    drop_focus_from(hwnd);
    if (!w->is_child())
        pass_activation_from(hwnd);
    send_destroy(hwnd);
    remove_window(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    if (!hwnd)
        return FALSE;
    // The desktop is always a window. Other handles are read from the live set under its lock
    // rather than from the window map.
    if (key(hwnd) == k_desktop)
        return TRUE;
    auto& s = state();
    std::lock_guard lock(s.queue_mutex);
    return s.live.count(key(hwnd)) != 0 ? TRUE : FALSE;
}

BOOL IsChild(HWND parent, HWND hwnd)
{
    // Only child links are followed, so ownership does not make a window a child, and a window is
    // not its own child.
    if (!parent || parent == hwnd || !find(hwnd))
        return FALSE;
    Window* w = find(hwnd);
    for (; w && w->is_child(); w = find(w->parent)) {
        if (w->parent == parent)
            return TRUE;
    }
    return FALSE;
}

HWND GetDesktopWindow()
{
    return desktop_handle();
}

// ---- Long values --------------------------------------------------------------------------------

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index)
{
    Window* w = find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWL_STYLE:
        // Style values go through LONG, so values are sign-extended into LONG_PTR.
        return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(w->ex_style);
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_USERDATA:
        return w->user_data;
    case GWLP_ID:
        return w->id;
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(w->is_child() ? w->parent : w->owner);
    default:
        break;
    }
    // Any other negative index is an error. A non-negative index reads the extra map by byte
    // offset, and an offset never written reads 0.
    if (index < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto it = w->extra.find(index);
    return it == w->extra.end() ? 0 : it->second;
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    Window* w = find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The old value is read first. For an unknown negative index, that read has already set the
    // error code.
    LONG_PTR old = GetWindowLongPtrW(hwnd, index);
    switch (index) {
    case GWL_STYLE:
        // Only the bits change here. Margins are recalculated at the next SetWindowPos, which
        // compares margins_for against the stored margins.
        w->style = static_cast<DWORD>(value);
        return old;
    case GWL_EXSTYLE: {
        bool const was_layered = w->is_layered();
        w->ex_style = static_cast<DWORD>(value);
        // Turning WS_EX_LAYERED on or off on a top-level window drops its surface and rebuilds it
        // for the new kind, showing it again if visible.
        if (!w->is_child() && was_layered != w->is_layered()) {
            release_window_surface(*w);
            on_top_level_resized(*w);
            if (w->visible())
                show_backend(*w, true);
            present_layered_change(*w);
        }
        return old;
    }
    case GWLP_WNDPROC:
        w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWLP_USERDATA:
        w->user_data = value;
        return old;
    case GWLP_ID:
        w->id = value;
        return old;
    case GWLP_HINSTANCE:
        w->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    case GWLP_HWNDPARENT:
        // Only a top-level window takes a new owner, and that owner is the root of the given
        // window; children ignore it.
        if (!w->is_child())
            w->owner = root_of(reinterpret_cast<HWND>(value));
        return old;
    default:
        break;
    }
    if (index < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    w->extra[index] = value;
    return old;
}

LONG_PTR GetWindowLongW(HWND hwnd, int index)
{
    // Forwards to the pointer-sized version and returns its full value.
    return GetWindowLongPtrW(hwnd, index);
}

LONG_PTR SetWindowLongW(HWND hwnd, int index, LONG_PTR value)
{
    return SetWindowLongPtrW(hwnd, index, value);
}

// ---- Relations ----------------------------------------------------------------------------------

HWND GetParent(HWND hwnd)
{
    Window* w = find(hwnd);
    if (!w)
        return nullptr;
    if (w->is_child())
        return w->parent;
    // A pop-up reports its owner; other top-level windows have no parent.
    return (w->style & WS_POPUP) != 0 ? w->owner : nullptr;
}

HWND SetParent(HWND child, HWND new_parent)
{
    Window* w = find(child);
    if (!w)
        return nullptr;
    HWND old = w->is_child() ? w->parent : nullptr;
    Window* parent = find(new_parent);
    // Only child windows can move, and never into their own subtree, which would make a cycle.
    // Failure returns null.
    if (!w->is_child() || !parent || in_subtree(child, new_parent))
        return nullptr;
    expose_area_of(*w);
    if (Window* old_parent = find(w->parent))
        erase_handle(old_parent->children, child);
    w->parent = new_parent;
    // The child keeps its rect, so it now lies at the same offset inside the new parent's client
    // area, at the top of its z-order.
    parent->children.insert(parent->children.begin(), child);
    invalidate(*w, nullptr, true, true);
    return old;
}

HWND GetWindow(HWND hwnd, UINT command)
{
    auto& s = state();
    Window* w = find(hwnd);
    if (!w)
        return nullptr;
    if (command == GW_OWNER)
        return w->is_child() ? nullptr : w->owner;
    if (command == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    if (command == GW_ENABLEDPOPUP) {
        // The first visible, enabled window owned by hwnd, in z-order from the top.
        for (HWND top : s.top_levels) {
            Window* t = find(top);
            if (t && t->owner == hwnd && t->visible() && !t->disabled())
                return top;
        }
        return nullptr;
    }
    Window* parent = w->is_child() ? find(w->parent) : nullptr;
    // Top-level windows use top_levels as their sibling list; children use their parent's child
    // list.
    auto const& siblings = parent ? parent->children : s.top_levels;
    auto it = std::find(siblings.begin(), siblings.end(), hwnd);
    switch (command) {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        return (it == siblings.end() || it + 1 == siblings.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return (it == siblings.end() || it == siblings.begin()) ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

HWND GetAncestor(HWND hwnd, UINT flags)
{
    Window* w = find(hwnd);
    if (!w)
        return nullptr;
    switch (flags) {
    case GA_PARENT:
        // The parent of a top-level window is the desktop.
        return w->is_child() ? w->parent : desktop_handle();
    case GA_ROOT:
        return root_of(hwnd);
    case GA_ROOTOWNER: {
        HWND h = root_of(hwnd);
        // Follows owners, each through its root, until a window with no owner.
        while (Window* t = find(h)) {
            if (!t->owner)
                break;
            h = root_of(t->owner);
        }
        return h;
    }
    default:
        return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd)
{
    // A null handle or the desktop gives the topmost top-level window.
    if (!hwnd || hwnd == desktop_handle()) {
        auto& tops = state().top_levels;
        return tops.empty() ? nullptr : tops.front();
    }
    return GetWindow(hwnd, GW_CHILD);
}

HWND GetDlgItem(HWND dialog, int id)
{
    Window* w = find(dialog);
    if (!w)
        return nullptr;
    // Only direct children are searched, and the first match in z-order wins.
    for (HWND child : w->children) {
        Window* c = find(child);
        if (c && c->id == id)
            return child;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    Window* w = find(hwnd);
    // Top-level windows report 0; for them the menu argument is not stored as an id.
    return w && w->is_child() ? static_cast<int>(w->id) : 0;
}

namespace {
// Depth-first: each child, then its descendants, in z-order. A false from the callback ends the
// whole walk. The list is copied and destroyed children are skipped, because callbacks can change
// the tree.
bool enum_children(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    Window* w = find(parent);
    if (!w)
        return true;
    auto children = w->children;
    for (HWND child : children) {
        if (!find(child))
            continue;
        if (!proc(child, lParam))
            return false;
        if (!enum_children(child, proc, lParam))
            return false;
    }
    return true;
}
} // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc)
        return FALSE;
    // A null parent lists only top-level windows, without their children. The result is TRUE even
    // when the callback stops early.
    if (!parent) {
        auto tops = state().top_levels;
        for (HWND top : tops) {
            if (find(top) && !proc(top, lParam))
                return TRUE;
        }
        return TRUE;
    }
    enum_children(parent, proc, lParam);
    return TRUE;
}

HWND WindowFromPoint(POINT point)
{
    HWND hwnd = hit_test(point, false);
    Window* w = find(hwnd);
    // A disabled child passes the point up to its nearest enabled ancestor or to its top-level
    // window. A disabled top-level window is still returned.
    while (w && w->disabled() && w->is_child())
        w = find(w->parent);
    return w ? w->handle : nullptr;
}

// ---- Visibility and placement -------------------------------------------------------------------

BOOL ShowWindow(HWND hwnd, int command)
{
    Window* w = find(hwnd);
    if (!w)
        return FALSE;
    // The return value is the visibility before the call, not whether anything changed.
    BOOL const was_visible = w->visible() ? TRUE : FALSE;
    bool const top = !w->is_child();
    switch (command) {
    case SW_HIDE:
        // Hidden explicitly, the window is no longer restored with its owner.
        w->hidden_with_owner = false;
        hide(hwnd);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        // Minimizing never activates a window.
        minimize(hwnd);
        break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
        show(hwnd);
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
        restore(hwnd);
        show(hwnd);
        if (top && find(hwnd))
            SetActiveWindow(hwnd);
        break;
    // No maximized state is kept, so SW_SHOWMAXIMIZED only shows and activates.
    default: // SW_SHOW, SW_SHOWMAXIMIZED
        show(hwnd);
        if (top && find(hwnd))
            SetActiveWindow(hwnd);
        break;
    }
    return was_visible;
}

BOOL IsWindowVisible(HWND hwnd)
{
    Window* w = find(hwnd);
    if (!w)
        return FALSE;
    // Unlike visible_with_ancestors, a minimized top-level window still counts as visible.
    for (; w; w = w->is_child() ? find(w->parent) : nullptr) {
        if (!w->visible())
            return FALSE;
    }
    return TRUE;
}

BOOL IsIconic(HWND hwnd)
{
    Window* w = find(hwnd);
    return w && w->iconic() ? TRUE : FALSE;
}

BOOL IsZoomed(HWND)
{
    return FALSE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : static_cast<UINT>(SWP_NOREDRAW));
    return SetWindowPos(hwnd, nullptr, x, y, width, height, flags);
}

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags)
{
    Window* w = find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    RECT const old_rect = w->rect;
    RECT const old_margins = w->margins;
    RECT rect = old_rect;
    // Each change is applied only when its SWP flag allows it. For example, SWP_NOMOVE with cx 300
    // keeps the left and top and sets the width to 300; a negative size becomes 0.
    if ((flags & SWP_NOMOVE) == 0)
        OffsetRect(&rect, x - rect.left, y - rect.top);
    if ((flags & SWP_NOSIZE) == 0) {
        rect.right = rect.left + std::max(0, cx);
        rect.bottom = rect.top + std::max(0, cy);
    }
    // Margins are recomputed from the current style, so style bits changed through
    // SetWindowLongPtrW take effect here.
    RECT const margins = margins_for(w->style, w->ex_style, w->is_child());
    bool const resized = rect.right - rect.left != old_rect.right - old_rect.left
        || rect.bottom - rect.top != old_rect.bottom - old_rect.top;
    bool const moved = rect.left != old_rect.left || rect.top != old_rect.top;
    bool const frame_changed = !EqualRect(&margins, &old_margins);
    if (moved || resized || frame_changed) {
        // The old area is exposed in the parent before the rect changes. The child is then
        // invalidated at its new place unless SWP_NOREDRAW was given and only its position
        // changed.
        if (w->is_child() && w->visible())
            expose_area_of(*w);
        w->rect = rect;
        w->margins = margins;
        if (!w->is_child()) {
            if (resized || frame_changed)
                on_top_level_resized(*w);
            auto& s = state();
            if (w->backend_surface && s.backend)
                s.backend->move_surface(w->backend_surface, rect);
            if (w->is_layered())
                present_layered_change(*w);
        } else if ((flags & SWP_NOREDRAW) == 0 || resized) {
            invalidate(*w, nullptr, true, true);
        }
    }
    if ((flags & SWP_NOZORDER) == 0)
        place_in_z_order(*w, insert_after);
    // WM_SIZE and WM_MOVE are sent whenever their flags allow, even when the values did not
    // change.
    if ((flags & SWP_NOSIZE) == 0)
        send_size(hwnd, w->iconic() ? SIZE_MINIMIZED : SIZE_RESTORED);
    if ((flags & SWP_NOMOVE) == 0)
        send_move(hwnd);
    // After WM_MOVE, so owned layered popups the owner moves along are blended where they went.
    Window* after_move = find(hwnd);
    if (moved && !resized && !frame_changed && after_move && !after_move->is_child()
        && !after_move->is_layered())
        present_moved(*after_move);
    if ((flags & SWP_SHOWWINDOW) != 0)
        show(hwnd);
    if ((flags & SWP_HIDEWINDOW) != 0)
        hide(hwnd);
    w = find(hwnd);
    // A visible top-level window is activated unless SWP_NOACTIVATE is given. The call reports
    // TRUE for any existing window.
    if (w && !w->is_child() && (flags & SWP_NOACTIVATE) == 0 && w->visible())
        SetActiveWindow(hwnd);
    return TRUE;
}

BOOL BringWindowToTop(HWND hwnd)
{
    Window* w = find(hwnd);
    if (!w)
        return FALSE;
    // A child only moves to the top of its siblings. A top-level window is raised with its owned
    // windows and activated if visible and enabled.
    if (w->is_child()) {
        place_in_z_order(*w, HWND_TOP);
        return TRUE;
    }
    raise_top_level(hwnd);
    if (w->visible() && !w->disabled())
        SetActiveWindow(hwnd);
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    if (!rect)
        return FALSE;
    if (hwnd == desktop_handle()) {
        // The desktop rect is the whole screen reported by the display backend.
        SIZE size = platform::display_backend().screen_size();
        *rect = { 0, 0, size.cx, size.cy };
        return TRUE;
    }
    Window* w = find(hwnd);
    if (!w)
        return FALSE;
    *rect = window_rect_on_screen(*w);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    if (!rect)
        return FALSE;
    // The desktop's client rect is its window rect.
    if (hwnd == desktop_handle())
        return GetWindowRect(hwnd, rect);
    Window* w = find(hwnd);
    if (!w)
        return FALSE;
    *rect = client_rect_of(*w);
    return TRUE;
}

namespace {
POINT origin_of(HWND hwnd)
{
    Window* w = find(hwnd);
    // Unknown handles, including null and the desktop, have origin (0,0), so their client
    // coordinates are screen coordinates.
    return w ? client_origin_on_screen(*w) : POINT { 0, 0 };
}
} // namespace

BOOL ClientToScreen(HWND hwnd, LPPOINT point)
{
    if (!point || (!find(hwnd) && hwnd != desktop_handle()))
        return FALSE;
    POINT origin = origin_of(hwnd);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point)
{
    if (!point || (!find(hwnd) && hwnd != desktop_handle()))
        return FALSE;
    POINT origin = origin_of(hwnd);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    // Points shift by the difference of the two client origins. The low word holds dx and the high
    // word dy. For example, mapping from a child with origin (118,136) to its parent at (108,131)
    // adds (10,5).
    POINT a = origin_of(from);
    POINT b = origin_of(to);
    int dx = a.x - b.x;
    int dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD ex_style)
{
    if (!rect)
        return FALSE;
    // The reverse of the frame margins. For example, client {0,0,624,441} with a caption becomes
    // {-8,-31,632,449}, which is 640x480. The menu flag is ignored.
    RECT m = margins_for(style, ex_style, (style & WS_CHILD) != 0);
    rect->left -= m.left;
    rect->top -= m.top;
    rect->right += m.right;
    rect->bottom += m.bottom;
    return TRUE;
}

BOOL MapDialogRect(HWND, LPRECT rect)
{
    if (!rect)
        return FALSE;
    // Each coordinate is doubled, whatever the dialog. For example, {0,0,50,14} becomes
    // {0,0,100,28}.
    rect->left *= 2;
    rect->top *= 2;
    rect->right *= 2;
    rect->bottom *= 2;
    return TRUE;
}

// ---- Text ---------------------------------------------------------------------------------------

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text)
{
    if (!find(hwnd))
        return FALSE;
    // The text goes through WM_SETTEXT, so the window procedure decides how it is stored. Null
    // becomes empty text.
    return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L"")) ? TRUE
                                                                                          : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int max_count)
{
    if (!find(hwnd) || !buffer || max_count <= 0)
        return 0;
    // max_count, which includes the terminator, is passed to WM_GETTEXT as its buffer size.
    return static_cast<int>(SendMessageW(
        hwnd, WM_GETTEXT, static_cast<WPARAM>(max_count), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd)
{
    if (!find(hwnd))
        return 0;
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---- Enabling, focus, activation ----------------------------------------------------------------

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    auto& s = state();
    Window* w = find(hwnd);
    if (!w)
        return FALSE;
    BOOL const was_disabled = w->disabled() ? TRUE : FALSE;
    // The result is the previous disabled state. When nothing changes, no messages are sent.
    if ((enable != FALSE) == !was_disabled)
        return was_disabled;
    if (!enable) {
        // Before disabling, the window and then any capture holder inside it get WM_CANCELMODE.
        // Capture is released if the holder kept it. Focus inside the window is then dropped.
        call_proc(hwnd, WM_CANCELMODE, 0, 0);
        if (s.capture && in_subtree(hwnd, s.capture)) {
            call_proc(s.capture, WM_CANCELMODE, 0, 0);
            if (s.capture && in_subtree(hwnd, s.capture))
                ReleaseCapture();
        }
        w = find(hwnd);
        if (!w)
            return was_disabled;
        w->style |= WS_DISABLED;
        drop_focus_from(hwnd);
    } else {
        w->style &= ~static_cast<DWORD>(WS_DISABLED);
    }
    call_proc(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return was_disabled;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    Window* w = find(hwnd);
    // Only the window's own flag counts, not its ancestors.
    return w && !w->disabled() ? TRUE : FALSE;
}

HWND SetFocus(HWND hwnd)
{
    auto& s = state();
    HWND const old = s.focus;
    // Clearing focus sends WM_KILLFOCUS with no successor.
    if (!hwnd) {
        s.focus = nullptr;
        if (old && find(old))
            call_proc(old, WM_KILLFOCUS, 0, 0);
        return old;
    }
    Window* w = find(hwnd);
    if (!w || w->destroying)
        return nullptr;
    HWND root = root_of(hwnd);
    // Focus needs its root to be active, so the root is activated first. The handlers that run can
    // destroy hwnd.
    if (s.active != root) {
        SetActiveWindow(root);
        if (!find(hwnd))
            return nullptr;
    }
    if (s.focus == hwnd)
        return s.focus;
    HWND const previous = s.focus;
    // Focus is set before WM_KILLFOCUS, so GetFocus in that handler already names the new window.
    // WM_SETFOCUS is skipped if a handler moved focus elsewhere. Disabled windows are not refused
    // here.
    s.focus = hwnd;
    if (previous && find(previous))
        call_proc(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (s.focus == hwnd && find(hwnd))
        call_proc(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetFocus()
{
    return state().focus;
}

HWND SetActiveWindow(HWND hwnd)
{
    auto& s = state();
    HWND root = root_of(hwnd);
    Window* w = find(root);
    if (!w || w->destroying)
        return nullptr;
    HWND const old = s.active;
    // Activating the already active window only raises it and gives its surface keyboard focus
    // again, with no messages.
    if (old == root) {
        raise_top_level(root);
        focus_active_surface();
        return old;
    }
    // Focus left in the old active window's tree is cleared first, so it gets WM_KILLFOCUS before
    // any activation message.
    if (s.focus && root_of(s.focus) != root && root_of(s.focus) == old)
        SetFocus(nullptr);
    s.active = root;
    if (old && find(old)) {
        send_nc_activate(old, false);
        call_proc(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(root));
    }
    raise_top_level(root);
    // Each step checks that root is still active, because a WM_ACTIVATE or WM_NCACTIVATE handler
    // can activate another window. The result is the previously active window, which may be null.
    if (s.active == root)
        send_nc_activate(root, true);
    if (s.active == root && find(root))
        call_proc(root, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
    focus_active_surface();
    return old;
}

HWND GetActiveWindow()
{
    return state().active;
}

BOOL SetForegroundWindow(HWND hwnd)
{
    // True when a window was active before or when the root of hwnd is now active; foreground and
    // active are the same state here.
    return SetActiveWindow(hwnd) || state().active == root_of(hwnd) ? TRUE : FALSE;
}

HWND GetForegroundWindow()
{
    return state().active;
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags)
{
    Window* w = find(hwnd);
    if (!w || !w->is_layered())
        return FALSE;
    // All three values are stored whatever the flags say; the flags decide which ones hit_test
    // uses.
    w->color_key = key;
    w->alpha = alpha;
    w->layered_flags = flags;
    present_layered_change(*w);
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags)
{
    Window* w = find(hwnd);
    if (!w || !w->is_layered())
        return FALSE;
    if (key)
        *key = w->color_key;
    if (alpha)
        *alpha = w->alpha;
    if (flags)
        *flags = w->layered_flags;
    return TRUE;
}

// ---- Helpers of our own -------------------------------------------------------------------------

namespace platform {

void center_window(HWND hwnd)
{
    Window* w = find(hwnd);
    if (!w)
        return;
    int const width = w->width();
    int const height = w->height();
    // A child is centred in its parent's client area and can end up at negative coordinates when
    // larger than it.
    if (w->is_child()) {
        Window* parent = find(w->parent);
        if (!parent)
            return;
        SetWindowPos(hwnd, nullptr, (parent->client_width() - width) / 2,
            (parent->client_height() - height) / 2, 0, 0,
            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    RECT const area = display_backend().work_area();
    RECT reference = area;
    Window* owner = find(w->owner);
    // A visible, not iconic owner is the reference; otherwise the work area is. The result is then
    // kept inside the work area, with left and top winning when the window is larger. For example,
    // a 640x480 window in a 1920x1040 area lands at (640,280).
    if (owner && IsWindowVisible(owner->handle) && !owner->iconic())
        reference = owner->rect;
    int x = reference.left + ((reference.right - reference.left) - width) / 2;
    int y = reference.top + ((reference.bottom - reference.top) - height) / 2;
    x = std::max<int>(area.left, std::min<int>(x, area.right - width));
    y = std::max<int>(area.top, std::min<int>(y, area.bottom - height));
    SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::vector<HWND> top_level_windows()
{
    // A copy of the top-level z-order, topmost first.
    return state().top_levels;
}

} // namespace platform
