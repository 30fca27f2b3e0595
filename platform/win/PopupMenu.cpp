// Pop-up menus: a window of its own above its owner, run by a loop that takes the keyboard and,
// through the capture, the mouse until an item is chosen or the menu is dismissed. The system menu
// opens through it.
#include "platform/win/WinUser.h"
#include "platform/win/internal/Draw.h"
#include "platform/win/internal/State.h"

#include <algorithm>
#include <cwctype>
#include <set>
#include <string>
#include <vector>

namespace platform::win {
namespace {

    // Window class registered by track_menu before each popup is created; menu_proc handles its
    // messages.
    constexpr const wchar_t* k_menu_class = L"PlatformPopupMenu";

    // Pixel sizes; lay_out stacks items of k_item_height and separators of k_separator_height
    // between the top and bottom padding.
    constexpr int k_item_height = 24;
    constexpr int k_separator_height = 9;
    constexpr int k_border = 1;
    constexpr int k_padding = 3; // above the first item and below the last
    constexpr int k_text_left = 30; // room for check marks, as menus leave it
    constexpr int k_text_right = 24;
    constexpr int k_shortcut_gap = 32; // between an item's text and its shortcut
    constexpr int k_min_width = 140;

    constexpr std::uint32_t k_face = 0xFFF9F9F9;
    constexpr std::uint32_t k_edge = 0xFFA0A0A0;
    constexpr std::uint32_t k_hot_face = 0xFFD9E6F5;
    constexpr std::uint32_t k_hot_edge = 0xFF7DA2CE;
    constexpr std::uint32_t k_text = 0xFF000000;
    constexpr std::uint32_t k_grey_text = 0xFF9A9A9A;
    constexpr std::uint32_t k_separator = 0xFFD7D7D7;

    // An item's text split at its first tab.
    struct ItemText {
        std::wstring label; // with its '&' marks
        std::wstring shortcut; // after a tab, drawn at the right
    };

    // Splits at the first tab only, so any later tab stays in the shortcut. "&Close\tAlt+F4" gives
    // label "&Close" and shortcut "Alt+F4"; with no tab the whole text is the label and the
    // shortcut is empty.
    ItemText split_text(const std::wstring& text)
    {
        auto const tab = text.find(L'\t');
        if (tab == std::wstring::npos)
            return { text, {} };
        return { text.substr(0, tab), text.substr(tab + 1) };
    }

    bool is_separator(const MenuItem& item)
    {
        return (item.flags & MF_SEPARATOR) != 0;
    }

    // Separators and greyed or disabled items can never become hot or be chosen, by keyboard or by
    // mouse.
    bool selectable(const MenuItem& item)
    {
        return !is_separator(item) && (item.flags & (MF_GRAYED | MF_DISABLED)) == 0;
    }

    // State of the one open menu. `items` is copied from the source menu; `rects` runs parallel to
    // it, index for index. `hot` is -1 when no item is highlighted; `chosen` stays 0 unless an
    // item is chosen, and track_menu returns it.
    struct Tracking {
        std::vector<MenuItem> items;
        std::vector<RECT> rects; // client coordinates
        SIZE size {};
        int hot { -1 };
        // Keys held when the menu opened: their presses and releases are not the user's answer
        // to it (the Alt of Alt+Space, reported again when the display's focus moves).
        std::set<UINT> held;
        bool done { false };
        UINT_PTR chosen { 0 };
    };

    // Points at the Tracking on track_menu's stack while its loop runs, and is null otherwise.
    // paint_menu reads it because the window procedure has no other way to reach it, and
    // track_menu refuses to open while it is set.
    Tracking*& current()
    {
        static Tracking* s_tracking = nullptr;
        return s_tracking;
    }

    // Builds the width from the widest label (mnemonic marks removed) and the widest shortcut,
    // then stacks rects downward, appending to `rects`, which must start empty. Example: label 60
    // and shortcut 40 give 2+30+60+32+40+24 = 188; with no shortcut, 2+30+60+24 = 116, raised to
    // 140. Two items around a separator sit at y 4–28, 28–37 and 37–61, so the height is 61+3+1 =
    // 65.
    void lay_out(Tracking& t)
    {
        int label_width = 0;
        int shortcut_width = 0;
        for (auto const& item : t.items) {
            ItemText const text = split_text(item.text);
            label_width = std::max<int>(label_width, text_size(read_mnemonic(text.label).text).cx);
            if (!text.shortcut.empty())
                shortcut_width = std::max<int>(shortcut_width, text_size(text.shortcut).cx);
        }
        int const width = std::max(k_min_width,
            k_border * 2 + k_text_left + label_width
                + (shortcut_width ? k_shortcut_gap + shortcut_width : 0) + k_text_right);
        int y = k_border + k_padding;
        for (auto const& item : t.items) {
            int const height = is_separator(item) ? k_separator_height : k_item_height;
            t.rects.push_back({ k_border, y, width - k_border, y + height });
            y += height;
        }
        t.size = { width, y + k_padding + k_border };
    }

    // Below and to the right of `at`, moved or flipped to stay inside the work area.
    RECT place(POINT at, SIZE size)
    {
        RECT const area = display_backend().work_area();
        int x = at.x;
        int y = at.y;
        if (x + size.cx > area.right)
            x = area.right - size.cx;
        if (y + size.cy > area.bottom)
            y = at.y - size.cy >= area.top ? at.y - size.cy : area.bottom - size.cy;
        x = std::max<int>(x, area.left);
        y = std::max<int>(y, area.top);
        return { x, y, x + size.cx, y + size.cy };
    }

    // A separator is a one-pixel line across the middle of its 9-pixel rect, starting 4 pixels
    // before the text column. The hot band is inset 2 pixels at each side. The label is centred
    // vertically, and the shortcut is right-aligned k_text_right from the edge on the same top.
    void paint_item(cairo_t* cr, const MenuItem& item, const RECT& r, bool hot)
    {
        if (is_separator(item)) {
            int const y = (r.top + r.bottom) / 2;
            fill(cr, { r.left + k_text_left - 4, y, r.right - 4, y + 1 }, k_separator);
            return;
        }
        if (hot) {
            RECT band { r.left + 2, r.top, r.right - 2, r.bottom };
            fill(cr, band, k_hot_face);
            outline(cr, band, k_hot_edge);
        }
        std::uint32_t const colour = selectable(item) ? k_text : k_grey_text;
        ItemText const text = split_text(item.text);
        LayoutPtr label = mnemonic_layout(cr, text.label);
        int const label_height = layout_size(label.get()).cy;
        int const top = r.top + (r.bottom - r.top - label_height) / 2;
        show_layout(cr, label.get(), r.left + k_text_left, top, colour);
        if (text.shortcut.empty())
            return;
        LayoutPtr shortcut = text_layout(cr, text.shortcut);
        int const width = layout_size(shortcut.get()).cx;
        show_layout(cr, shortcut.get(), r.right - k_text_right - width, top, colour);
    }

    // BeginPaint and EndPaint are paired even when there is no device context or no tracking, so
    // the WM_PAINT is still answered by a paint.
    void paint_menu(HWND hwnd)
    {
        PAINTSTRUCT paint {};
        HDC dc = BeginPaint(hwnd, &paint);
        Tracking* t = current();
        if (CairoPtr cr = dc && t ? cairo_for_dc(dc) : nullptr) {
            RECT const all { 0, 0, t->size.cx, t->size.cy };
            fill(cr.get(), all, k_face);
            outline(cr.get(), all, k_edge);
            for (std::size_t i = 0; i < t->items.size(); ++i)
                paint_item(cr.get(), t->items[i], t->rects[i], static_cast<int>(i) == t->hot);
        }
        EndPaint(hwnd, &paint);
    }

    // WM_ERASEBKGND is claimed because paint_menu fills the whole window. MA_NOACTIVATE, like
    // WS_EX_NOACTIVATE, keeps a click from taking activation from the owner.
    LRESULT menu_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
        case WM_PAINT:
            paint_menu(hwnd);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }

    // ---- Input ----------------------------------------------------------------------------------

    void set_hot(HWND hwnd, Tracking& t, int hot)
    {
        if (t.hot == hot)
            return;
        t.hot = hot;
        InvalidateRect(hwnd, nullptr, FALSE);
    }

    // Index -1 (nothing hot), out-of-range indexes and unselectable items are ignored, so Enter
    // with nothing hot leaves the menu open.
    void choose(Tracking& t, int index)
    {
        if (index < 0 || index >= static_cast<int>(t.items.size()) || !selectable(t.items[index]))
            return;
        t.chosen = t.items[index].id;
        t.done = true;
    }

    // The next selectable item `step` away from the hot one, round the menu; -1 when none.
    int next_selectable(const Tracking& t, int step)
    {
        auto const count = static_cast<int>(t.items.size());
        int index = t.hot >= 0 ? t.hot : (step > 0 ? -1 : count);
        for (int tried = 0; tried < count; ++tried) {
            index = ((index + step) % count + count) % count;
            if (selectable(t.items[index]))
                return index;
        }
        return -1;
    }

    // Home and End clear `hot` so the search starts from the matching end. Escape, Alt and F10
    // close the menu without a choice. Any other key is compared, as a wchar_t, with each
    // selectable item's mnemonic, and the first match is chosen at once.
    void on_key(HWND hwnd, Tracking& t, WPARAM key)
    {
        switch (key) {
        case VK_UP:
        case VK_DOWN:
            set_hot(hwnd, t, next_selectable(t, key == VK_DOWN ? 1 : -1));
            return;
        case VK_HOME:
        case VK_END:
            t.hot = -1;
            set_hot(hwnd, t, next_selectable(t, key == VK_HOME ? 1 : -1));
            return;
        case VK_RETURN:
            choose(t, t.hot);
            return;
        case VK_ESCAPE:
        case VK_MENU:
        case VK_F10:
            t.done = true;
            return;
        default:
            break;
        }
        for (std::size_t i = 0; i < t.items.size(); ++i) {
            if (selectable(t.items[i])
                && read_mnemonic(split_text(t.items[i].text).label).key
                    == static_cast<wchar_t>(key)) {
                choose(t, static_cast<int>(i));
                return;
            }
        }
    }

    // Separators are hit too; callers check selectable.
    int item_at(const Tracking& t, POINT client)
    {
        for (std::size_t i = 0; i < t.rects.size(); ++i) {
            if (PtInRect(&t.rects[i], client))
                return static_cast<int>(i);
        }
        return -1;
    }

    // Mouse messages come to the menu through its capture, in its client coordinates.
    void on_mouse(HWND hwnd, Tracking& t, const MSG& msg)
    {
        POINT const p { GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam) };
        RECT const all { 0, 0, t.size.cx, t.size.cy };
        bool const inside = PtInRect(&all, p) != FALSE;
        int const item = item_at(t, p);
        switch (msg.message) {
        case WM_MOUSEMOVE:
            if (inside)
                set_hot(hwnd, t, item >= 0 && selectable(t.items[item]) ? item : -1);
            return;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
            if (!inside)
                t.done = true;
            return;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            if (inside)
                choose(t, item);
            return;
        default:
            return;
        }
    }

    // Presses and releases both go to is_held_key_event with the snapshot; only a press it does
    // not claim reaches on_key. Other key-range messages, such as characters, are swallowed.
    void on_key_message(HWND hwnd, Tracking& t, const MSG& msg)
    {
        bool const down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
        bool const up = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
        if (!down && !up)
            return;
        if (!is_held_key_event(t.held, static_cast<UINT>(msg.wParam), down) && down)
            on_key(hwnd, t, msg.wParam);
    }

    bool is_key(UINT message)
    {
        return message >= WM_KEYFIRST && message <= WM_KEYLAST;
    }

    bool is_mouse(UINT message)
    {
        return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
    }

    // The loop ends when an item is chosen or the menu is dismissed, when either window is
    // destroyed, or when another window takes the capture. A WM_QUIT taken here is posted again so
    // the outer loop still sees it. Every key message goes to the menu whatever its target, while
    // other messages are dispatched so painting and timers go on.
    void run_menu(HWND hwnd, HWND owner, Tracking& t)
    {
        MSG msg {};
        while (!t.done && IsWindow(hwnd) && IsWindow(owner) && GetCapture() == hwnd) {
            BOOL const got = GetMessageW(&msg, nullptr, 0, 0);
            if (got == 0) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            if (got < 0)
                return;
            if (is_key(msg.message)) {
                on_key_message(hwnd, t, msg);
                continue;
            }
            if (msg.hwnd == hwnd && is_mouse(msg.message)) {
                on_mouse(hwnd, t, msg);
                continue;
            }
            DispatchMessageW(&msg);
        }
    }

    // The system menu's entries as the window's state allows them.
    void update_system_menu(const Window& w)
    {
        Menu* menu = find_menu(w.system_menu);
        if (!menu)
            return;
        for (auto& item : menu->items) {
            bool enabled = true;
            switch (item.id) {
            case SC_RESTORE:
                enabled = w.iconic();
                break;
            case SC_MOVE:
                enabled = !w.iconic();
                break;
            case SC_MINIMIZE:
                enabled = !w.iconic() && (w.style & WS_MINIMIZEBOX) != 0;
                break;
            default:
                continue;
            }
            item.flags = enabled ? item.flags & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)
                                 : item.flags | MF_GRAYED;
        }
    }

} // namespace

// Returns 0 when the menu cannot open, including while another menu is being tracked, and when
// nothing is chosen. The capture must be set before run_menu, whose loop runs only while the menu
// holds it. It is released only if still held, and current() is cleared before the Tracking goes
// out of scope.
UINT_PTR track_menu(HMENU menu, HWND owner, POINT at, bool from_keyboard)
{
    Menu const* source = find_menu(menu);
    if (!source || source->items.empty() || !IsWindow(owner) || current())
        return 0;
    register_own_class(k_menu_class, &menu_proc);
    Tracking t;
    t.items = source->items;
    t.held = state().keys_down;
    lay_out(t);
    RECT const r = place(at, t.size);
    HWND hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, k_menu_class,
        L"", WS_POPUP, r.left, r.top, r.right - r.left, r.bottom - r.top, owner, nullptr, nullptr,
        nullptr);
    if (!hwnd)
        return 0;
    current() = &t;
    if (from_keyboard)
        t.hot = next_selectable(t, 1);
    ShowWindow(hwnd, SW_SHOWNA);
    UpdateWindow(hwnd);
    SetCapture(hwnd);
    run_menu(hwnd, owner, t);
    current() = nullptr;
    if (GetCapture() == hwnd)
        ReleaseCapture();
    DestroyWindow(hwnd);
    return t.chosen;
}

// The window is looked up again after GetSystemMenu rather than the earlier pointer being reused.
// The chosen command is posted, not sent, so it is handled after the menu window is destroyed and
// the loop has returned.
void open_system_menu(HWND hwnd, POINT at, bool from_keyboard)
{
    HWND const root = GetAncestor(hwnd, GA_ROOT);
    Window* w = find(root);
    if (!w || (w->style & WS_SYSMENU) == 0 || !IsWindowVisible(root) || !IsWindowEnabled(root))
        return;
    HMENU menu = GetSystemMenu(root, FALSE);
    w = find(root);
    if (!w)
        return;
    update_system_menu(*w);
    UINT_PTR const id = track_menu(menu, root, at, from_keyboard);
    if (id != 0)
        PostMessageW(root, WM_SYSCOMMAND, id, 0);
}

// Returns the caption icon's left edge just below the caption, offset by the window rect; with no
// icon, the window's top-left; with no window, {0, 0}.
POINT system_menu_origin(HWND hwnd)
{
    Window* w = find(GetAncestor(hwnd, GA_ROOT));
    if (!w)
        return {};
    RECT const icon = caption_icon_rect(*w);
    if (IsRectEmpty(&icon))
        return { w->rect.left, w->rect.top };
    return { w->rect.left + icon.left, w->rect.top + caption_rect(*w).bottom };
}

} // namespace platform::win
