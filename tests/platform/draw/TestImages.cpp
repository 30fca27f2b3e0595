// Encoders for the tiny images the drawing tests decode, and pixel inspection helpers.
#include "TestImages.h"

#include <cairo.h>
#include <gif_lib.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace draw_test {

Bytes encode_png(int width, int height, const std::vector<std::uint32_t>& argb)
{
    auto surface = platform::Surface::create(width, height);
    // Flushing before writing rows directly, and marking dirty after, is cairo's rule for touching
    // an image surface's memory outside its drawing calls.
    cairo_surface_flush(surface->cairo_surface());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            surface->row(y)[x]
                = platform::premultiply(argb[static_cast<std::size_t>(y) * width + x]);
    cairo_surface_mark_dirty(surface->cairo_surface());
    Bytes out;
    cairo_surface_write_to_png_stream(
        surface->cairo_surface(),
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* bytes = static_cast<Bytes*>(closure);
            bytes->insert(bytes->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    return out;
}

Bytes encode_jpeg(int width, int height, const std::vector<std::uint32_t>& rgb)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest makes libjpeg allocate and grow `buffer` itself and set `size` when
    // compression finishes. The bytes are copied out and the buffer released with free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    // in_color_space must be set before jpeg_set_defaults, which picks its defaults from it.
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // Quality 98 with baseline forced keeps quantisation fine, so the tests can compare decoded
    // colours within a small tolerance.
    jpeg_set_quality(&info, 98, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < width; ++x) {
            // next_scanline is the row libjpeg expects next, so it indexes the source. Red, green
            // and blue come from bits 16..23, 8..15 and 0..7, and the top byte is ignored.
            auto const p = rgb[static_cast<std::size_t>(info.next_scanline) * width + x];
            row[x * 3] = static_cast<JSAMPLE>(p >> 16);
            row[x * 3 + 1] = static_cast<JSAMPLE>(p >> 8);
            row[x * 3 + 2] = static_cast<JSAMPLE>(p);
        }
        JSAMPROW rows[] = { row.data() };
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

Bytes encode_gif(int width, int height, const std::vector<std::uint32_t>& palette,
    const std::vector<GifFrame>& frames)
{
    Bytes out;
    int error = 0;
    GifFileType* file = EGifOpen(
        &out,
        [](GifFileType* gif, const GifByteType* data, int length) {
            auto* bytes = static_cast<Bytes*>(gif->UserData);
            bytes->insert(bytes->end(), data, data + length);
            return length;
        },
        &error);
    // true selects GIF89a, which the graphics-control extensions written below need.
    EGifSetGifVersion(file, true);
    // Colour maps must hold a power of two entries, at least 2. A palette of 3 rounds to 4 and one
    // of 5 to 8, and the extra entries stay black.
    int colours = 2;
    while (colours < static_cast<int>(palette.size()))
        colours *= 2;
    std::vector<GifColorType> entries(static_cast<std::size_t>(colours), GifColorType { 0, 0, 0 });
    for (std::size_t i = 0; i < palette.size(); ++i)
        entries[i] = GifColorType { static_cast<GifByteType>(palette[i] >> 16),
            static_cast<GifByteType>(palette[i] >> 8), static_cast<GifByteType>(palette[i]) };
    ColorMapObject* map = GifMakeMapObject(colours, entries.data());
    EGifPutScreenDesc(file, width, height, 8, 0, map);
    for (auto const& frame : frames) {
        // Field order: disposal mode, no user input, a delay of 10, and the transparent index or
        // -1 for none.
        GraphicsControlBlock control { frame.disposal, false, 10, frame.transparent };
        GifByteType extension[4];
        auto const length = EGifGCBToExtension(&control, extension);
        EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
        // Not interlaced and no local colour map, so every frame's indices refer to the global
        // palette.
        EGifPutImageDesc(file, frame.left, frame.top, frame.width, frame.height, false, nullptr);
        std::vector<GifPixelType> line(static_cast<std::size_t>(frame.width));
        // Indices are stored row by row, so row y starts at y*width. Each row is copied into a
        // buffer because EGifPutLine takes a mutable line.
        for (int y = 0; y < frame.height; ++y) {
            std::memcpy(line.data(),
                frame.indices.data() + static_cast<std::size_t>(y) * frame.width, line.size());
            EGifPutLine(file, line.data(), frame.width);
        }
    }
    EGifCloseFile(file, &error);
    GifFreeMapObject(map);
    return out;
}

Bytes encode_bmp(int width, int height, int bits, const std::vector<std::uint32_t>& rgb,
    bool top_down, bool file_header)
{
    // Rows are padded to a multiple of 4 bytes. Width 5 at 24 bits is 120 bits, and (120+31)/32 =
    // 4 words gives 16 bytes, one of them padding.
    std::size_t const row_bytes = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    std::size_t const header = file_header ? 14 : 0;
    // Pixels start after the optional 14-byte file header and the 40-byte info header.
    std::size_t const offset = header + 40;
    Bytes out(offset + row_bytes * height, 0);
    auto put16 = [&](std::size_t at, std::uint32_t v) {
        out[at] = static_cast<BYTE>(v);
        out[at + 1] = static_cast<BYTE>(v >> 8);
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    if (file_header) {
        out[0] = 'B';
        out[1] = 'M';
        put32(2, static_cast<std::uint32_t>(out.size()));
        put32(10, static_cast<std::uint32_t>(offset));
    }
    put32(header, 40);
    put32(header + 4, static_cast<std::uint32_t>(width));
    // A negative height marks a top-down DIB. Compression at offset 16 stays 0 from the zero fill.
    put32(header + 8, static_cast<std::uint32_t>(top_down ? -height : height));
    put16(header + 12, 1);
    put16(header + 14, static_cast<std::uint32_t>(bits));
    put32(header + 20, static_cast<std::uint32_t>(row_bytes * height));
    for (int y = 0; y < height; ++y) {
        // Bottom-up data stores the top source row last: with height 16, source row 0 goes to
        // stored row 15.
        int const stored = top_down ? y : height - 1 - y;
        BYTE* row = out.data() + offset + row_bytes * stored;
        for (int x = 0; x < width; ++x) {
            auto const p = rgb[static_cast<std::size_t>(y) * width + x];
            // Bytes are written blue, green, red. At 32 bits the fourth byte of each pixel stays 0
            // from the initial fill.
            BYTE* px = row + static_cast<std::size_t>(x) * (bits / 8);
            px[0] = static_cast<BYTE>(p);
            px[1] = static_cast<BYTE>(p >> 8);
            px[2] = static_cast<BYTE>(p >> 16);
        }
        // Padding bytes carry garbage that the decoder must skip.
        for (std::size_t pad = static_cast<std::size_t>(width) * (bits / 8); pad < row_bytes; ++pad)
            row[pad] = 0xAB;
    }
    return out;
}

int count_differing(
    const platform::Surface& surface, int x0, int y0, int x1, int y1, std::uint32_t background)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            count += surface.pixel(x, y) != background ? 1 : 0;
    return count;
}

InkBox ink_box(const platform::Surface& surface, std::uint32_t background)
{
    // left and top start at the far edges and right and bottom at -1, so the first differing pixel
    // sets all four. With none, right stays below left and pixels is 0.
    InkBox box { surface.width(), surface.height(), -1, -1, 0 };
    for (int y = 0; y < surface.height(); ++y) {
        for (int x = 0; x < surface.width(); ++x) {
            if (surface.pixel(x, y) == background)
                continue;
            ++box.pixels;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

bool near_colour(std::uint32_t a, std::uint32_t b, int tolerance)
{
    // All four bytes, alpha included, are held to the same tolerance. For example 0xFF336699 and
    // 0xFF346698 differ by 1 in two channels and match at the default 2.
    for (int shift = 0; shift < 32; shift += 8) {
        int const ca = static_cast<int>((a >> shift) & 0xFF);
        int const cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance)
            return false;
    }
    return true;
}

} // namespace draw_test
