// GDI on Surfaces: the handle table, DCs, bitmaps, block transfers, fills, bitmaps and icons.
#include "platform/gdi/Gdi.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ImageCodecs.h"
#include "platform/kernel/Resource.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

    // Polymorphic base so one map can hold every kind of object and get<T> can tell kinds apart
    // with dynamic_pointer_cast; a handle of the wrong kind yields null instead of being read as
    // another kind.
    struct GdiObject {
        virtual ~GdiObject() = default;
    };

    struct BitmapObject final : GdiObject {
        // Shared with any memory DC the bitmap is selected into, so drawing through that DC
        // changes this bitmap's pixels.
        std::shared_ptr<Surface> surface;
        // SelectObject sets it and refuses a second DC while it is non-zero, DeleteObject refuses
        // while it is non-zero, and DeleteDC or selecting another bitmap clears it; the stock
        // bitmap never records a DC, so any number of memory DCs can hold it.
        std::uintptr_t selected_into { 0 }; // the DC it is selected into, 0 when none
    };

    struct BrushObject final : GdiObject {
        // CreateSolidBrush keeps only the low 24 bits of the colour.
        COLORREF color { 0 };
    };

    struct IconObject final : GdiObject {
        std::shared_ptr<Surface> surface;
    };

    struct DcObject final : GdiObject {
        // True for DCs from CreateCompatibleDC, which draw into the selected bitmap;
        // create_surface_dc sets it false for DCs that draw into a given surface.
        bool memory { true };
        std::shared_ptr<Surface> surface;
        // Surface position of the DC's (0,0); only create_surface_dc sets it, so memory DCs keep
        // (0,0).
        POINT origin {};
        RECT clip {}; // surface coordinates; a memory DC always uses the whole bitmap
        // Table ids of the selected bitmap and brush; bitmap stays 0 for surface DCs, and
        // SelectObject refuses bitmaps for those DCs.
        std::uintptr_t bitmap { 0 };
        std::uintptr_t brush { 0 };
    };

    // Handles are small increasing numbers, never reused. Objects live behind shared pointers so a
    // drawing call keeps what it uses alive even if another call deletes the handle meanwhile.
    class HandleTable {
    public:
        // Created on first use; C++ runs a function-local static's initialisation once, even when
        // the first calls are concurrent.
        static HandleTable& the()
        {
            static HandleTable table;
            return table;
        }

        // Ids start at the initial m_next and grow by 4 on each call, so a removed id is never
        // handed out again and a stale handle finds nothing.
        std::uintptr_t add(std::shared_ptr<GdiObject> object)
        {
            std::lock_guard lock(m_mutex);
            auto const id = m_next;
            m_next += 4;
            m_objects.emplace(id, std::move(object));
            return id;
        }

        // Null both for an unknown id and for an id of another kind; the returned shared_ptr keeps
        // the object alive after the lock is released.
        template<typename T>
        std::shared_ptr<T> get(std::uintptr_t id)
        {
            std::lock_guard lock(m_mutex);
            auto it = m_objects.find(id);
            if (it == m_objects.end())
                return nullptr;
            return std::dynamic_pointer_cast<T>(it->second);
        }

        // Drops only the table's reference; the object lives on while a caller still holds a
        // pointer from get.
        bool remove(std::uintptr_t id)
        {
            std::lock_guard lock(m_mutex);
            return m_objects.erase(id) > 0;
        }

        // Exposed so DeleteDC, SelectObject, DeleteObject and dc_target can hold the lock across
        // several steps; it is recursive because get, add and remove lock it again inside.
        std::recursive_mutex& mutex() { return m_mutex; }

    private:
        std::recursive_mutex m_mutex;
        std::unordered_map<std::uintptr_t, std::shared_ptr<GdiObject>> m_objects;
        std::uintptr_t m_next { 0x10000 };
    };

    template<typename H>
    std::uintptr_t id_of(H handle)
    {
        // A handle is just the table id cast to a pointer type; it is never dereferenced, only
        // looked up.
        return reinterpret_cast<std::uintptr_t>(handle);
    }

    template<typename H>
    H handle_of(std::uintptr_t id)
    {
        return reinterpret_cast<H>(id);
    }

    // The 1x1 bitmap a new memory DC starts with. It cannot be deleted.
    std::uintptr_t stock_bitmap()
    {
        // Registered in the table on the first call, so it is a valid bitmap handle from then on;
        // DeleteObject returns TRUE for it without removing it.
        static std::uintptr_t const id = [] {
            auto bitmap = std::make_shared<BitmapObject>();
            bitmap->surface = Surface::create(1, 1);
            bitmap->surface->fill(0xFF000000);
            return HandleTable::the().add(bitmap);
        }();
        return id;
    }

    std::uintptr_t stock_brush()
    {
        // The brush every new DC starts with; DeleteObject reports success for it but keeps it.
        static std::uintptr_t const id = [] {
            auto brush = std::make_shared<BrushObject>();
            brush->color = RGB(255, 255, 255);
            return HandleTable::the().add(brush);
        }();
        return id;
    }

    std::shared_ptr<DcObject> dc_object(HDC dc)
    {
        // Null for an unknown or deleted handle and for a handle of another kind.
        return HandleTable::the().get<DcObject>(id_of(dc));
    }

    RECT surface_bounds(const Surface& surface)
    {
        return RECT { 0, 0, surface.width(), surface.height() };
    }

    // Memory DCs draw over the whole selected bitmap; a surface DC is limited to its clip
    // intersected with the surface bounds, so a clip reaching past the surface never lets writes
    // leave it. No target when the DC has no surface.
    std::optional<DrawTarget> target_of(const DcObject& dc)
    {
        if (!dc.surface)
            return std::nullopt;
        DrawTarget target;
        target.surface = dc.surface;
        target.origin = dc.origin;
        auto const bounds = surface_bounds(*dc.surface);
        target.clip = dc.memory ? bounds : intersect_rects(dc.clip, bounds);
        return target;
    }

    bool empty(const RECT& r)
    {
        // Zero-width or inverted rectangles count as empty, so row and column loops over them run
        // zero times.
        return r.right <= r.left || r.bottom <= r.top;
    }

    // Surface rectangle of DC rectangle (x, y, w, h) after the DC's origin and clip.
    RECT dest_rect(const DrawTarget& target, int x, int y, int width, int height)
    {
        // Example: origin (10,20) and x=5, y=5, w=30, h=10 give {15,25,45,35}; with clip
        // {0,0,40,100} the result is {15,25,40,35}.
        RECT const r { target.origin.x + x, target.origin.y + y, target.origin.x + x + width,
            target.origin.y + y + height };
        return intersect_rects(r, target.clip);
    }

    void fill_surface_rect(Surface& surface, const RECT& rect, std::uint32_t pixel)
    {
        if (empty(rect))
            return;
        // Pixels are written straight into memory, so cairo is flushed first to finish its pending
        // drawing and told afterwards that the memory changed. The rectangle must already lie
        // inside the surface, as dest_rect results do.
        cairo_surface_flush(surface.cairo_surface());
        for (int y = rect.top; y < rect.bottom; ++y)
            std::fill_n(surface.row(y) + rect.left, rect.right - rect.left, pixel);
        cairo_surface_mark_dirty(surface.cairo_surface());
    }

    std::uint32_t opaque_pixel(COLORREF color)
    {
        // COLORREF keeps red in its low byte; this moves it into the surface's 0xAARRGGBB order
        // with full alpha, so RGB(255,128,0) becomes 0xFFFF8000.
        return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(color)) << 16)
            | (static_cast<std::uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
    }

    std::shared_ptr<Surface> stock_icon()
    {
        // One 32x32 surface drawn once and shared by every handle LoadIconW makes for
        // IDI_APPLICATION.
        static std::shared_ptr<Surface> const icon = [] {
            auto surface = Surface::create(32, 32);
            surface->fill(0);
            fill_surface_rect(*surface, RECT { 2, 2, 30, 30 }, 0xFF3070C0u);
            fill_surface_rect(*surface, RECT { 6, 8, 26, 26 }, 0xFFFFFFFFu);
            return surface;
        }();
        return icon;
    }

    std::optional<unsigned> int_resource(LPCWSTR name)
    {
        // A null name gives nothing, a MAKEINTRESOURCE value gives its number directly, and a
        // string is looked up through resource_id_from_name.
        if (!name)
            return std::nullopt;
        if (IS_INTRESOURCE(name))
            return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(name));
        return resource_id_from_name(name);
    }

} // namespace

RECT intersect_rects(const RECT& a, const RECT& b)
{
    // Example: {0,0,10,10} and {5,5,20,20} give {5,5,10,10}; {0,0,5,5} and {5,5,9,9} touch only at
    // a corner, give {5,5,5,5}, and so return all zeros.
    RECT r { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
        std::min(a.bottom, b.bottom) };
    if (empty(r))
        return RECT {};
    return r;
}

std::optional<DrawTarget> dc_target(HDC dc)
{
    auto object = dc_object(dc);
    if (!object)
        return std::nullopt;
    // The DC's fields are copied under the table lock, so a concurrent SelectObject cannot swap
    // the surface halfway; the copied target holds its own surface reference.
    std::lock_guard lock(HandleTable::the().mutex());
    return target_of(*object);
}

std::shared_ptr<Surface> bitmap_surface(HBITMAP bitmap)
{
    auto object = HandleTable::the().get<BitmapObject>(id_of(bitmap));
    return object ? object->surface : nullptr;
}

HBITMAP create_bitmap_handle(std::shared_ptr<Surface> surface)
{
    if (!surface)
        return nullptr;
    auto object = std::make_shared<BitmapObject>();
    object->surface = std::move(surface);
    return handle_of<HBITMAP>(HandleTable::the().add(object));
}

std::shared_ptr<Surface> icon_surface(HICON icon)
{
    auto object = HandleTable::the().get<IconObject>(id_of(icon));
    return object ? object->surface : nullptr;
}

bool fill_dc_rect(HDC dc, const RECT& rect, COLORREF color)
{
    auto target = dc_target(dc);
    if (!target)
        return false;
    // Converted to x, y, width and height so the rectangle goes through dest_rect's origin shift
    // and clip; an inverted rectangle gives a negative width, an empty result and no drawing, yet
    // still returns true.
    auto const r
        = dest_rect(*target, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    fill_surface_rect(*target->surface, r, opaque_pixel(color));
    return true;
}

HDC create_surface_dc(std::shared_ptr<Surface> surface, POINT origin, RECT clip)
{
    if (!surface)
        return nullptr;
    auto dc = std::make_shared<DcObject>();
    // Not a memory DC, so SelectObject refuses bitmaps and bitmap stays 0; DeleteDC then has no
    // bitmap to release. The clip is kept as given and intersected with the surface on each draw.
    dc->memory = false;
    dc->surface = std::move(surface);
    dc->origin = origin;
    dc->clip = clip;
    dc->brush = stock_brush();
    return handle_of<HDC>(HandleTable::the().add(dc));
}

void release_surface_dc(HDC dc)
{
    // Surface DCs are ordinary table entries, so DeleteDC removes them the same way.
    DeleteDC(dc);
}

std::shared_ptr<Surface> decode_bmp(const BYTE* data, std::size_t size)
{
    // Little-endian field readers; they do no bounds checks, so every read below is preceded by a
    // size test covering it.
    auto read16 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(data[at] | (data[at + 1] << 8));
    };
    auto read32 = [&](std::size_t at) { return read16(at) | (read16(at + 2) << 16); };
    // 40 bytes is the smallest info header accepted, so every field read from it lies inside the
    // data.
    if (!data || size < 40)
        return nullptr;
    std::size_t header = 0;
    std::size_t pixel_offset = 0;
    // A .bmp file starts with a 14-byte file header whose offset field says where pixels begin; a
    // bare DIB, as a resource holds it, starts directly with the info header.
    bool const file = data[0] == 'B' && data[1] == 'M';
    if (file) {
        if (size < 14 + 40)
            return nullptr;
        header = 14;
        pixel_offset = read32(10);
    }
    std::uint32_t const info_size = read32(header);
    if (info_size < 40 || info_size > size - header)
        return nullptr;
    auto const width = static_cast<std::int32_t>(read32(header + 4));
    auto const raw_height = static_cast<std::int32_t>(read32(header + 8));
    auto const planes = read16(header + 12);
    auto const bits = read16(header + 14);
    auto const compression = read32(header + 16);
    auto const colors_used = read32(header + 32);
    if (planes != 1 || (bits != 24 && bits != 32))
        return nullptr;
    bool const bitfields = compression == 3 && bits == 32;
    if (compression != 0 && !bitfields)
        return nullptr;
    // INT32_MIN has no positive counterpart, so it is refused before negation; a negative height
    // means rows are stored top-down.
    if (raw_height == INT32_MIN || width <= 0 || raw_height == 0)
        return nullptr;
    bool const top_down = raw_height < 0;
    int const height = top_down ? -raw_height : raw_height;
    if (!Surface::size_allowed(width, height))
        return nullptr;
    if (!file) {
        // Capping the colour count keeps the offset arithmetic below from growing past any real
        // size.
        if (colors_used > 256)
            return nullptr;
        // Pixels follow the header, a 4-byte entry per colour and, with a 40-byte header and
        // bitfields, three 4-byte masks; e.g. a 40-byte header with no colours gives offset 40.
        pixel_offset = info_size + colors_used * 4 + (bitfields && info_size == 40 ? 12 : 0);
    }
    // Rows are padded to a multiple of 4 bytes: width 3 at 24 bits is 9 bytes, rounded up to 12.
    std::size_t const row_bytes = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    // pixel_offset is checked against size first, so size - pixel_offset cannot wrap, and all rows
    // must then fit in what remains.
    if (pixel_offset > size || row_bytes * static_cast<std::size_t>(height) > size - pixel_offset)
        return nullptr;
    auto surface = Surface::create(width, height);
    if (!surface)
        return nullptr;
    std::size_t const step = bits / 8;
    for (int y = 0; y < height; ++y) {
        // Bottom-up data stores the last image row first, so output row 0 reads source row
        // height-1.
        int const source_row = top_down ? y : height - 1 - y;
        BYTE const* in = data + pixel_offset + row_bytes * static_cast<std::size_t>(source_row);
        auto* out = surface->row(y);
        // Bytes are read as blue, green, red; the fourth byte of 32-bit pixels (and any bitfield
        // masks) is skipped and alpha is forced opaque.
        for (int x = 0; x < width; ++x, in += step)
            out[x] = 0xFF000000u | (static_cast<std::uint32_t>(in[2]) << 16)
                | (static_cast<std::uint32_t>(in[1]) << 8) | in[0];
    }
    cairo_surface_mark_dirty(surface->cairo_surface());
    return surface;
}

} // namespace platform

using namespace platform;

HDC CreateCompatibleDC(HDC)
{
    // The reference DC is ignored; a new memory DC starts with the stock bitmap and brush, so it
    // can be drawn into at once. The stock bitmap is never removed, so the lookup on the next
    // lines cannot fail.
    auto dc = std::make_shared<DcObject>();
    dc->memory = true;
    dc->bitmap = stock_bitmap();
    dc->surface = HandleTable::the().get<BitmapObject>(dc->bitmap)->surface;
    dc->brush = stock_brush();
    return handle_of<HDC>(HandleTable::the().add(dc));
}

BOOL DeleteDC(HDC dc)
{
    auto& table = HandleTable::the();
    // The lock covers the lookup, the bitmap release and the removal together.
    std::lock_guard lock(table.mutex());
    auto object = table.get<DcObject>(id_of(dc));
    if (!object)
        return FALSE;
    // Only the record of selection is cleared, so the bitmap can afterwards be deleted or selected
    // into another DC; it stays alive under its own handle.
    if (auto bitmap = table.get<BitmapObject>(object->bitmap);
        bitmap && bitmap->selected_into == id_of(dc))
        bitmap->selected_into = 0;
    table.remove(id_of(dc));
    return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height)
{
    // Negative sizes are refused and a zero width or height gives a 1x1 bitmap; the DC argument is
    // ignored.
    if (width < 0 || height < 0)
        return nullptr;
    if (width == 0 || height == 0)
        width = height = 1;
    return create_bitmap_handle(Surface::create(width, height));
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    auto& table = HandleTable::the();
    std::lock_guard lock(table.mutex());
    auto state = table.get<DcObject>(id_of(dc));
    if (!state)
        return nullptr;
    auto const id = id_of(object);
    // Any DC accepts a brush; the previous brush handle is returned.
    if (auto brush = table.get<BrushObject>(id)) {
        auto const previous = state->brush;
        state->brush = id;
        return handle_of<HGDIOBJ>(previous);
    }
    auto bitmap = table.get<BitmapObject>(id);
    // Bitmaps go only into memory DCs.
    if (!bitmap || !state->memory)
        return nullptr;
    // Reselecting the current bitmap changes nothing and returns that same handle.
    if (state->bitmap == id)
        return object;
    // A bitmap held by another DC is refused; the stock bitmap is exempt because it never records
    // a DC.
    if (bitmap->selected_into != 0 && id != stock_bitmap())
        return nullptr;
    auto const previous = state->bitmap;
    // Releases the outgoing bitmap so it can be deleted or selected elsewhere.
    if (auto old = table.get<BitmapObject>(previous))
        old->selected_into = 0;
    if (id != stock_bitmap())
        bitmap->selected_into = id_of(dc);
    state->bitmap = id;
    // Later drawing through this DC lands in the new bitmap's pixels.
    state->surface = bitmap->surface;
    return handle_of<HGDIOBJ>(previous);
}

HBITMAP SelectObject(HDC dc, HBITMAP bitmap)
{
    return reinterpret_cast<HBITMAP>(SelectObject(dc, reinterpret_cast<HGDIOBJ>(bitmap)));
}

HBRUSH SelectObject(HDC dc, HBRUSH brush)
{
    return reinterpret_cast<HBRUSH>(SelectObject(dc, reinterpret_cast<HGDIOBJ>(brush)));
}

BOOL DeleteObject(HGDIOBJ object)
{
    auto& table = HandleTable::the();
    std::lock_guard lock(table.mutex());
    auto const id = id_of(object);
    // Stock objects report success but stay in the table, so every DC holding them stays valid.
    if (id == stock_bitmap() || id == stock_brush())
        return TRUE;
    if (auto bitmap = table.get<BitmapObject>(id)) {
        // A bitmap still selected into a DC is kept and FALSE returned; deselect it or delete the
        // DC first.
        if (bitmap->selected_into != 0)
            return FALSE;
        return table.remove(id) ? TRUE : FALSE;
    }
    if (table.get<BrushObject>(id))
        return table.remove(id) ? TRUE : FALSE;
    // DCs and icons are not matched here; they are freed by DeleteDC and DestroyIcon.
    return FALSE;
}

BOOL DeleteObject(HBITMAP bitmap)
{
    return DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
}
BOOL DeleteObject(HBRUSH brush)
{
    return DeleteObject(reinterpret_cast<HGDIOBJ>(brush));
}

int GetObjectW(HANDLE object, int size, LPVOID out)
{
    auto bitmap = HandleTable::the().get<BitmapObject>(reinterpret_cast<std::uintptr_t>(object));
    if (!bitmap || !bitmap->surface)
        return 0;
    // A null buffer asks for the size needed; a smaller buffer gets 0 and nothing written.
    if (!out)
        return static_cast<int>(sizeof(BITMAP));
    if (size < static_cast<int>(sizeof(BITMAP)))
        return 0;
    BITMAP info {};
    info.bmWidth = bitmap->surface->width();
    info.bmHeight = bitmap->surface->height();
    // Pixels are always 4 bytes, so a 100x50 bitmap reports 400 bytes per row; bmBits stays null.
    info.bmWidthBytes = bitmap->surface->width() * 4;
    info.bmPlanes = 1;
    info.bmBitsPixel = 32;
    std::memcpy(out, &info, sizeof info);
    return static_cast<int>(sizeof(BITMAP));
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x, int source_y,
    DWORD rop)
{
    auto to = dc_target(dest);
    if (!to || width < 0 || height < 0)
        return FALSE;
    // These fills use no source, so the source DC is not looked up and may be invalid.
    if (rop == BLACKNESS || rop == WHITENESS) {
        auto const r = dest_rect(*to, x, y, width, height);
        fill_surface_rect(*to->surface, r, rop == BLACKNESS ? 0xFF000000u : 0xFFFFFFFFu);
        return TRUE;
    }
    if (rop != SRCCOPY)
        return FALSE;
    auto from = dc_target(source);
    if (!from)
        return FALSE;
    // Work in destination surface coordinates; `shift` maps them to source surface coordinates.
    int const shift_x = from->origin.x + source_x - (to->origin.x + x);
    int const shift_y = from->origin.y + source_y - (to->origin.y + y);
    RECT r = dest_rect(*to, x, y, width, height);
    // The source clip moved into destination coordinates, so one intersection applies both clips;
    // with shift_x=-7 a source clip left of 0 becomes 7.
    RECT const source_clip { from->clip.left - shift_x, from->clip.top - shift_y,
        from->clip.right - shift_x, from->clip.bottom - shift_y };
    r = intersect_rects(r, source_clip);
    // Nothing left after clipping: success with no pixels changed.
    if (empty(r))
        return TRUE;
    cairo_surface_flush(from->surface->cairo_surface());
    cairo_surface_flush(to->surface->cairo_surface());
    int const w = r.right - r.left;
    std::vector<std::uint32_t> copy;
    bool const same = from->surface == to->surface;
    // When both DCs share a surface the areas may overlap, so the source block is copied out
    // first; reading rows in place could pick up rows this call already overwrote.
    if (same) {
        copy.resize(static_cast<std::size_t>(w) * (r.bottom - r.top));
        for (int row = r.top; row < r.bottom; ++row)
            std::memcpy(copy.data() + static_cast<std::size_t>(row - r.top) * w,
                from->surface->row(row + shift_y) + r.left + shift_x, w * 4u);
    }
    for (int row = r.top; row < r.bottom; ++row) {
        auto const* in = same ? copy.data() + static_cast<std::size_t>(row - r.top) * w
                              : from->surface->row(row + shift_y) + r.left + shift_x;
        // 4 bytes per pixel; the shifted source range lies inside the source clip, itself inside
        // the source surface.
        std::memcpy(to->surface->row(row) + r.left, in, w * 4u);
    }
    cairo_surface_mark_dirty(to->surface->cairo_surface());
    return TRUE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x,
    int source_y, int source_width, int source_height, DWORD rop)
{
    if (rop != SRCCOPY)
        return FALSE;
    auto to = dc_target(dest);
    auto from = dc_target(source);
    if (!to || !from)
        return FALSE;
    // Only SRCCOPY is handled; a zero extent on either side succeeds without drawing.
    if (width == 0 || height == 0 || source_width == 0 || source_height == 0)
        return TRUE;
    // A negative extent covers the span that ends at the given coordinate, mirrored.
    bool const mirror_x = (width < 0) != (source_width < 0);
    bool const mirror_y = (height < 0) != (source_height < 0);
    // A negative extent ends at the given coordinate: x=20 with width=-10 gives dx=10, dw=10.
    // Mirroring needs exactly one of each pair negative; two negatives cancel.
    int const dx = width < 0 ? x + width : x;
    int const dy = height < 0 ? y + height : y;
    int const dw = std::abs(width);
    int const dh = std::abs(height);
    int const sx = source_width < 0 ? source_x + source_width : source_x;
    int const sy = source_height < 0 ? source_y + source_height : source_y;
    int const sw = std::abs(source_width);
    int const sh = std::abs(source_height);
    RECT const r = dest_rect(*to, dx, dy, dw, dh);
    if (empty(r))
        return TRUE;
    // Read the source first so that a copy within one surface sees the original pixels.
    cairo_surface_flush(from->surface->cairo_surface());
    cairo_surface_flush(to->surface->cairo_surface());
    int const rw = r.right - r.left;
    int const rh = r.bottom - r.top;
    // Results go to a buffer first, with valid marking pixels whose source lay in the source clip,
    // so a copy within one surface reads the original pixels.
    std::vector<std::uint32_t> out(static_cast<std::size_t>(rw) * rh);
    std::vector<std::uint8_t> valid(out.size(), 0);
    int const left = to->origin.x + dx;
    int const top = to->origin.y + dy;
    for (int row = r.top; row < r.bottom; ++row) {
        // Nearest neighbour at pixel centres: row k of dh reads floor((2k+1)*sh/(2*dh)); e.g.
        // dh=4, sh=2 reads rows 0,0,1,1. Counting k from the unclipped top keeps clipping from
        // shifting the sampling; long long keeps the product from overflowing.
        long long j = (static_cast<long long>(row - top) * 2 + 1) * sh / (2LL * dh);
        if (mirror_y)
            j = sh - 1 - j;
        int const src_y = from->origin.y + sy + static_cast<int>(j);
        // Source pixels outside the source clip are skipped, leaving those destination pixels
        // unchanged.
        if (src_y < from->clip.top || src_y >= from->clip.bottom)
            continue;
        auto const* in = from->surface->row(src_y);
        for (int col = r.left; col < r.right; ++col) {
            long long i = (static_cast<long long>(col - left) * 2 + 1) * sw / (2LL * dw);
            if (mirror_x)
                i = sw - 1 - i;
            int const src_x = from->origin.x + sx + static_cast<int>(i);
            if (src_x < from->clip.left || src_x >= from->clip.right)
                continue;
            auto const at = static_cast<std::size_t>(row - r.top) * rw + (col - r.left);
            out[at] = in[src_x];
            valid[at] = 1;
        }
    }
    for (int row = r.top; row < r.bottom; ++row) {
        auto* line = to->surface->row(row);
        for (int col = r.left; col < r.right; ++col) {
            auto const at = static_cast<std::size_t>(row - r.top) * rw + (col - r.left);
            if (valid[at])
                line[col] = out[at];
        }
    }
    cairo_surface_mark_dirty(to->surface->cairo_surface());
    return TRUE;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto brush = std::make_shared<BrushObject>();
    // Bits above the 24 colour bits are dropped.
    brush->color = color & 0xFFFFFFu;
    return handle_of<HBRUSH>(HandleTable::the().add(brush));
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    // The brush must be a live brush handle; the DC's selected brush plays no part. Returns 1 on
    // success, 0 otherwise.
    auto object = HandleTable::the().get<BrushObject>(id_of(brush));
    if (!rect || !object)
        return 0;
    return fill_dc_rect(dc, *rect, object->color) ? 1 : 0;
}

int GetDeviceCaps(HDC dc, int index)
{
    // Resolution and depth are fixed; HORZRES and VERTRES give the whole surface size, not the
    // clip, and unknown indices give 0.
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case BITSPIXEL:
        return 32;
    case HORZRES:
    case VERTRES: {
        auto target = dc_target(dc);
        if (!target)
            return 0;
        return index == HORZRES ? target->surface->width() : target->surface->height();
    }
    default:
        return 0;
    }
}

HBITMAP LoadBitmapW(HINSTANCE, LPCWSTR name)
{
    // The module handle is ignored; any lookup or decoding failure gives null, since
    // create_bitmap_handle refuses a null surface.
    auto const id = int_resource(name);
    if (!id)
        return nullptr;
    auto bytes = resource_bytes(L"BITMAP", *id);
    if (!bytes)
        return nullptr;
    return create_bitmap_handle(decode_bmp(bytes->data(), bytes->size()));
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name)
{
    std::shared_ptr<Surface> surface;
    // IDI_APPLICATION with no module uses the shared stock surface; other icons must be PNG data.
    // Each successful call adds a new handle.
    if (!instance && name == IDI_APPLICATION) {
        surface = stock_icon();
    } else if (auto const id = int_resource(name)) {
        if (auto bytes = resource_bytes(L"ICON", *id))
            surface = decode_png(bytes->data(), bytes->size());
    }
    if (!surface)
        return nullptr;
    auto icon = std::make_shared<IconObject>();
    icon->surface = std::move(surface);
    return handle_of<HICON>(HandleTable::the().add(icon));
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon)
{
    auto surface = icon_surface(icon);
    auto target = dc_target(dc);
    if (!surface || !target)
        return FALSE;
    // An empty clip succeeds without drawing.
    if (target->clip_empty())
        return TRUE;
    // Painted with cairo, so the icon's alpha is composited over what is already there instead of
    // replacing it; the clip rectangle confines the paint and the origin places the icon.
    auto* cr = cairo_create(target->surface->cairo_surface());
    cairo_rectangle(cr, target->clip.left, target->clip.top, target->clip.right - target->clip.left,
        target->clip.bottom - target->clip.top);
    cairo_clip(cr);
    cairo_set_source_surface(
        cr, surface->cairo_surface(), target->origin.x + x, target->origin.y + y);
    cairo_paint(cr);
    cairo_destroy(cr);
    return TRUE;
}

BOOL DestroyIcon(HICON icon)
{
    // The kind is checked first, so a bitmap or DC handle passed here is left alone.
    if (!HandleTable::the().get<IconObject>(id_of(icon)))
        return FALSE;
    return HandleTable::the().remove(id_of(icon)) ? TRUE : FALSE;
}
