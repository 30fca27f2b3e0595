// The drawing layer's handle table: device contexts, bitmaps, brushes and icons behind the
// opaque GDI handles, and what the GDI+ side needs to draw into a DC or a bitmap.
// [X] handles are never reused; a stale or foreign handle is refused, never dereferenced
#pragma once

#include "platform/base/Types.h"
#include "platform/gdi/Surface.h"

#include <memory>
#include <optional>

namespace platform {

// Where drawing through a DC lands: the DC's (0,0) is `origin` of `surface`, and nothing outside
// `clip` (surface coordinates, already inside the surface) may change.
struct DrawTarget {
    std::shared_ptr<Surface> surface;
    POINT origin {};
    RECT clip {};
    bool clip_empty() const { return clip.right <= clip.left || clip.bottom <= clip.top; }
};

// The target of a live DC; nothing for an unknown or deleted handle, or a DC with nothing to
// draw into.
std::optional<DrawTarget> dc_target(HDC dc);

// The pixels of a live bitmap handle.
std::shared_ptr<Surface> bitmap_surface(HBITMAP bitmap);
// A new bitmap handle over `surface` (shared, not copied). Null when `surface` is null.
HBITMAP create_bitmap_handle(std::shared_ptr<Surface> surface);
// The pixels of a live icon handle.
std::shared_ptr<Surface> icon_surface(HICON icon);

// Fills `rect` (DC coordinates) with the opaque colour, clipped to the DC.
bool fill_dc_rect(HDC dc, const RECT& rect, COLORREF color);

// Parses a .bmp file (or a bare DIB as resource sections hold it): 24 or 32 bits, uncompressed,
// bottom-up or top-down. Nothing for anything malformed or unsupported.
std::shared_ptr<Surface> decode_bmp(const BYTE* data, std::size_t size);

// Intersection of two rectangles; empty (all zero) when they do not overlap.
RECT intersect_rects(const RECT& a, const RECT& b);

} // namespace platform
