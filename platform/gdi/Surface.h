// A 32-bit pixel buffer that windows, memory bitmaps and images draw into, and the device context
// that draws into a part of one (a window's area inside its top-level window's surface).
// [X] premultiplied ARGB32 pixels (Cairo's layout)   [X] reading pixels back un-premultiplied
// [X] PNG dump for debugging and tests               [X] DCs with an origin and a clip rectangle
// [X] buffers of a quarter megabyte or more mapped on their own, returned to the system when freed
#pragma once

#include "platform/base/Types.h"

#include <cstdint>
#include <memory>
#include <string>

struct _cairo_surface;

namespace platform {

// A 32-bit ARGB pixel buffer (Cairo's premultiplied ARGB32 in memory).
class Surface {
public:
    // Null when width or height is not positive or the buffer would be too large.
    [[nodiscard]] static std::shared_ptr<Surface> create(int width, int height);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    int stride() const; // bytes per row
    std::uint32_t* pixels(); // premultiplied ARGB32, rows `stride()` bytes apart
    const std::uint32_t* pixels() const;
    std::uint32_t* row(int y) { return pixels() + static_cast<std::ptrdiff_t>(y) * stride() / 4; }
    const std::uint32_t* row(int y) const
    {
        return pixels() + static_cast<std::ptrdiff_t>(y) * stride() / 4;
    }
    // Un-premultiplied 0xAARRGGBB; 0 outside the buffer.
    std::uint32_t pixel(int x, int y) const;
    // Fills every pixel with the un-premultiplied colour `argb`.
    void fill(std::uint32_t argb);
    // Makes the buffer width x height; the contents are undefined afterwards. False (and the old
    // buffer kept) when the size is not allowed.
    [[nodiscard]] bool resize(int width, int height);
    [[nodiscard]] bool write_png(const std::string& path) const;
    // The Cairo image surface over the pixels, for the drawing code only. Callers must flush and
    // mark it dirty around direct pixel access (the drawing code does so).
    _cairo_surface* cairo_surface() { return m_surface; }

    static bool size_allowed(int width, int height);

private:
    Surface() = default;
    _cairo_surface* m_surface { nullptr };
    int m_width { 0 };
    int m_height { 0 };
};

// Converts between un-premultiplied 0xAARRGGBB and premultiplied ARGB32.
std::uint32_t premultiply(std::uint32_t argb);
std::uint32_t unpremultiply(std::uint32_t pixel);

// A device context that draws into `surface`, with the DC's (0,0) at `origin` of the surface and
// every drawing clipped to `clip` (surface coordinates). Used for window painting (a child window
// paints into its top-level window's surface at its offset). Release with release_surface_dc.
HDC create_surface_dc(std::shared_ptr<Surface> surface, POINT origin, RECT clip);
void release_surface_dc(HDC dc);

} // namespace platform
