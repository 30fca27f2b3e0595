// Small encoded images made in the tests: PNG (via Cairo), JPEG (libjpeg), GIF (giflib), BMP, and
// helpers for reading pixels back out of surfaces and DCs.
#pragma once

#include "platform/base/Types.h"
#include "platform/gdi/Surface.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace draw_test {

using Bytes = std::vector<BYTE>;

// `argb` holds width*height un-premultiplied 0xAARRGGBB pixels, row by row.
Bytes encode_png(int width, int height, const std::vector<std::uint32_t>& argb);
// `rgb` holds width*height 0x00RRGGBB pixels.
Bytes encode_jpeg(int width, int height, const std::vector<std::uint32_t>& rgb);

struct GifFrame {
    int left { 0 };
    int top { 0 };
    int width { 0 };
    int height { 0 };
    std::vector<BYTE> indices; // width*height palette indices
    int disposal { 0 }; // DISPOSE_* value
    int transparent { -1 }; // palette index drawn as transparent, -1 for none
};
// A GIF89a with a global palette of up to 256 0x00RRGGBB colours.
Bytes encode_gif(int width, int height, const std::vector<std::uint32_t>& palette,
    const std::vector<GifFrame>& frames);

// An uncompressed .bmp: 24 or 32 bits, bottom-up unless `top_down`; `rgb` 0x00RRGGBB row by row,
// top row first. Without `file_header` it is a bare DIB as resource sections store it.
Bytes encode_bmp(int width, int height, int bits, const std::vector<std::uint32_t>& rgb,
    bool top_down = false, bool file_header = true);

// Counts the pixels in [x0,x1)x[y0,y1) that differ from `background` (un-premultiplied).
int count_differing(
    const platform::Surface& surface, int x0, int y0, int x1, int y1, std::uint32_t background);

struct InkBox {
    int left { 0 };
    int top { 0 };
    int right { -1 };
    int bottom { -1 };
    int pixels { 0 };
};
// The bounding box of the pixels that differ from `background`.
InkBox ink_box(const platform::Surface& surface, std::uint32_t background);

// True when every channel of a and b is within `tolerance`.
bool near_colour(std::uint32_t a, std::uint32_t b, int tolerance = 2);

} // namespace draw_test
