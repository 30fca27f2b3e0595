// Straight-alpha RGBA picture in memory: what the drawing code produces and the encoders consume.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace picgen {

struct Rgba {
    uint8_t r { 0 };
    uint8_t g { 0 };
    uint8_t b { 0 };
    uint8_t a { 0 };
    friend bool operator==(Rgba const&, Rgba const&) = default;
};

class Image {
public:
    Image() = default;
    Image(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool empty() const { return m_width == 0 || m_height == 0; }

    // Rows top to bottom, four bytes a pixel (R, G, B, A), alpha not premultiplied.
    std::vector<uint8_t> const& bytes() const { return m_bytes; }

    Rgba pixel(int x, int y) const;
    void set_pixel(int x, int y, Rgba colour);
    void fill_rect(int x, int y, int width, int height, Rgba colour);

    Image crop(int x, int y, int width, int height) const;
    void paste(Image const& source, int x, int y);

    friend bool operator==(Image const&, Image const&) = default;

private:
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

    int m_width { 0 };
    int m_height { 0 };
    std::vector<uint8_t> m_bytes;
};

// Copies a Cairo ARGB32 surface (premultiplied) into a straight-alpha image.
Image image_from_surface(cairo_surface_t* surface);

} // namespace picgen
