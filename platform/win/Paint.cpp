// Painting: update regions (a bounding box and an erase flag), BeginPaint/EndPaint on the
// top-level window's surface, presenting to the backend, and the composition of layered windows.
#include "platform/base/CString.h"
#include "platform/gdi/Surface.h"
#include "platform/win/WinUser.h"
#include "platform/win/internal/State.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace platform::win {
namespace {

    // What a new or resized top-level surface is filled with before anything paints.
    constexpr std::uint32_t k_client_colour = 0xFFFFFFFF;
    // What compose_screen shows where no window covers the screen.
    constexpr std::uint32_t k_screen_colour = 0xFF000000;
    // Rows blended into a window's pixels at a time for a present (what they cover is saved).
    constexpr LONG k_blend_band_rows = 64;

    // A rectangle in surface coordinates and its pixels row by row, width times height of them.
    struct SavedPixels {
        RECT rect {};
        std::vector<std::uint32_t> pixels;
    };

    // Kept for each open DC, keyed by the DC's handle value, from open_dc until close_dc.
    struct OpenDc {
        HWND hwnd { nullptr };
        std::shared_ptr<Surface> surface;
        // The area that close_dc presents when the DC is released.
        RECT dirty {}; // surface coordinates
        // Pixels of clipping children saved when the DC opened, put back when it closes.
        std::vector<SavedPixels> saved;
    };

    std::map<std::uintptr_t, OpenDc>& open_dcs()
    {
        static std::map<std::uintptr_t, OpenDc> s_dcs;
        return s_dcs;
    }

    // The window's client rectangle in the surface coordinates of its top-level window.
    RECT client_in_surface(const Window& w)
    {
        Window* top = find(root_of(w.handle));
        POINT origin = client_origin_on_screen(w);
        if (top) {
            origin.x -= top->rect.left;
            origin.y -= top->rect.top;
        }
        return { origin.x, origin.y, origin.x + w.client_width(), origin.y + w.client_height() };
    }

    // What of the client rectangle shows through every ancestor's client area.
    RECT visible_client_in_surface(const Window& w)
    {
        RECT clip = client_in_surface(w);
        for (Window* p = w.is_child() ? find(w.parent) : nullptr; p;
             p = p->is_child() ? find(p->parent) : nullptr) {
            RECT parent_client = client_in_surface(*p);
            if (!IntersectRect(&clip, &clip, &parent_client))
                return { 0, 0, 0, 0 };
        }
        return clip;
    }

    // Callers flush the cairo surface first, so that the bytes copied are current.
    SavedPixels save_rect(Surface& surface, const RECT& r)
    {
        SavedPixels piece { r, {} };
        std::size_t const width = static_cast<std::size_t>(r.right - r.left);
        piece.pixels.resize(width * static_cast<std::size_t>(r.bottom - r.top));
        std::uint32_t* to = piece.pixels.data();
        for (int y = r.top; y < r.bottom; ++y, to += width)
            std::memcpy(to, surface.row(y) + r.left, width * sizeof(std::uint32_t));
        return piece;
    }

    // Marks the surface dirty, because the pixels were written past cairo.
    void restore_rect(const SavedPixels& piece, Surface& surface)
    {
        int const width = piece.rect.right - piece.rect.left;
        auto source = piece.pixels.begin();
        for (int y = piece.rect.top; y < piece.rect.bottom; ++y, source += width)
            std::copy(source, source + width, surface.row(y) + piece.rect.left);
        cairo_surface_mark_dirty(surface.cairo_surface());
    }

    // For a WS_CLIPCHILDREN window, the pixels under each visible child inside the clip are saved
    // before the parent paints. Putting them back on close undoes whatever the parent drew over
    // its children. Child rects are in the parent's client coordinates, so they are shifted by the
    // client's surface origin.
    std::vector<SavedPixels> save_children(const Window& w, const RECT& clip, Surface& surface)
    {
        std::vector<SavedPixels> saved;
        if ((w.style & WS_CLIPCHILDREN) == 0)
            return saved;
        cairo_surface_flush(surface.cairo_surface());
        for (HWND child : w.children) {
            Window* c = find(child);
            if (!c || !c->visible())
                continue;
            RECT r = c->rect;
            RECT client = client_in_surface(w);
            OffsetRect(&r, client.left, client.top);
            if (!IntersectRect(&r, &r, &clip))
                continue;
            saved.push_back(save_rect(surface, r));
        }
        return saved;
    }

    void restore_children(const std::vector<SavedPixels>& saved, Surface& surface)
    {
        if (saved.empty())
            return;
        cairo_surface_flush(surface.cairo_surface());
        for (auto const& piece : saved)
            restore_rect(piece, surface);
    }

    // The surface is created on first need through on_top_level_resized. The DC draws with the
    // window's client top-left as its origin, clipped to `clip` in surface coordinates.
    HDC open_dc(Window& w, RECT clip, bool save)
    {
        Window* top = find(root_of(w.handle));
        if (!top)
            return nullptr;
        if (!top->surface)
            on_top_level_resized(*top);
        if (!top->surface)
            return nullptr;
        RECT const client = client_in_surface(w);
        HDC dc = create_surface_dc(top->surface, { client.left, client.top }, clip);
        if (!dc)
            return nullptr;
        OpenDc entry { w.handle, top->surface, clip, {} };
        if (save)
            entry.saved = save_children(w, clip, *top->surface);
        open_dcs()[reinterpret_cast<std::uintptr_t>(dc)] = std::move(entry);
        return dc;
    }

    // Order matters here. The DC is released before the saved child pixels go back over what it
    // drew. Then the top-level's cached ink is dropped, and the clip area is presented. The
    // present is skipped if the window's surface was replaced while the DC was open.
    void close_dc(HDC dc)
    {
        auto& dcs = open_dcs();
        auto it = dcs.find(reinterpret_cast<std::uintptr_t>(dc));
        if (it == dcs.end())
            return;
        OpenDc entry = std::move(it->second);
        dcs.erase(it);
        release_surface_dc(dc);
        restore_children(entry.saved, *entry.surface);
        entry.saved = {}; // not held through the present
        Window* w = find(entry.hwnd);
        Window* top = w ? find(root_of(w->handle)) : nullptr;
        if (top)
            top->ink_known = false;
        if (top && top->surface == entry.surface)
            present(*top, &entry.dirty);
    }

    // How a layered window's pixels are blended: a key colour that leaves the target as it is, and
    // the constant alpha.
    struct BlendRule {
        bool keyed { false };
        std::uint32_t key_rgb { 0 };
        std::uint32_t alpha { 255 };

        explicit BlendRule(const Window& layered)
            : keyed((layered.layered_flags & LWA_COLORKEY) != 0)
            , key_rgb((GetRValue(layered.color_key) << 16) | (GetGValue(layered.color_key) << 8)
                  | GetBValue(layered.color_key))
            , alpha((layered.layered_flags & LWA_ALPHA) != 0 ? layered.alpha : 255)
        {
        }
        // Whether a (premultiplied) pixel leaves the target as it is.
        bool skips(std::uint32_t pixel) const
        {
            if (!keyed)
                return false;
            // An opaque pixel of the key colour, the usual case, needs no conversion.
            if (pixel == (0xFF000000 | key_rgb))
                return true;
            return (unpremultiply(pixel) & 0xFFFFFF) == key_rgb;
        }
    };

    // Blends a layered window's pixels over `target`, whose (0,0) is the screen point `origin`,
    // inside `area` of the target.
    void blend_layered(Surface& target, POINT origin, const Window& layered, const RECT& area)
    {
        if (!layered.surface)
            return;
        Surface& source = *layered.surface;
        cairo_surface_flush(source.cairo_surface());
        cairo_surface_flush(target.cairo_surface());
        BlendRule const rule(layered);
        int const dx = layered.rect.left - origin.x;
        int const dy = layered.rect.top - origin.y;
        // Only the rows and columns of the popup that land on the area are visited.
        int const x_begin = std::max({ 0, -dx, static_cast<int>(area.left) - dx });
        int const x_end
            = std::min({ source.width(), target.width() - dx, static_cast<int>(area.right) - dx });
        int const y_begin = std::max({ 0, -dy, static_cast<int>(area.top) - dy });
        int const y_end = std::min(
            { source.height(), target.height() - dy, static_cast<int>(area.bottom) - dy });
        for (int y = y_begin; y < y_end; ++y) {
            std::uint32_t const* from = source.row(y);
            std::uint32_t* to = target.row(y + dy);
            for (int x = x_begin; x < x_end; ++x) {
                if (rule.skips(from[x]))
                    continue;
                std::uint32_t const s = unpremultiply(from[x]);
                std::uint32_t const a = rule.alpha * (s >> 24) / 255;
                std::uint32_t const d = unpremultiply(to[x + dx]);
                auto mix = [&](int shift) {
                    std::uint32_t sc = (s >> shift) & 0xFF;
                    std::uint32_t dc = (d >> shift) & 0xFF;
                    return ((sc * a + dc * (255 - a) + 127) / 255) << shift;
                };
                // The result keeps the larger of the target's alpha and the blended alpha.
                std::uint32_t const out_alpha = std::max<std::uint32_t>(d >> 24, a);
                to[x + dx] = premultiply((out_alpha << 24) | mix(16) | mix(8) | mix(0));
            }
        }
        cairo_surface_mark_dirty(target.cairo_surface());
    }

    // Blends over the whole target.
    void blend_layered(Surface& target, POINT origin, const Window& layered)
    {
        blend_layered(target, origin, layered, RECT { 0, 0, target.width(), target.height() });
    }

    // The box of a layered window's pixels that change what they are blended over, in its
    // surface's coordinates; empty when none does.
    RECT ink_of(Window& layered)
    {
        if (layered.ink_known)
            return layered.ink;
        RECT ink {};
        if (Surface* source = layered.surface.get()) {
            cairo_surface_flush(source->cairo_surface());
            BlendRule const rule(layered);
            int left = source->width();
            int right = 0;
            int top = -1;
            int bottom = 0;
            for (int y = 0; y < source->height(); ++y) {
                std::uint32_t const* row = source->row(y);
                int x = 0;
                while (x < source->width() && rule.skips(row[x]))
                    ++x;
                if (x == source->width())
                    continue;
                int last = source->width() - 1;
                while (rule.skips(row[last]))
                    --last;
                left = std::min(left, x);
                right = std::max(right, last + 1);
                top = top < 0 ? y : top;
                bottom = y + 1;
            }
            if (top >= 0)
                ink = { left, top, right, bottom };
        }
        layered.ink = ink;
        layered.ink_known = true;
        return ink;
    }

    // The parts of `whole` outside `hole` (at most four rectangles).
    std::vector<RECT> outside(const RECT& whole, const RECT& hole)
    {
        RECT cut;
        if (!IntersectRect(&cut, &whole, &hole))
            return { whole };
        std::vector<RECT> parts;
        for (RECT const& part : { RECT { whole.left, whole.top, whole.right, cut.top },
                 RECT { whole.left, cut.bottom, whole.right, whole.bottom },
                 RECT { whole.left, cut.top, cut.left, cut.bottom },
                 RECT { cut.right, cut.top, whole.right, cut.bottom } }) {
            if (!IsRectEmpty(&part))
                parts.push_back(part);
        }
        return parts;
    }

    // Rows and columns that fall outside the target are dropped; a negative `at` shifts the source
    // up or left. const_cast is needed only because flush and row access take a non-const Surface.
    void copy_surface(const Surface& from, Surface& to, POINT at)
    {
        auto& source = const_cast<Surface&>(from);
        cairo_surface_flush(source.cairo_surface());
        cairo_surface_flush(to.cairo_surface());
        for (int y = 0; y < from.height(); ++y) {
            int const ty = y + at.y;
            if (ty < 0 || ty >= to.height())
                continue;
            int const x0 = std::max(0, -at.x);
            int const x1 = std::min(from.width(), to.width() - at.x);
            if (x1 <= x0)
                continue;
            std::copy(source.row(y) + x0, source.row(y) + x1, to.row(ty) + x0 + at.x);
        }
        cairo_surface_mark_dirty(to.cairo_surface());
    }

    // Visible layered windows owned by `top`, lowest first.
    std::vector<Window*> layered_over(const Window& top)
    {
        std::vector<Window*> result;
        auto const& tops = state().top_levels;
        for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
            Window* w = find(*it);
            if (w && w->owner == top.handle && w->is_layered() && w->visible() && !w->iconic())
                result.push_back(w);
        }
        return result;
    }

    // Owned layered windows have no backend surface of their own; they reach the screen through
    // their owner's present.
    bool presents_itself(const Window& top)
    {
        return !top.is_child() && !(top.is_layered() && top.owner);
    }

} // namespace

// The update area is a single bounding box in client coordinates that grows by union. Two small
// far-apart rectangles therefore leave a large update. A wanted erase stays set until painting
// clears it.
void invalidate(Window& window, const RECT* client_rect, bool erase, bool children)
{
    RECT client { 0, 0, window.client_width(), window.client_height() };
    RECT r = client;
    if (client_rect && !IntersectRect(&r, client_rect, &client))
        return;
    if (IsRectEmpty(&r))
        return;
    if (window.has_update)
        UnionRect(&window.update, &window.update, &r);
    else
        window.update = r;
    window.has_update = true;
    window.erase = window.erase || erase;
    if (!children)
        return;
    // Each visible child gets the overlap in its own client coordinates. Its own children follow
    // only when it does not clip them.
    for (HWND child : window.children) {
        Window* c = find(child);
        if (!c || !c->visible())
            continue;
        RECT child_client { c->rect.left + c->margins.left, c->rect.top + c->margins.top, 0, 0 };
        child_client.right = child_client.left + c->client_width();
        child_client.bottom = child_client.top + c->client_height();
        RECT overlap;
        if (!IntersectRect(&overlap, &r, &child_client))
            continue;
        OffsetRect(&overlap, -child_client.left, -child_client.top);
        invalidate(*c, &overlap, erase, (c->style & WS_CLIPCHILDREN) == 0);
    }
}

// Resizing makes a new surface only when the size changed, with at least 1x1. The surface is
// always refilled, the frame repainted and the whole window invalidated with erase. If creation
// fails, the old surface is left untouched.
void on_top_level_resized(Window& window)
{
    int const width = std::max(1, window.width());
    int const height = std::max(1, window.height());
    if (!window.surface || window.surface->width() != width || window.surface->height() != height) {
        auto surface = Surface::create(width, height);
        if (!surface)
            return;
        window.surface = surface;
    }
    window.surface->fill(k_client_colour);
    window.ink_known = false;
    paint_frame(window);
    invalidate(window, nullptr, true, true);
}

// Only windows that present themselves get a backend surface, and only once. present sends nothing
// until backend_shown is set.
void ensure_backend_surface(Window& top)
{
    auto& s = state();
    if (!presents_itself(top) || top.backend_surface)
        return;
    top.backend_surface
        = display_backend().create_surface(top.rect, platform::wide_to_utf8(top.text));
    top.backend_shown = false;
    (void)s;
}

// The backend surface is always dropped, but the pixel surface is dropped only for a window that
// is dead or being destroyed.
void release_window_surface(Window& window)
{
    auto& s = state();
    if (window.backend_surface && s.backend)
        s.backend->destroy_surface(window.backend_surface);
    window.backend_surface = 0;
    window.backend_shown = false;
    if (window.dead || window.destroying)
        window.surface.reset();
}

// A child presents nothing. An owned layered window presents its owner in full instead. Otherwise
// the dirty area, cut to the surface, is sent. Where popup ink meets it, popups are blended in
// band by band: save, blend, send, restore, so the window's own pixels never keep popup pixels.
void present(Window& top, const RECT* surface_rect)
{
    if (top.is_child())
        return;
    if (!presents_itself(top)) {
        if (Window* owner = find(top.owner))
            present(*owner, nullptr);
        return;
    }
    if (!top.surface || !top.visible() || top.iconic() || !top.backend_shown)
        return;
    RECT full { 0, 0, top.surface->width(), top.surface->height() };
    RECT dirty = full;
    if (surface_rect && !IntersectRect(&dirty, surface_rect, &full))
        return;
    // The popups are blended only where their ink meets what is presented; the rest goes out as
    // the window's own pixels.
    auto popups = layered_over(top);
    // The bounding box of all popups' ink within the dirty area, in the top-level's surface
    // coordinates.
    RECT blended {};
    for (Window* popup : popups) {
        RECT ink = ink_of(*popup);
        OffsetRect(&ink, popup->rect.left - top.rect.left, popup->rect.top - top.rect.top);
        if (IntersectRect(&ink, &ink, &dirty))
            UnionRect(&blended, &blended, &ink);
    }
    cairo_surface_flush(top.surface->cairo_surface());
    auto send = [&top](const RECT& area) {
        display_backend().present(top.backend_surface, area, top.surface->pixels(),
            top.surface->width(), top.surface->height(), top.surface->stride());
    };
    if (IsRectEmpty(&blended)) {
        send(dirty);
        return;
    }
    for (RECT const& part : outside(dirty, blended))
        send(part);
    // The popups are blended into the window's own pixels for the moment of the present, a band
    // of rows at a time, and what they covered is put back afterwards.
    for (LONG top_row = blended.top; top_row < blended.bottom; top_row += k_blend_band_rows) {
        RECT const band { blended.left, top_row, blended.right,
            std::min<LONG>(blended.bottom, top_row + k_blend_band_rows) };
        SavedPixels const under = save_rect(*top.surface, band);
        for (Window* popup : popups)
            blend_layered(*top.surface, { top.rect.left, top.rect.top }, *popup, band);
        cairo_surface_flush(top.surface->cairo_surface());
        send(band);
        restore_rect(under, *top.surface);
    }
}

// A moved window's popups sit somewhere else over it, so it is presented in full, but only when it
// has any.
void present_moved(Window& top)
{
    if (presents_itself(top) && !layered_over(top).empty())
        present(top, nullptr);
}

void present_layered_change(Window& window)
{
    if (window.is_child())
        return;
    // The layered pixels or blend settings may have changed, so the cached ink is dropped before
    // presenting.
    window.ink_known = false;
    if (window.owner) {
        if (Window* owner = find(window.owner))
            present(*owner, nullptr);
        return;
    }
    present(window, nullptr);
}

// Screen point to surface coordinates; 0 when the window has no surface.
std::uint32_t surface_pixel_at(const Window& top, POINT screen)
{
    if (!top.surface)
        return 0;
    return top.surface->pixel(screen.x - top.rect.left, screen.y - top.rect.top);
}

} // namespace platform::win

using namespace platform::win;

// A null window invalidates every top-level window in full, with its children. For a real window,
// children are included only when it does not clip them.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    if (!hwnd) {
        for (HWND top : state().top_levels) {
            if (Window* w = find(top))
                invalidate(*w, nullptr, erase != FALSE, true);
        }
        return TRUE;
    }
    Window* w = find(hwnd);
    if (!w)
        return FALSE;
    invalidate(*w, rect, erase != FALSE, (w->style & WS_CLIPCHILDREN) == 0);
    return TRUE;
}

// The update is one box, so it is cleared only by a null rect or a rect that covers the whole box.
// Covering part of it changes nothing. For example, an update of 0,0,50,50 stays as it is after
// validating 0,0,20,20.
BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    Window* w = find(hwnd);
    if (!w)
        return FALSE;
    if (!w->has_update)
        return TRUE;
    RECT covered;
    if (!rect || (IntersectRect(&covered, rect, &w->update) && EqualRect(&covered, &w->update))) {
        w->has_update = false;
        w->erase = false;
        w->update = {};
    }
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, void*, UINT flags)
{
    Window* w = find(hwnd);
    if (!w)
        return FALSE;
    // RDW_ALLCHILDREN always reaches the children. Otherwise they are reached unless
    // RDW_NOCHILDREN is given or the window clips its children.
    bool const children = (flags & RDW_ALLCHILDREN) != 0
        || ((flags & RDW_NOCHILDREN) == 0 && (w->style & WS_CLIPCHILDREN) == 0);
    if ((flags & RDW_INVALIDATE) != 0)
        invalidate(*w, rect, (flags & RDW_ERASE) != 0, children);
    if ((flags & RDW_VALIDATE) != 0)
        ValidateRect(hwnd, rect);
    if ((flags & (RDW_UPDATENOW | RDW_ERASENOW)) != 0)
        UpdateWindow(hwnd);
    return TRUE;
}

// Parents are painted before their children, level by level. Each window's children are queued in
// reverse order.
BOOL UpdateWindow(HWND hwnd)
{
    Window* w = find(hwnd);
    if (!w)
        return FALSE;
    std::vector<HWND> order { hwnd };
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (Window* c = find(order[i])) {
            for (auto it = c->children.rbegin(); it != c->children.rend(); ++it)
                order.push_back(*it);
        }
    }
    for (HWND h : order) {
        Window* c = find(h);
        if (!c || !c->has_update || !IsWindowVisible(h))
            continue;
        int const painted = c->begin_paint_count;
        call_proc(h, WM_PAINT, 0, 0);
        // The window is looked up again because painting may have destroyed it. A WM_PAINT handler
        // that never called BeginPaint leaves its update in place, so it is validated here;
        // otherwise every later UpdateWindow would repaint it.
        c = find(h);
        if (c && c->begin_paint_count == painted)
            ValidateRect(h, nullptr);
        map_when_painted(h);
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL)
{
    Window* w = find(hwnd);
    if (!w)
        return FALSE;
    if (rect)
        *rect = w->has_update ? w->update : RECT {};
    return w->has_update ? TRUE : FALSE;
}

// The update is taken and cleared before painting, so invalidations made while painting wait for
// the next pass. The clip is the visible client cut by the update in surface coordinates, and it
// is empty when there was no update. rcPaint stays in client coordinates.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint)
{
    Window* w = find(hwnd);
    if (!w || !paint)
        return nullptr;
    *paint = PAINTSTRUCT {};
    ++w->begin_paint_count;
    RECT const update = w->has_update ? w->update : RECT {};
    bool const erase = w->has_update && w->erase;
    w->has_update = false;
    w->erase = false;
    w->update = {};
    RECT clip = visible_client_in_surface(*w);
    RECT const client = client_in_surface(*w);
    RECT update_in_surface = update;
    OffsetRect(&update_in_surface, client.left, client.top);
    if (!IntersectRect(&clip, &clip, &update_in_surface))
        clip = {};
    HDC dc = open_dc(*w, clip, true);
    paint->hdc = dc;
    paint->rcPaint = update;
    paint->fErase = erase ? TRUE : FALSE;
    if (erase && dc)
        paint->fErase
            = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

// Closing the DC is what restores the saved child pixels and presents the painted area.
BOOL EndPaint(HWND, const PAINTSTRUCT* paint)
{
    if (!paint || !paint->hdc)
        return TRUE;
    close_dc(paint->hdc);
    return TRUE;
}

// Covers the whole visible client area. Unlike BeginPaint, it saves no child pixels.
HDC GetDC(HWND hwnd)
{
    Window* w = find(hwnd);
    if (!w)
        return nullptr;
    return open_dc(*w, visible_client_in_surface(*w), false);
}

// Returns 0 for a DC that open_dc did not hand out or that is already closed.
int ReleaseDC(HWND, HDC dc)
{
    if (!dc || !open_dcs().count(reinterpret_cast<std::uintptr_t>(dc)))
        return 0;
    close_dc(dc);
    return 1;
}

namespace platform {

std::shared_ptr<Surface> window_surface(HWND top_level)
{
    Window* w = find(top_level);
    if (!w || w->is_child())
        return nullptr;
    return w->surface;
}

RECT client_rect_in_surface(HWND hwnd)
{
    Window* w = find(hwnd);
    return w ? client_in_surface(*w) : RECT {};
}

// Like client_rect_in_surface, but cut by the ancestors' client areas and the surface's bounds. It
// is empty when the window has no top-level surface.
RECT visible_client_rect_in_surface(HWND hwnd)
{
    Window* w = find(hwnd);
    Window* top = w ? find(root_of(hwnd)) : nullptr;
    if (!top || !top->surface)
        return {};
    RECT const bounds { 0, 0, top->surface->width(), top->surface->height() };
    RECT visible = visible_client_in_surface(*w);
    if (!IntersectRect(&visible, &visible, &bounds))
        return {};
    return visible;
}

// A child gives its client area and a top-level window gives its whole surface, with the owned
// popups blended in. The origin passed to blend_layered is the screen point of the result's (0,0).
std::shared_ptr<Surface> compose_window(HWND hwnd)
{
    Window* w = find(hwnd);
    if (!w)
        return nullptr;
    Window* top = find(root_of(hwnd));
    if (!top || !top->surface)
        return nullptr;
    RECT area = w->is_child() ? client_in_surface(*w) : RECT { 0, 0, top->width(), top->height() };
    auto result = Surface::create(
        std::max<LONG>(1, area.right - area.left), std::max<LONG>(1, area.bottom - area.top));
    if (!result)
        return nullptr;
    copy_surface(*top->surface, *result, { -area.left, -area.top });
    for (Window* popup : layered_over(*top))
        blend_layered(*result, { top->rect.left + area.left, top->rect.top + area.top }, *popup);
    return result;
}

// Top-level windows are drawn from the lowest up over a black screen. Layered windows are blended
// at their screen rect, and the others are copied there.
std::shared_ptr<Surface> compose_screen()
{
    SIZE size = display_backend().screen_size();
    auto screen = Surface::create(std::max<LONG>(1, size.cx), std::max<LONG>(1, size.cy));
    if (!screen)
        return nullptr;
    screen->fill(k_screen_colour);
    auto const& tops = state().top_levels;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Window* w = find(*it);
        if (!w || !w->visible() || w->iconic() || !w->surface)
            continue;
        if (w->is_layered())
            blend_layered(*screen, { 0, 0 }, *w);
        else
            copy_surface(*w->surface, *screen, { w->rect.left, w->rect.top });
    }
    return screen;
}

} // namespace platform
