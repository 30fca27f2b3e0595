// The frame drawn around the client area of windows with a caption: the caption and its boxes,
// the window's icon, the default hit test, painting (the title through Pango, active and inactive
// looks, a pushed box), and the caption drags and box presses the input routing runs.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Surface.h"
#include "platform/win/WinUser.h"
#include "platform/win/internal/Draw.h"
#include "platform/win/internal/State.h"

#include <memory>
#include <string>

namespace platform::win {
namespace {

    // Each caption box is this many pixels wide. The minimize box sits one full box width to the
    // left of the close box, and the title stops at whichever box is leftmost.
    constexpr int k_box_width = 40;
    constexpr int k_title_indent = 10;
    constexpr int k_title_gap = 6;
    constexpr int k_icon_size = 16;
    constexpr int k_icon_slack = 3; // the icon takes clicks this far around it
    constexpr int k_keyboard_move_step = 8; // pixels an arrow key moves a window

    // One colour set for the frame. paint_frame_into chooses the active or the inactive set from
    // w.frame_active, and paint_box uses pushed_face and glyph from the same set.
    struct FrameLook {
        std::uint32_t face;
        std::uint32_t edge; // the window's outer edge
        std::uint32_t inner_edge; // around the client area
        std::uint32_t text;
        std::uint32_t glyph;
        std::uint32_t pushed_face;
    };
    constexpr FrameLook k_active_look { 0xFFD9E6F5, 0xFF3C6EA8, 0xFFA9BDD6, 0xFF000000, 0xFF1E1E1E,
        0xFFAFC3DB };
    constexpr FrameLook k_inactive_look { 0xFFEEEEEE, 0xFFA0A0A0, 0xFFC8C8C8, 0xFF7A7A7A,
        0xFF7A7A7A, 0xFFD0D0D0 };
    // These two colours are used only for the close box. While it is pushed they replace the
    // look's pushed face and glyph.
    constexpr std::uint32_t k_pushed_close_face = 0xFFC42B1C;
    constexpr std::uint32_t k_pushed_close_glyph = 0xFFFFFFFF;
    constexpr std::uint32_t k_greyed_glyph = 0xFFB4B4B4; // a box whose command is greyed

    // PtInRect counts the left and top edges as inside but not the right and bottom ones. A box's
    // right column and bottom row therefore fall to the next test.
    bool point_in(const RECT& r, POINT p)
    {
        return PtInRect(&r, p) != FALSE;
    }

    // The close box exists whenever the window has a caption and WS_SYSMENU. The minimize box also
    // needs WS_MINIMIZEBOX, and any other code yields false.
    bool has_box(const Window& w, UINT box)
    {
        if (!has_caption(w) || (w.style & WS_SYSMENU) == 0)
            return false;
        return box == HTCLOSE || (box == HTMINBUTTON && (w.style & WS_MINIMIZEBOX) != 0);
    }

    // The title runs from after the icon, or from the indent when there is no icon, to k_title_gap
    // short of the leftmost box. Example: a width of 300 gives a close box of 259..299 and a
    // minimize box of 219..259. With the icon at 10..26, the title spans 32..213.
    RECT title_rect(const Window& w)
    {
        RECT const caption = caption_rect(w);
        int right = caption.right - w.margins.right;
        // Minimize is tried first because it lies left of close. The first box found is therefore
        // the leftmost one.
        for (UINT box : { UINT { HTMINBUTTON }, UINT { HTCLOSE } }) {
            RECT const r = caption_box_rect(w, box);
            if (!IsRectEmpty(&r)) {
                right = r.left;
                break;
            }
        }
        RECT const icon = caption_icon_rect(w);
        int const left
            = IsRectEmpty(&icon) ? caption.left + k_title_indent : icon.right + k_title_gap;
        return { left, caption.top, right - k_title_gap, caption.bottom };
    }

    // The window's small icon, else its large one, else its class's, else the stock one.
    std::shared_ptr<Surface> caption_icon(const Window& w)
    {
        for (HICON icon : { w.icons[ICON_SMALL], w.icons[ICON_BIG], w.window_class->icon }) {
            // A handle whose surface cannot be made falls through to the next candidate rather
            // than ending the search.
            if (auto surface = icon ? icon_surface(icon) : nullptr)
                return surface;
        }
        // The stock icon is loaded once, on the first call that gets this far, and is reused after
        // that.
        static HICON s_stock = LoadIconW(nullptr, IDI_APPLICATION);
        return s_stock ? icon_surface(s_stock) : nullptr;
    }

    // The surface is scaled to fill the icon rectangle. Surfaces with no width or height are
    // skipped, which also keeps the scale divisions away from zero.
    void paint_caption_icon(cairo_t* cr, const Window& w)
    {
        RECT const r = caption_icon_rect(w);
        auto icon = IsRectEmpty(&r) ? nullptr : caption_icon(w);
        if (!icon || icon->width() <= 0 || icon->height() <= 0)
            return;
        cairo_save(cr);
        cairo_translate(cr, r.left, r.top);
        // Example: a 32x32 icon drawn into the 16x16 rectangle is scaled by 0.5 on each axis.
        cairo_scale(cr, static_cast<double>(r.right - r.left) / icon->width(),
            static_cast<double>(r.bottom - r.top) / icon->height());
        cairo_set_source_surface(cr, icon->cairo_surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
    }

    // One line of the window text, ellipsized at its end to fit `width` pixels.
    LayoutPtr title_layout(cairo_t* cr, const Window& w, int width)
    {
        LayoutPtr layout = text_layout(cr, w.text);
        if (!layout)
            return nullptr;
        pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
        // Pango measures width in its own units, hence the multiplication. Ellipsizing takes
        // effect only once a width is set.
        pango_layout_set_width(layout.get(), width * PANGO_SCALE);
        pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
        return layout;
    }

    // The title is drawn vertically centred in title_rect and clipped to it, so a layout taller
    // than the caption cannot spill onto the boxes.
    void paint_title(cairo_t* cr, const Window& w, std::uint32_t colour)
    {
        RECT const area = title_rect(w);
        int const width = area.right - area.left;
        if (w.text.empty() || width <= 0)
            return;
        LayoutPtr layout = title_layout(cr, w, width);
        if (!layout)
            return;
        int text_width = 0;
        int text_height = 0;
        pango_layout_get_pixel_size(layout.get(), &text_width, &text_height);
        cairo_save(cr);
        cairo_rectangle(cr, area.left, area.top, width, area.bottom - area.top);
        cairo_clip(cr);
        set_colour(cr, colour);
        // Example: a 31-pixel caption with a 16-pixel line of text starts the text 7 pixels below
        // the caption top.
        cairo_move_to(cr, area.left, area.top + (area.bottom - area.top - text_height) / 2);
        pango_cairo_show_layout(cr, layout.get());
        cairo_restore(cr);
    }

    // A box is drawn as pushed only while a box press runs on this window and this box and the
    // pointer is over it (track.pushed). A close box whose SC_CLOSE is disabled gets the greyed
    // glyph and no pushed face, even during a press.
    void paint_box(cairo_t* cr, const Window& w, UINT box, const FrameLook& look)
    {
        RECT const r = caption_box_rect(w, box);
        if (IsRectEmpty(&r))
            return;
        auto const& track = state().frame_track;
        bool const pushed = track.kind == FrameTrack::Kind::Box && track.hwnd == w.handle
            && track.box == box && track.pushed;
        std::uint32_t glyph = look.glyph;
        if (box == HTCLOSE && !system_command_enabled(w, SC_CLOSE))
            glyph = k_greyed_glyph;
        else if (pushed) {
            fill(cr, r, box == HTCLOSE ? k_pushed_close_face : look.pushed_face);
            if (box == HTCLOSE)
                glyph = k_pushed_close_glyph;
        }
        // Close is drawn as a 10x10 cross, minimize as a 10-pixel horizontal bar. The bar's
        // half-pixel offset puts a one-pixel line inside a single pixel row when cy is a whole
        // number.
        double const cx = (r.left + r.right) / 2.0;
        double const cy = (r.top + r.bottom) / 2.0;
        set_colour(cr, glyph);
        cairo_set_line_width(cr, box == HTCLOSE ? 1.4 : 1.0);
        if (box == HTCLOSE) {
            cairo_move_to(cr, cx - 5, cy - 5);
            cairo_line_to(cr, cx + 5, cy + 5);
            cairo_move_to(cr, cx + 5, cy - 5);
            cairo_line_to(cr, cx - 5, cy + 5);
        } else {
            cairo_move_to(cr, cx - 5, cy + 0.5);
            cairo_line_to(cr, cx + 5, cy + 0.5);
        }
        cairo_stroke(cr);
    }

    // The top and bottom bands span the full width, and the side bands fill only the height
    // between them. SOURCE makes the face replace the surface pixels, alpha included. OVER is
    // restored before the outlines and caption parts are blended on top.
    void paint_frame_into(cairo_t* cr, const Window& w)
    {
        RECT const& m = w.margins;
        int const width = w.width();
        int const height = w.height();
        FrameLook const& look = w.frame_active ? k_active_look : k_inactive_look;
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        fill(cr, { 0, 0, width, m.top }, look.face);
        fill(cr, { 0, height - m.bottom, width, height }, look.face);
        fill(cr, { 0, m.top, m.left, height - m.bottom }, look.face);
        fill(cr, { width - m.right, m.top, width, height - m.bottom }, look.face);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        outline(cr, { 0, 0, width, height }, look.edge);
        // The inner outline lies one pixel outside the client area, so it is drawn only when every
        // margin has room for it.
        if (m.left > 1 && m.top > 1 && m.right > 1 && m.bottom > 1)
            outline(cr, { m.left - 1, m.top - 1, width - m.right + 1, height - m.bottom + 1 },
                look.inner_edge);
        // Caption parts are painted in order icon, title, minimize box, close box.
        if (!has_caption(w))
            return;
        paint_caption_icon(cr, w);
        paint_title(cr, w, look.text);
        paint_box(cr, w, HTMINBUTTON, look);
        paint_box(cr, w, HTCLOSE, look);
    }

    bool frame_is_empty(const Window& w)
    {
        RECT const& m = w.margins;
        return m.left == 0 && m.top == 0 && m.right == 0 && m.bottom == 0;
    }

    // While a window holds SetCapture, the backend grab belongs to that capture. A frame track
    // then neither takes nor drops the grab.
    void capture_backend_mouse(bool capture)
    {
        if (!state().capture)
            display_backend().capture_mouse(capture);
    }

    // A new drag or press replaces whatever ran before and takes the mouse from its capture.
    void take_mouse()
    {
        // ReleaseCapture sends WM_CAPTURECHANGED, which runs window code. Callers must look their
        // window up again afterwards.
        end_frame_track();
        if (state().capture)
            ReleaseCapture();
    }

} // namespace

// A caption is inferred from the top margin being larger than the bottom one. Margins of 1/31/1/1
// give a 31-pixel caption, while equal margins give none.
bool has_caption(const Window& window)
{
    return window.margins.top > window.margins.bottom;
}

RECT caption_rect(const Window& window)
{
    if (!has_caption(window))
        return {};
    return { 0, 0, window.width(), window.margins.top };
}

RECT caption_icon_rect(const Window& window)
{
    if (!has_caption(window) || (window.style & WS_SYSMENU) == 0)
        return {};
    RECT const caption = caption_rect(window);
    // Example: a 31-pixel caption puts the 16-pixel icon at top (31-16)/2 = 7 and left 10.
    int const top = caption.top + (caption.bottom - caption.top - k_icon_size) / 2;
    int const left = caption.left + k_title_indent;
    return { left, top, left + k_icon_size, top + k_icon_size };
}

// The close box ends one pixel in from the right edge, with minimize directly to its left. Both
// run from 1 pixel below the caption top to 2 pixels above its bottom. A box that would reach into
// the left margin is dropped. Example: at width 60 with a left margin of 1, close is 19..59, and
// minimize at -21..19 becomes empty.
RECT caption_box_rect(const Window& window, UINT box)
{
    if (!has_box(window, box))
        return {};
    RECT const caption = caption_rect(window);
    int right = caption.right - 1;
    if (box == HTMINBUTTON)
        right -= k_box_width;
    RECT const r { right - k_box_width, caption.top + 1, right, caption.bottom - 2 };
    if (r.left < window.margins.left || IsRectEmpty(&r))
        return {};
    return r;
}

// The point is tested in a fixed order: outside the window gives HTNOWHERE, then client gives
// HTCLIENT, any other non-caption part gives HTBORDER, then the boxes are checked, then the icon
// with its slack gives HTSYSMENU, and the rest is HTCAPTION. There are no resize codes.
UINT frame_hit_code(const Window& window, POINT screen)
{
    RECT const on_screen = window_rect_on_screen(window);
    if (!point_in(on_screen, screen))
        return HTNOWHERE;
    POINT const p { screen.x - on_screen.left, screen.y - on_screen.top };
    RECT const& m = window.margins;
    RECT const client { m.left, m.top, m.left + window.client_width(),
        m.top + window.client_height() };
    if (point_in(client, p))
        return HTCLIENT;
    if (!point_in(caption_rect(window), p))
        return HTBORDER;
    for (UINT box : { UINT { HTCLOSE }, UINT { HTMINBUTTON } }) {
        if (point_in(caption_box_rect(window, box), p))
            return box;
    }
    RECT icon = caption_icon_rect(window);
    InflateRect(&icon, k_icon_slack, k_icon_slack);
    return point_in(icon, p) ? HTSYSMENU : HTCAPTION;
}

// Only top-level windows with a surface and non-zero margins are painted. The frame is drawn over
// the surface's margin pixels, which are then flushed.
void paint_frame(Window& top)
{
    if (!top.surface || top.is_child() || frame_is_empty(top))
        return;
    CairoPtr cr(cairo_create(top.surface->cairo_surface()));
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
        return;
    paint_frame_into(cr.get(), top);
    cairo_surface_flush(top.surface->cairo_surface());
    top.ink_known = false;
}

// Paints the frame and presents the window at once. Box presses use this so a pushed-state change
// shows immediately.
void repaint_frame(HWND hwnd)
{
    Window* w = find(hwnd);
    if (!w || w->is_child() || !w->surface || frame_is_empty(*w))
        return;
    paint_frame(*w);
    present(*w, nullptr);
}

// A pointer move needs the left button down, whereas a keyboard move does not. Example: a cursor
// at (500,300) over a window at (400,280) gives grab (100,20); the pointer at (520,310) then
// places the window at (420,290).
bool begin_frame_move(HWND hwnd, bool from_keyboard)
{
    auto& s = state();
    Window* w = find(hwnd);
    if (!w || w->is_child() || w->iconic() || !w->visible() || (!from_keyboard && !s.buttons[0]))
        return false;
    take_mouse();
    // take_mouse may have run window code that destroyed the window.
    w = find(hwnd);
    if (!w)
        return false;
    FrameTrack track;
    track.kind = FrameTrack::Kind::Move;
    track.hwnd = hwnd;
    track.grab = { s.cursor_pos.x - w->rect.left, s.cursor_pos.y - w->rect.top };
    track.keyboard = from_keyboard;
    // Keys already down at the start, such as the one that chose the move, are recorded so their
    // repeats and release do not step the window.
    if (from_keyboard)
        track.held = s.keys_down;
    // The start rectangle is kept so that Escape, or a lost window, can put the window back.
    track.start = w->rect;
    s.frame_track = track;
    capture_backend_mouse(true);
    call_proc(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    return true;
}

bool begin_box_press(HWND hwnd, UINT box)
{
    auto& s = state();
    Window* w = find(hwnd);
    RECT const r = w ? caption_box_rect(*w, box) : RECT {};
    // A press needs the box to exist and the left button to be down.
    if (IsRectEmpty(&r) || !s.buttons[0])
        return false;
    take_mouse();
    FrameTrack track;
    track.kind = FrameTrack::Kind::Box;
    track.hwnd = hwnd;
    track.box = box;
    // The press starts pushed, and the repaint shows it pushed right away.
    track.pushed = true;
    s.frame_track = track;
    capture_backend_mouse(true);
    repaint_frame(hwnd);
    return true;
}

namespace {

    // Offers the dragged window its new top-left corner (WM_MOVING) and moves it there.
    void move_track_window(POINT top_left)
    {
        auto const& track = state().frame_track;
        Window* w = find(track.hwnd);
        if (track.kind != FrameTrack::Kind::Move || !w)
            return;
        RECT proposed { top_left.x, top_left.y, top_left.x + w->width(), top_left.y + w->height() };
        // An unchanged position sends no WM_MOVING and makes no SetWindowPos call.
        if (proposed.left == w->rect.left && proposed.top == w->rect.top)
            return;
        // track refers into the shared state, which window code may end or replace. The handle is
        // therefore copied before WM_MOVING. The window procedure may edit proposed, and its left
        // and top are what SetWindowPos applies.
        HWND const hwnd = track.hwnd;
        call_proc(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&proposed));
        SetWindowPos(hwnd, nullptr, proposed.left, proposed.top, 0, 0,
            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

} // namespace

void move_with_pointer(POINT screen)
{
    auto const& track = state().frame_track;
    // The window's top-left corner is the pointer less the grab offset taken when the move began.
    move_track_window({ screen.x - track.grab.x, screen.y - track.grab.y });
}

void move_with_key(UINT virtual_key, bool down)
{
    auto& track = state().frame_track;
    Window* w = find(track.hwnd);
    if (track.kind != FrameTrack::Kind::Move || !track.keyboard || !w)
        return;
    // Key-ups never step the window, and neither do keys that were held when the move began (a
    // held key's release is consumed here).
    if (is_held_key_event(track.held, virtual_key, down) || !down)
        return;
    POINT step {};
    switch (virtual_key) {
    case VK_LEFT:
        step.x = -k_keyboard_move_step;
        break;
    case VK_RIGHT:
        step.x = k_keyboard_move_step;
        break;
    case VK_UP:
        step.y = -k_keyboard_move_step;
        break;
    case VK_DOWN:
        step.y = k_keyboard_move_step;
        break;
    // Enter keeps the window where it is; Escape returns it to its start.
    case VK_RETURN:
        end_frame_track();
        return;
    case VK_ESCAPE:
        end_frame_track(true);
        return;
    default:
        return;
    }
    // The pointer, when it moves on, carries the window from its new place.
    track.grab = { track.grab.x - step.x, track.grab.y - step.y };
    move_track_window({ w->rect.left + step.x, w->rect.top + step.y });
}

void set_box_pushed(bool pushed)
{
    auto& track = state().frame_track;
    // Repaints only when the state changes, so moves that stay over or off the box draw nothing.
    if (track.kind != FrameTrack::Kind::Box || track.pushed == pushed)
        return;
    track.pushed = pushed;
    repaint_frame(track.hwnd);
}

void end_frame_track(bool restore)
{
    auto& s = state();
    // The track is copied and cleared before any call. SetWindowPos and window procedures that
    // re-enter then see no track and return early.
    FrameTrack const track = s.frame_track;
    if (track.kind == FrameTrack::Kind::None)
        return;
    s.frame_track = {};
    capture_backend_mouse(false);
    if (!find(track.hwnd))
        return;
    // For a box press, the repaint draws the box unpushed.
    if (track.kind == FrameTrack::Kind::Box) {
        repaint_frame(track.hwnd);
        return;
    }
    if (restore)
        SetWindowPos(track.hwnd, nullptr, track.start.left, track.start.top, 0, 0,
            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // SetWindowPos may have destroyed the window, so it is looked up again before WM_EXITSIZEMOVE.
    if (find(track.hwnd))
        call_proc(track.hwnd, WM_EXITSIZEMOVE, 0, 0);
}

} // namespace platform::win
