// The message box: a modal window over its owner with the icon, the wrapped text and the buttons
// its type asks for. The buttons are child windows whose ids are the answers; the owner is
// disabled while the box is up. A scripted answer (tests) returns at once without a window.
#include "platform/base/WinError.h"
#include "platform/win/WinUser.h"
#include "platform/win/internal/Draw.h"
#include "platform/win/internal/State.h"

#include <algorithm>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace platform::win {
namespace {

    // The box's windows use their user data to find the Box.
    constexpr const wchar_t* k_box_class = L"PlatformMessageBox";
    // Button windows keep their pressed state in their user data, not a Box pointer.
    constexpr const wchar_t* k_button_class = L"PlatformMessageBoxButton";

    constexpr int k_margin = 20; // around the icon and the text
    constexpr int k_icon_size = 32;
    constexpr int k_icon_gap = 12; // between the icon and the text
    constexpr int k_text_max_width = 420;
    constexpr int k_min_client_width = 200;
    constexpr int k_button_width = 75;
    constexpr int k_button_height = 23;
    // A button widens past k_button_width only when its text plus this padding on both sides needs
    // it.
    constexpr int k_button_padding = 10; // each side of a longer button text
    constexpr int k_button_gap = 8;
    constexpr int k_band_margin = 11; // around the buttons in the band below the text
    // Room added to the caption's measured width, so a long caption widens the box rather than
    // getting cut off.
    constexpr int k_caption_room = 110; // the caption's icon and close box beside its text

    constexpr std::uint32_t k_message_face = 0xFFFFFFFF;
    constexpr std::uint32_t k_band_face = 0xFFF0F0F0;
    constexpr std::uint32_t k_band_edge = 0xFFDFDFDF;
    constexpr std::uint32_t k_text_colour = 0xFF000000;
    constexpr std::uint32_t k_button_face = 0xFFE1E1E1;
    constexpr std::uint32_t k_button_pushed_face = 0xFFCCE4F7;
    constexpr std::uint32_t k_button_edge = 0xFFADADAD;
    constexpr std::uint32_t k_button_focus_edge = 0xFF005499;

    // Only the kind of icon is recorded; paint_icon draws each one with cairo paths, not from a
    // resource.
    enum class Icon {
        None,
        Error,
        Question,
        Warning,
        Information,
    };

    // The id is what the box answers when this button is chosen, and it is also the button
    // window's control id.
    struct ButtonSpec {
        int id;
        const wchar_t* text;
    };

    // What the type asks for.
    struct BoxKind {
        std::vector<ButtonSpec> buttons;
        // Index into buttons; box_kind keeps it in range, so on_key and show_box index with it
        // directly.
        std::size_t default_index { 0 };
        int escape_answer { 0 }; // what Esc, Alt+F4 and the close box answer; 0: nothing
        Icon icon { Icon::None };
    };

    constexpr ButtonSpec k_ok { IDOK, L"\u786E\u5B9A" };
    constexpr ButtonSpec k_cancel { IDCANCEL, L"\u53D6\u6D88" };
    constexpr ButtonSpec k_abort { IDABORT, L"\u4E2D\u6B62(&A)" };
    constexpr ButtonSpec k_retry { IDRETRY, L"\u91CD\u8BD5(&R)" };
    constexpr ButtonSpec k_ignore { IDIGNORE, L"\u5FFD\u7565(&I)" };
    constexpr ButtonSpec k_yes { IDYES, L"\u662F(&Y)" };
    constexpr ButtonSpec k_no { IDNO, L"\u5426(&N)" };
    constexpr ButtonSpec k_try_again { IDTRYAGAIN, L"\u91CD\u8BD5(&T)" };
    constexpr ButtonSpec k_continue { IDCONTINUE, L"\u7EE7\u7EED(&C)" };

    // Only the MB_TYPEMASK bits choose the buttons, in the order they are laid out from the left.
    // A type outside the known ones gives nullopt, which MessageBoxW turns into
    // ERROR_INVALID_PARAMETER.
    std::optional<std::vector<ButtonSpec>> buttons_for(UINT type)
    {
        // Every case that returns a list has at least one button, so the rest of the file never
        // sees an empty row.
        switch (type & MB_TYPEMASK) {
        case MB_OK:
            return std::vector { k_ok };
        case MB_OKCANCEL:
            return std::vector { k_ok, k_cancel };
        case MB_ABORTRETRYIGNORE:
            return std::vector { k_abort, k_retry, k_ignore };
        case MB_YESNOCANCEL:
            return std::vector { k_yes, k_no, k_cancel };
        case MB_YESNO:
            return std::vector { k_yes, k_no };
        case MB_RETRYCANCEL:
            return std::vector { k_retry, k_cancel };
        case MB_CANCELTRYCONTINUE:
            return std::vector { k_cancel, k_try_again, k_continue };
        default:
            return std::nullopt;
        }
    }

    // A value of the icon bits that is not listed, including zero, gives no icon and takes no room
    // in the layout.
    Icon icon_for(UINT type)
    {
        switch (type & MB_ICONMASK) {
        case MB_ICONHAND:
            return Icon::Error;
        case MB_ICONQUESTION:
            return Icon::Question;
        case MB_ICONEXCLAMATION:
            return Icon::Warning;
        case MB_ICONASTERISK:
            return Icon::Information;
        default:
            return Icon::None;
        }
    }

    // The default button comes from the MB_DEFBUTTONn bits shifted down to an index. For example,
    // MB_DEFBUTTON2 gives 1. MB_DEFBUTTON3 with MB_YESNO gives 2, which is past the two buttons,
    // so it falls back to 0.
    std::optional<BoxKind> box_kind(UINT type)
    {
        auto buttons = buttons_for(type);
        if (!buttons)
            return std::nullopt;
        BoxKind kind;
        kind.buttons = std::move(*buttons);
        std::size_t const wanted = (type & MB_DEFMASK) >> 8;
        kind.default_index = wanted < kind.buttons.size() ? wanted : 0;
        // Esc answers Cancel only when a Cancel button exists. With a single button it answers
        // that OK. Yes/No and Abort/Retry/Ignore keep 0, so Esc and the close box do nothing
        // there.
        for (auto const& button : kind.buttons) {
            if (button.id == IDCANCEL)
                kind.escape_answer = IDCANCEL;
        }
        if (kind.buttons.size() == 1)
            kind.escape_answer = IDOK;
        kind.icon = icon_for(type);
        return kind;
    }

    // ---- Layout ---------------------------------------------------------------------------------

    struct BoxLayout {
        SIZE client {};
        RECT icon {};
        RECT text {};
        int band_top { 0 };
        std::vector<RECT> buttons;
    };

    // The text is measured with its mnemonic marker read out, so only the shown characters count.
    int button_width(const ButtonSpec& button)
    {
        int const text = text_size(read_mnemonic(button.text).text).cx;
        return std::max(k_button_width, text + 2 * k_button_padding);
    }

    // The text is measured once unwrapped and then wrapped at no more than k_text_max_width.
    // Worked example: an icon and two 75-pixel buttons give buttons_width = 11+75+8+75+11 = 180. A
    // one-line text 16 high gives content = max(32, 16) = 32, text_top = 20 + 8 = 28, band_top =
    // 40 + 32 = 72 and height = 72 + 22 + 23 = 117.
    BoxLayout lay_out(const BoxKind& kind, const std::wstring& text, const std::wstring& caption)
    {
        BoxLayout layout;
        SIZE const natural = text_size(text);
        int const wrap = std::min<int>(natural.cx, k_text_max_width);
        // Keeps the wrap width at least 1, so an empty text never asks for a zero width.
        SIZE const wrapped = text_size(text, std::max(wrap, 1));
        int const icon_room = kind.icon == Icon::None ? 0 : k_icon_size + k_icon_gap;
        // Starts at both band margins less one gap, because each button below adds its width plus
        // a gap. Then n buttons leave n-1 gaps between them.
        int buttons_width = k_band_margin * 2 - k_button_gap;
        for (auto const& button : kind.buttons)
            buttons_width += button_width(button) + k_button_gap;
        // The widest of the message row, the button row, the caption and the floor decides the
        // client width. The button row is then aligned to the right of it.
        int const width = std::max({ k_margin * 2 + icon_room + wrapped.cx, buttons_width,
            text_size(caption).cx + k_caption_room, k_min_client_width });
        int const content = std::max<int>(kind.icon == Icon::None ? 0 : k_icon_size, wrapped.cy);
        if (kind.icon != Icon::None)
            layout.icon = { k_margin, k_margin, k_margin + k_icon_size, k_margin + k_icon_size };
        // Centers the text against the icon when the text is the shorter of the two.
        int const text_top = k_margin + (content - wrapped.cy) / 2;
        layout.text = { k_margin + icon_room, text_top, k_margin + icon_room + wrapped.cx,
            text_top + wrapped.cy };
        layout.band_top = k_margin * 2 + content;
        int const height = layout.band_top + k_band_margin * 2 + k_button_height;
        layout.client = { width, height };
        int right = width - k_band_margin;
        // Places the buttons from the right edge leftwards. Each one is inserted at the front, so
        // the rectangles end up in the same order as kind.buttons, which create_box relies on.
        for (auto it = kind.buttons.rbegin(); it != kind.buttons.rend(); ++it) {
            int const left = right - button_width(*it);
            layout.buttons.insert(layout.buttons.begin(),
                RECT { left, layout.band_top + k_band_margin, right,
                    layout.band_top + k_band_margin + k_button_height });
            right = left - k_button_gap;
        }
        return layout;
    }

    // ---- The box --------------------------------------------------------------------------------

    struct Box {
        BoxKind kind;
        std::wstring text;
        BoxLayout layout;
        // Stays 0 until finish records the first real answer.
        int answer { 0 };
        bool done { false };
    };

    Box* box_of(HWND hwnd)
    {
        return reinterpret_cast<Box*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }

    // Only the first nonzero answer counts. Later ones are ignored, and an answer of 0 (an Esc
    // with no escape answer) leaves the box up. Setting done is what ends run_box's loop.
    void finish(HWND hwnd, int answer)
    {
        Box* box = box_of(hwnd);
        if (!box || box->done || answer == 0)
            return;
        box->answer = answer;
        box->done = true;
    }

    // Moves the focus `step` buttons on, round the row.
    void move_focus(HWND hwnd, int step)
    {
        Box* box = box_of(hwnd);
        if (!box || box->kind.buttons.empty())
            return;
        auto const count = static_cast<int>(box->kind.buttons.size());
        // If no button has the focus, the count starts from the first button.
        int current = 0;
        for (int i = 0; i < count; ++i) {
            if (GetDlgItem(hwnd, box->kind.buttons[i].id) == GetFocus())
                current = i;
        }
        // Wraps in both directions. With 3 buttons, current 0 and step -1: (-1 % 3 + 3) % 3 = 2,
        // the last button.
        int const next = ((current + step) % count + count) % count;
        SetFocus(GetDlgItem(hwnd, box->kind.buttons[next].id));
    }

    // Reaches here from the box window itself, or from a button for any key other than Return and
    // Space. So Return here answers with the default button, not the focused one.
    void on_key(HWND hwnd, WPARAM key)
    {
        Box* box = box_of(hwnd);
        if (!box)
            return;
        // The high bit of GetKeyState is set while the key is down, so Shift+Tab moves the focus
        // backwards.
        bool const shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        switch (key) {
        case VK_ESCAPE:
            finish(hwnd, box->kind.escape_answer);
            return;
        case VK_RETURN:
            finish(hwnd, box->kind.buttons[box->kind.default_index].id);
            return;
        case VK_TAB:
            move_focus(hwnd, shift ? -1 : 1);
            return;
        case VK_LEFT:
        case VK_UP:
            move_focus(hwnd, -1);
            return;
        case VK_RIGHT:
        case VK_DOWN:
            move_focus(hwnd, 1);
            return;
        default:
            break;
        }
        // Any other key answers with the button whose mnemonic key, as read_mnemonic reports it,
        // equals the key code. If more than one matches, finish keeps the first.
        for (auto const& button : box->kind.buttons) {
            if (read_mnemonic(button.text).key == static_cast<wchar_t>(key))
                finish(hwnd, button.id);
        }
    }

    // ---- Painting -------------------------------------------------------------------------------

    std::uint32_t icon_colour(Icon icon)
    {
        switch (icon) {
        case Icon::Error:
            return 0xFFD13438;
        case Icon::Question:
            return 0xFF3A8EE6;
        case Icon::Warning:
            return 0xFFF0B400;
        case Icon::Information:
            return 0xFF1E64C8;
        default:
            return 0;
        }
    }

    // Draws into the 32-pixel square at r's top-left. The save/restore pair keeps the antialias
    // and line-width changes out of the caller's context.
    void paint_icon(cairo_t* cr, Icon icon, const RECT& r)
    {
        double const x = r.left;
        double const y = r.top;
        double const size = k_icon_size;
        cairo_save(cr);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
        // The warning sign is a filled triangle with a dark bar and dot. The other icons are a
        // filled disc with a white mark.
        if (icon == Icon::Warning) {
            set_colour(cr, icon_colour(icon));
            cairo_move_to(cr, x + size / 2, y + 1);
            cairo_line_to(cr, x + size - 1, y + size - 2);
            cairo_line_to(cr, x + 1, y + size - 2);
            cairo_close_path(cr);
            cairo_fill(cr);
            set_colour(cr, 0xFF000000);
            cairo_rectangle(cr, x + size / 2 - 1.5, y + 10, 3, 11);
            cairo_rectangle(cr, x + size / 2 - 1.5, y + 23, 3, 3);
            cairo_fill(cr);
        } else {
            set_colour(cr, icon_colour(icon));
            cairo_arc(cr, x + size / 2, y + size / 2, size / 2 - 0.5, 0, 2 * std::numbers::pi);
            cairo_fill(cr);
            set_colour(cr, 0xFFFFFFFF);
            cairo_set_line_width(cr, 3);
            if (icon == Icon::Error) {
                cairo_move_to(cr, x + 10, y + 10);
                cairo_line_to(cr, x + 22, y + 22);
                cairo_move_to(cr, x + 22, y + 10);
                cairo_line_to(cr, x + 10, y + 22);
                cairo_stroke(cr);
            } else if (icon == Icon::Information) {
                cairo_rectangle(cr, x + 14.5, y + 13, 3, 12);
                cairo_rectangle(cr, x + 14.5, y + 7, 3, 3);
                cairo_fill(cr);
            } else {
                cairo_arc(cr, x + 16, y + 12.5, 5, std::numbers::pi, std::numbers::pi * 2.4);
                cairo_line_to(cr, x + 16, y + 19.5);
                cairo_stroke(cr);
                cairo_rectangle(cr, x + 14.5, y + 22, 3, 3);
                cairo_fill(cr);
            }
        }
        cairo_restore(cr);
    }

    // Paints in three layers: the message face down to band_top, the band face below it, and a
    // one-pixel edge along band_top. The icon and text come after. Nothing is drawn when the
    // window has no Box (before create_box sets it or after end_box clears it).
    void paint_box(HWND hwnd, HDC dc)
    {
        Box* box = box_of(hwnd);
        CairoPtr cr = cairo_for_dc(dc);
        if (!box || !cr)
            return;
        BoxLayout const& layout = box->layout;
        fill(cr.get(), { 0, 0, layout.client.cx, layout.band_top }, k_message_face);
        fill(cr.get(), { 0, layout.band_top, layout.client.cx, layout.client.cy }, k_band_face);
        fill(cr.get(), { 0, layout.band_top, layout.client.cx, layout.band_top + 1 }, k_band_edge);
        if (box->kind.icon != Icon::None)
            paint_icon(cr.get(), box->kind.icon, layout.icon);
        // The text is laid out at the width lay_out measured, so it wraps at the same places that
        // were measured.
        LayoutPtr text = text_layout(cr.get(), box->text, layout.text.right - layout.text.left);
        show_layout(cr.get(), text.get(), layout.text.left, layout.text.top, k_text_colour);
    }

    // A button's state in its window's user data.
    constexpr LONG_PTR k_button_held = 1; // pressed with the left button, which is still down
    constexpr LONG_PTR k_button_pushed = 2; // shown pushed: held with the pointer over it

    // The focused button has a 2-pixel border in the focus colour instead of a 1-pixel plain one.
    // The face turns the pushed colour only while k_button_pushed is set.
    void paint_button(HWND hwnd, HDC dc)
    {
        CairoPtr cr = cairo_for_dc(dc);
        if (!cr)
            return;
        RECT client {};
        GetClientRect(hwnd, &client);
        bool const focused = GetFocus() == hwnd;
        bool const pushed = (GetWindowLongPtrW(hwnd, GWLP_USERDATA) & k_button_pushed) != 0;
        fill(cr.get(), client, focused ? k_button_focus_edge : k_button_edge);
        RECT face = client;
        InflateRect(&face, focused ? -2 : -1, focused ? -2 : -1);
        fill(cr.get(), face, pushed ? k_button_pushed_face : k_button_face);
        // The caption is read back from the window text that create_box gave the button, and
        // centred in the client area.
        wchar_t caption[64] {};
        GetWindowTextW(hwnd, caption, 64);
        LayoutPtr text = mnemonic_layout(cr.get(), caption);
        SIZE const size = layout_size(text.get());
        show_layout(cr.get(), text.get(), (client.right - size.cx) / 2,
            (client.bottom - size.cy) / 2, k_text_colour);
    }

    // EndPaint is called even when BeginPaint gave no DC; with a null hdc it returns at once.
    template<typename Painter>
    LRESULT on_paint(HWND hwnd, Painter painter)
    {
        PAINTSTRUCT paint {};
        HDC dc = BeginPaint(hwnd, &paint);
        if (dc)
            painter(hwnd, dc);
        EndPaint(hwnd, &paint);
        return 0;
    }

    // ---- Window procedures ----------------------------------------------------------------------

    void set_button_state(HWND hwnd, LONG_PTR state)
    {
        if (GetWindowLongPtrW(hwnd, GWLP_USERDATA) == state)
            return;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, state);
        InvalidateRect(hwnd, nullptr, FALSE);
    }

    // The mouse position is in client coordinates, so it is tested against the client rectangle.
    bool pointer_inside(HWND hwnd, LPARAM lParam)
    {
        RECT client {};
        GetClientRect(hwnd, &client);
        return PtInRect(&client, { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) }) != FALSE;
    }

    LRESULT button_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
        case WM_PAINT:
            return on_paint(hwnd, paint_button);
        // Returning nonzero makes BeginPaint report fErase as FALSE. paint_button covers the whole
        // client area anyway.
        case WM_ERASEBKGND:
            return 1;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // Capture keeps the mouse-up coming here even when it happens outside the button, so a
            // press dragged off and released elsewhere is not a click.
            SetFocus(hwnd);
            SetCapture(hwnd);
            set_button_state(hwnd, k_button_held | k_button_pushed);
            return 0;
        case WM_MOUSEMOVE:
            // While held, the pushed look follows the pointer in and out of the button.
            if (GetWindowLongPtrW(hwnd, GWLP_USERDATA) & k_button_held)
                set_button_state(
                    hwnd, k_button_held | (pointer_inside(hwnd, lParam) ? k_button_pushed : 0));
            return 0;
        case WM_LBUTTONUP: {
            // A click needs both a press that began here and a release inside. The state is read
            // before it is cleared below.
            bool const clicked = (GetWindowLongPtrW(hwnd, GWLP_USERDATA) & k_button_held) != 0
                && pointer_inside(hwnd, lParam);
            set_button_state(hwnd, 0);
            if (GetCapture() == hwnd)
                ReleaseCapture();
            if (clicked)
                finish(GetParent(hwnd), GetDlgCtrlID(hwnd));
            return 0;
        }
        // Losing the capture in the middle of a press drops it, so a later release is not taken as
        // a click.
        case WM_CAPTURECHANGED:
            set_button_state(hwnd, 0);
            return 0;
        case WM_KEYDOWN:
            // Return and Space answer with the focused button. Other keys go to the box's key
            // handling.
            if (wParam == VK_RETURN || wParam == VK_SPACE)
                finish(GetParent(hwnd), GetDlgCtrlID(hwnd));
            else
                on_key(GetParent(hwnd), wParam);
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }

    LRESULT box_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
        case WM_PAINT:
            return on_paint(hwnd, paint_box);
        case WM_ERASEBKGND:
            return 1;
        case WM_KEYDOWN:
            on_key(hwnd, wParam);
            return 0;
        // Alt+F4 and the close box give the escape answer. When that is 0, finish ignores it and
        // the box stays up.
        case WM_CLOSE:
            if (Box* box = box_of(hwnd))
                finish(hwnd, box->kind.escape_answer);
            return 0;
        case WM_DESTROY:
            // Gone while up (its owner went): wake the box's loop, which may be waiting.
            if (Box* box = box_of(hwnd); box && !box->done)
                PostMessageW(nullptr, WM_NULL, 0, 0);
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }

    // ---- Running it -----------------------------------------------------------------------------

    HWND create_box(Box& box, HWND owner, const std::wstring& caption, UINT type)
    {
        DWORD const style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        DWORD const ex_style
            = WS_EX_DLGMODALFRAME | ((type & (MB_TOPMOST | MB_SYSTEMMODAL)) ? WS_EX_TOPMOST : 0);
        RECT rect { 0, 0, box.layout.client.cx, box.layout.client.cy };
        AdjustWindowRectEx(&rect, style, FALSE, ex_style);
        HWND hwnd = CreateWindowExW(ex_style, k_box_class, caption.c_str(), style, 0, 0,
            rect.right - rect.left, rect.bottom - rect.top, owner, nullptr, nullptr, nullptr);
        if (!hwnd)
            return nullptr;
        // Set after CreateWindowExW returns, so messages sent during creation find no Box. Every
        // handler checks for that.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&box));
        for (std::size_t i = 0; i < box.kind.buttons.size(); ++i) {
            RECT const& r = box.layout.buttons[i];
            // The HMENU of a child window is its control id. That lets GetDlgItem and GetDlgCtrlID
            // map between buttons and answers.
            CreateWindowExW(0, k_button_class, box.kind.buttons[i].text,
                WS_CHILD | WS_VISIBLE | WS_TABSTOP, r.left, r.top, r.right - r.left,
                r.bottom - r.top, hwnd,
                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(box.kind.buttons[i].id)), nullptr,
                nullptr);
        }
        // With no escape answer, the close command is turned off so the caption's close box cannot
        // be used.
        if (box.kind.escape_answer == 0)
            enable_system_command(hwnd, SC_CLOSE, false);
        return hwnd;
    }

    // The box's own loop, until an answer, the box's end or WM_QUIT (passed on to the loop
    // outside).
    void run_box(HWND hwnd, Box& box)
    {
        MSG msg {};
        while (!box.done && IsWindow(hwnd)) {
            // GetMessageW returns 0 for WM_QUIT and -1 on failure. In both cases the loop stops
            // with done still false.
            BOOL const got = GetMessageW(&msg, nullptr, 0, 0);
            if (got == 0) {
                // Posts the quit again with the same exit code, so the outer loop still ends.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            if (got < 0)
                return;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    // The owner comes back before the box goes, so that it takes the activation.
    void end_box(HWND hwnd, HWND owner, bool owner_disabled)
    {
        if (owner_disabled && IsWindow(owner))
            EnableWindow(owner, TRUE);
        if (IsWindow(hwnd)) {
            // The user data is cleared first, so WM_DESTROY finds no Box and posts nothing. Later
            // messages also cannot reach the Box, which is about to go out of scope with show_box.
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            DestroyWindow(hwnd);
        }
    }

    // Sequence: lay out, create, centre, disable the owner, show, focus the default button, run
    // the loop, then end. The answer is the button chosen; when the loop ended some other way, it
    // is the escape answer, which may be 0.
    int show_box(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type,
        BoxKind kind, std::size_t log_index)
    {
        register_own_class(k_box_class, &box_proc);
        register_own_class(k_button_class, &button_proc);
        Box box;
        box.kind = std::move(kind);
        box.text = text;
        box.layout = lay_out(box.kind, text, caption);
        HWND hwnd = create_box(box, owner, caption, type);
        if (!hwnd)
            return 0;
        auto& log = state().message_boxes;
        // Records the window in the log entry that MessageBoxW made for this call, if that entry
        // still exists.
        if (log_index < log.size())
            log[log_index].window = hwnd;
        center_window(hwnd);
        // The owner is disabled only if it was enabled, so end_box re-enables only what this call
        // disabled.
        bool const owner_disabled = owner && IsWindowEnabled(owner);
        if (owner_disabled)
            EnableWindow(owner, FALSE);
        ShowWindow(hwnd, SW_SHOWNORMAL);
        SetFocus(GetDlgItem(hwnd, box.kind.buttons[box.kind.default_index].id));
        UpdateWindow(hwnd);
        run_box(hwnd, box);
        end_box(hwnd, owner, owner_disabled);
        return box.done ? box.answer : box.kind.escape_answer;
    }

} // namespace
} // namespace platform::win

using namespace platform::win;

// Every call is logged before it is answered. A queued scripted answer is taken first-in
// first-out, and no window is made for it. Otherwise the box is shown over the owner's top-level
// window. Errors return 0 with the last error set.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    auto& s = state();
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    auto kind = box_kind(type);
    if (!kind) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring const message = text ? text : L"";
    // A null caption gets the title "Error". A null text becomes an empty message.
    std::wstring const title = caption ? caption : L"Error";
    HWND const root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    s.message_boxes.push_back({ owner, message, title, type, 0, nullptr });
    std::size_t const index = s.message_boxes.size() - 1;
    int answer = 0;
    if (!s.message_box_answers.empty()) {
        answer = s.message_box_answers.front();
        s.message_box_answers.pop_front();
    } else {
        answer = show_box(root, message, title, type, std::move(*kind), index);
    }
    // The log entry is looked up by index again after the box has run, rather than kept as a
    // reference.
    if (index < s.message_boxes.size())
        s.message_boxes[index].answer = answer;
    return answer;
}
