// Straight-alpha RGBA picture: pixel access, crop/paste and conversion from Cairo surfaces.
#include "Image.h"

#include <algorithm>

namespace picgen {

// Negative sizes are clamped to zero, which gives an empty image with no bytes. Every byte starts
// at zero, so a new image is fully transparent black.
Image::Image(int width, int height)
    : m_width(std::max(width, 0))
    , m_height(std::max(height, 0))
    , m_bytes(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4, 0)
{
}

Rgba Image::pixel(int x, int y) const
{
    // Reads outside the image return transparent black instead of failing. crop relies on this to
    // pad any part of its rectangle that lies beyond the source.
    if (!contains(x, y))
        return {};
    // Each row holds width * 4 bytes; for example, with width 10, pixel (3, 2) starts at byte (2 *
    // 10 + 3) * 4 = 92.
    size_t at = (static_cast<size_t>(y) * m_width + x) * 4;
    return { m_bytes[at], m_bytes[at + 1], m_bytes[at + 2], m_bytes[at + 3] };
}

void Image::set_pixel(int x, int y, Rgba colour)
{
    // Writes outside the image are dropped, and this is the only clipping that fill_rect and paste
    // get.
    if (!contains(x, y))
        return;
    size_t at = (static_cast<size_t>(y) * m_width + x) * 4;
    m_bytes[at] = colour.r;
    m_bytes[at + 1] = colour.g;
    m_bytes[at + 2] = colour.b;
    m_bytes[at + 3] = colour.a;
}

void Image::fill_rect(int x, int y, int width, int height, Rgba colour)
{
    // A zero or negative width or height draws nothing, and each pixel is clipped separately by
    // set_pixel.
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column)
            set_pixel(column, row, colour);
    }
}

Image Image::crop(int x, int y, int width, int height) const
{
    // The result always has the requested size, even when the rectangle lies partly or wholly
    // outside this image; those pixels stay transparent black.
    Image result(width, height);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column)
            result.set_pixel(column, row, pixel(x + column, y + row));
    }
    return result;
}

void Image::paste(Image const& source, int x, int y)
{
    // Source pixels replace destination pixels, alpha included, with no blending.
    for (int row = 0; row < source.height(); ++row) {
        for (int column = 0; column < source.width(); ++column)
            set_pixel(x + column, y + row, source.pixel(column, row));
    }
}

namespace {

    uint8_t unpremultiply(uint32_t channel, uint32_t alpha)
    {
        // A fully transparent pixel carries no colour, so every channel becomes 0.
        if (alpha == 0)
            return 0;
        // Rounded division channel * 255 / alpha, capped at 255 for channels larger than alpha;
        // for example, channel 64 with alpha 128 gives (16320 + 64) / 128 = 128.
        return static_cast<uint8_t>(std::min<uint32_t>(255, (channel * 255 + alpha / 2) / alpha));
    }

} // namespace

Image image_from_surface(cairo_surface_t* surface)
{
    // A null surface or any format other than ARGB32 gives a default, empty image.
    if (!surface || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return {};
    // The flush makes sure pending drawing has reached the memory that is read below.
    cairo_surface_flush(surface);
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    // The stride can exceed width * 4, so rows are addressed by stride rather than by width.
    int stride = cairo_image_surface_get_stride(surface);
    unsigned char const* data = cairo_image_surface_get_data(surface);
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        auto const* row = reinterpret_cast<uint32_t const*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            // Cairo's ARGB32 pixel is a native 32-bit word with alpha in the top byte, then red,
            // green and blue.
            uint32_t p = row[x];
            uint32_t a = p >> 24;
            image.set_pixel(x, y,
                { unpremultiply((p >> 16) & 0xFF, a), unpremultiply((p >> 8) & 0xFF, a),
                    unpremultiply(p & 0xFF, a), static_cast<uint8_t>(a) });
        }
    }
    return image;
}

} // namespace picgen
