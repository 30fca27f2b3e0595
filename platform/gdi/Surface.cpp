// Surface: the Cairo image surface behind every window, bitmap and image pixel buffer.
#include "platform/gdi/Surface.h"

#include <cairo.h>

#include <algorithm>
#include <sys/mman.h>

namespace platform {

namespace {
    // Both limits apply: a side may reach 16384, but the area may not pass 67,108,864 pixels. So
    // 8192 x 8192 is the largest square allowed, and 16384 x 4097 is refused. At four bytes a
    // pixel the cap is 256 MiB.
    constexpr int max_side = 16384;
    constexpr long long max_pixels = 64LL * 1024 * 1024;
    // Buffers from this size on get a mapping of their own.
    constexpr std::size_t mapped_bytes = 256 * 1024;

    // Records the exact base and length that munmap needs. One is heap-allocated for each mapped
    // surface and is owned by that surface's user data.
    struct Mapping {
        void* data;
        std::size_t bytes;
    };
    // Only the address of this key matters: it names the user-data slot that carries the Mapping.
    cairo_user_data_key_t const mapping_key {};

    // Runs as Cairo's user-data destroy callback when the surface's last reference goes, or
    // directly on the failure path. It releases both the pages and the Mapping record.
    void unmap(void* mapping)
    {
        auto* m = static_cast<Mapping*>(mapping);
        munmap(m->data, m->bytes);
        delete m;
    }

    // An ARGB32 image of zeros, or a surface in an error state. Buffers of a window's size come
    // and go with every resize (full screen on and off, a window made or gone): each large one is
    // mapped on its own and returned to the system with its surface, never left in the heap for
    // the next one to miss.
    cairo_surface_t* create_image(int width, int height)
    {
        // A 256 x 256 image has a 1024-byte stride and needs 262,144 bytes, exactly the threshold,
        // so it is mapped. A 255 x 255 image needs 260,100 bytes and comes from Cairo's own
        // allocator.
        int const stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
        std::size_t const bytes
            = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
        // A non-positive stride means Cairo rejects the width; handing the width on lets Cairo
        // return its error surface for the caller's status check.
        if (stride <= 0 || bytes < mapped_bytes)
            return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        // Anonymous private pages start zeroed, matching the cleared buffer that
        // cairo_image_surface_create gives.
        void* data
            = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (data == MAP_FAILED)
            return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        // Cairo does not free data it was given, so ownership of the mapping is attached to the
        // surface below.
        cairo_surface_t* image = cairo_image_surface_create_for_data(
            static_cast<unsigned char*>(data), CAIRO_FORMAT_ARGB32, width, height, stride);
        auto* mapping = new Mapping { data, bytes };
        // Short-circuit: when the surface is already in error, no user data is set. The surface is
        // destroyed before the pages go, so nothing points at freed memory. Since no destroy
        // callback was registered, unmap runs here exactly once.
        if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS
            || cairo_surface_set_user_data(image, &mapping_key, mapping, &unmap)
                != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(image);
            unmap(mapping);
            return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        }
        return image;
    }
} // namespace

bool Surface::size_allowed(int width, int height)
{
    if (width <= 0 || height <= 0 || width > max_side || height > max_side)
        return false;
    // Widened to long long before multiplying, so the area check cannot overflow int.
    return static_cast<long long>(width) * height <= max_pixels;
}

std::shared_ptr<Surface> Surface::create(int width, int height)
{
    if (!size_allowed(width, height))
        return nullptr;
    auto* cairo = create_image(width, height);
    if (cairo_surface_status(cairo) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(cairo);
        return nullptr;
    }
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<Surface> surface(new Surface());
    surface->m_surface = cairo;
    surface->m_width = width;
    surface->m_height = height;
    return surface;
}

Surface::~Surface()
{
    // For a mapped buffer this also unmaps the pages through the user-data callback.
    cairo_surface_destroy(m_surface);
}

int Surface::stride() const
{
    return cairo_image_surface_get_stride(m_surface);
}

std::uint32_t* Surface::pixels()
{
    return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(m_surface));
}

const std::uint32_t* Surface::pixels() const
{
    return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(m_surface));
}

std::uint32_t Surface::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    // The flush pushes Cairo's pending drawing into memory before the raw read.
    cairo_surface_flush(m_surface);
    return unpremultiply(row(y)[x]);
}

void Surface::fill(std::uint32_t argb)
{
    // Flush before writing and mark dirty after, so Cairo neither loses nor caches over the direct
    // writes. Each row is filled separately because rows lie stride bytes apart.
    cairo_surface_flush(m_surface);
    auto const value = premultiply(argb);
    for (int y = 0; y < m_height; ++y)
        std::fill_n(row(y), m_width, value);
    cairo_surface_mark_dirty(m_surface);
}

bool Surface::resize(int width, int height)
{
    if (!size_allowed(width, height))
        return false;
    // An unchanged size keeps the old buffer and its pixels.
    if (width == m_width && height == m_height)
        return true;
    // The new buffer is made before the old one is destroyed, so a failure leaves the surface as
    // it was.
    auto* cairo = create_image(width, height);
    if (cairo_surface_status(cairo) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(cairo);
        return false;
    }
    cairo_surface_destroy(m_surface);
    m_surface = cairo;
    m_width = width;
    m_height = height;
    return true;
}

bool Surface::write_png(const std::string& path) const
{
    return cairo_surface_write_to_png(m_surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

std::uint32_t premultiply(std::uint32_t argb)
{
    // Rounded to nearest: for 0x80FF0000, red becomes (255*128+127)/255 = 128, giving 0x80800000.
    // Alpha 0 gives 0 whatever the colour.
    std::uint32_t const a = argb >> 24;
    if (a == 255)
        return argb;
    if (a == 0)
        return 0;
    auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (scale((argb >> 16) & 0xFF) << 16) | (scale((argb >> 8) & 0xFF) << 8)
        | scale(argb & 0xFF);
}

std::uint32_t unpremultiply(std::uint32_t pixel)
{
    std::uint32_t const a = pixel >> 24;
    if (a == 255)
        return pixel;
    if (a == 0)
        return 0;
    // Also rounded: 0x80800000 gives (128*255+64)/128 = 255 for red, recovering 0x80FF0000. The
    // min stops a channel larger than alpha from passing 255. Low alphas lose precision on the
    // round trip.
    auto scale
        = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (scale((pixel >> 16) & 0xFF) << 16) | (scale((pixel >> 8) & 0xFF) << 8)
        | scale(pixel & 0xFF);
}

} // namespace platform
