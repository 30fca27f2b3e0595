// Image decoding on libpng, libjpeg and giflib into premultiplied ARGB32 Surfaces.
#include "platform/gdi/ImageCodecs.h"

#include "platform/gdi/GdiObjects.h"

#include <cairo.h>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

namespace platform {

ImageFormat sniff_image_format(const BYTE* data, std::size_t size)
{
    // Compares the leading bytes with each format's signature in turn; data shorter than a
    // signature never matches it.
    if (!data)
        return ImageFormat::Unknown;
    static BYTE const png[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    if (size >= sizeof png && std::memcmp(data, png, sizeof png) == 0)
        return ImageFormat::Png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return ImageFormat::Jpeg;
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
        return ImageFormat::Gif;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return ImageFormat::Bmp;
    return ImageFormat::Unknown;
}

std::shared_ptr<Surface> decode_png(const BYTE* data, std::size_t size)
{
    if (!data || size == 0)
        return nullptr;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // libpng's simplified API: begin reads the header and size, finish decodes into memory the
    // caller provides.
    if (!png_image_begin_read_from_memory(&image, data, size))
        return nullptr;
    // Set between begin and finish; finish converts to this layout.
    image.format = PNG_FORMAT_BGRA;
    // Dimensions are clamped before the cast so they cannot turn negative; a size Surface::create
    // refuses ends decoding here.
    auto surface = Surface::create(static_cast<int>(std::min<png_uint_32>(image.width, 1u << 30)),
        static_cast<int>(std::min<png_uint_32>(image.height, 1u << 30)));
    if (!surface) {
        png_image_free(&image);
        return nullptr;
    }
    cairo_surface_flush(surface->cairo_surface());
    // Rows are written straight into the surface memory using its stride, so the surface was
    // flushed just before.
    if (!png_image_finish_read(&image, nullptr, surface->pixels(), surface->stride(), nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    // PNG_FORMAT_BGRA on a little-endian machine is 0xAARRGGBB per pixel, not premultiplied.
    for (int y = 0; y < surface->height(); ++y) {
        auto* row = surface->row(y);
        for (int x = 0; x < surface->width(); ++x)
            row[x] = premultiply(row[x]);
    }
    cairo_surface_mark_dirty(surface->cairo_surface());
    return surface;
}

namespace {

    struct JpegError {
        // Must stay the first member: libjpeg hands back a pointer to it and jpeg_fail casts that
        // pointer to the whole struct.
        jpeg_error_mgr manager;
        std::jmp_buf jump;
    };

    // Replaces libjpeg's default error exit, which ends the program, with a jump back to
    // read_jpeg's setjmp, which returns false.
    void jpeg_fail(j_common_ptr info)
    {
        auto* error = reinterpret_cast<JpegError*>(info->err);
        std::longjmp(error->jump, 1);
    }

    // Drops warnings and trace messages so a damaged image produces no output.
    void jpeg_quiet(j_common_ptr, int)
    {
    }

    // Reads into `pixels` (width*height 0xFFRRGGBB); kept free of C++ objects with destructors
    // because libjpeg reports errors by jumping back here.
    bool read_jpeg(const BYTE* data, std::size_t size, std::vector<std::uint32_t>& pixels,
        int& width, int& height)
    {
        jpeg_decompress_struct info;
        JpegError error;
        info.err = jpeg_std_error(&error.manager);
        error.manager.error_exit = jpeg_fail;
        error.manager.emit_message = jpeg_quiet;
        // Heap-allocated and deleted by hand on every path, because a longjmp would skip the
        // destructor of a local vector.
        std::vector<JSAMPLE>* row = new std::vector<JSAMPLE>();
        // setjmp returns 0 on the direct call; an error later lands here with 1, and the
        // decompressor is destroyed.
        if (setjmp(error.jump)) {
            jpeg_destroy_decompress(&info);
            delete row;
            return false;
        }
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
        jpeg_read_header(&info, TRUE);
        // RGB output gives three bytes per pixel, which the row loop reads.
        info.out_color_space = JCS_RGB;
        // The size check comes before jpeg_start_decompress and before pixels is allocated.
        if (!Surface::size_allowed(
                static_cast<int>(std::min<JDIMENSION>(info.image_width, 1u << 30)),
                static_cast<int>(std::min<JDIMENSION>(info.image_height, 1u << 30)))) {
            jpeg_destroy_decompress(&info);
            delete row;
            return false;
        }
        jpeg_start_decompress(&info);
        width = static_cast<int>(info.output_width);
        height = static_cast<int>(info.output_height);
        pixels.assign(static_cast<std::size_t>(width) * height, 0xFF000000u);
        row->resize(static_cast<std::size_t>(width) * info.output_components);
        while (info.output_scanline < info.output_height) {
            auto const y = info.output_scanline;
            JSAMPROW rows[] = { row->data() };
            // Reads one scanline, which advances output_scanline and ends the loop after the last
            // row.
            jpeg_read_scanlines(&info, rows, 1);
            auto* out = pixels.data() + static_cast<std::size_t>(y) * width;
            for (int x = 0; x < width; ++x) {
                auto const* p = row->data() + static_cast<std::size_t>(x) * 3;
                out[x] = 0xFF000000u | (static_cast<std::uint32_t>(p[0]) << 16)
                    | (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
            }
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        delete row;
        return true;
    }

    struct GifReader {
        const BYTE* data;
        std::size_t size;
        std::size_t at;
    };

    int gif_read(GifFileType* file, GifByteType* out, int count)
    {
        // giflib's input callback: copies up to count bytes from what remains, fewer near the end
        // and 0 once the data is used up.
        auto* reader = static_cast<GifReader*>(file->UserData);
        if (count <= 0)
            return 0;
        auto const n
            = std::min<std::size_t>(static_cast<std::size_t>(count), reader->size - reader->at);
        std::memcpy(out, reader->data + reader->at, n);
        reader->at += n;
        return static_cast<int>(n);
    }

    struct GifCloser {
        // Lets unique_ptr close the file on every return path.
        void operator()(GifFileType* file) const { DGifCloseFile(file, nullptr); }
    };

    std::uint32_t gif_colour(const GifColorType& c)
    {
        return 0xFF000000u | (static_cast<std::uint32_t>(c.Red) << 16)
            | (static_cast<std::uint32_t>(c.Green) << 8) | c.Blue;
    }

} // namespace

std::shared_ptr<Surface> decode_jpeg(const BYTE* data, std::size_t size)
{
    // Decodes into a plain vector first so read_jpeg holds no objects with destructors, then
    // copies the rows into a surface; pixels are opaque, so no premultiply is needed.
    if (!data || size == 0)
        return nullptr;
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    if (!read_jpeg(data, size, pixels, width, height))
        return nullptr;
    auto surface = Surface::create(width, height);
    if (!surface)
        return nullptr;
    cairo_surface_flush(surface->cairo_surface());
    for (int y = 0; y < height; ++y)
        std::memcpy(surface->row(y), pixels.data() + static_cast<std::size_t>(y) * width,
            static_cast<std::size_t>(width) * 4);
    cairo_surface_mark_dirty(surface->cairo_surface());
    return surface;
}

std::vector<std::shared_ptr<Surface>> decode_gif(const BYTE* data, std::size_t size)
{
    std::vector<std::shared_ptr<Surface>> frames;
    if (!data || size == 0)
        return frames;
    // DGifOpen reads through gif_read, which takes bytes from this buffer in order.
    GifReader reader { data, size, 0 };
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> file(DGifOpen(&reader, gif_read, &error));
    if (!file)
        return frames;
    // A damaged tail still leaves the frames read before it.
    if (DGifSlurp(file.get()) != GIF_OK && file->ImageCount <= 0)
        return frames;
    // Frames are composed on a canvas the size of the logical screen, and each output frame is a
    // full screen-size snapshot.
    int const width = file->SWidth;
    int const height = file->SHeight;
    if (!Surface::size_allowed(width, height) || file->ImageCount <= 0)
        return frames;
    // Every frame is kept composed, so the whole animation must fit a pixel budget.
    constexpr long long max_animation_pixels = 128LL * 1024 * 1024;
    // Example: 512x512 with 600 frames is 157286400 pixels, over the 134217728 budget, so nothing
    // is decoded.
    if (static_cast<long long>(width) * height * file->ImageCount > max_animation_pixels)
        return frames;
    std::vector<std::uint32_t> canvas(static_cast<std::size_t>(width) * height, 0);
    std::vector<std::uint32_t> saved;
    RECT previous_rect {};
    int previous_disposal = DISPOSAL_UNSPECIFIED;
    for (int i = 0; i < file->ImageCount; ++i) {
        SavedImage const& image = file->SavedImages[i];
        // Starts from unspecified disposal and no transparent index; DGifSavedExtensionToGCB fills
        // in the frame's own values.
        GraphicsControlBlock control { DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR };
        DGifSavedExtensionToGCB(file.get(), i, &control);
        // Undo the previous frame as its disposal asks.
        if (previous_disposal == DISPOSE_BACKGROUND) {
            // previous_rect was already clipped to the canvas, so this clear stays inside it.
            for (int y = previous_rect.top; y < previous_rect.bottom; ++y)
                std::fill_n(
                    canvas.data() + static_cast<std::size_t>(y) * width + previous_rect.left,
                    previous_rect.right - previous_rect.left, 0u);
        } else if (previous_disposal == DISPOSE_PREVIOUS && !saved.empty()) {
            canvas = saved;
        }
        // Snapshot taken before this frame is drawn, so the next frame can restore it.
        if (control.DisposalMode == DISPOSE_PREVIOUS)
            saved = canvas;
        GifImageDesc const& desc = image.ImageDesc;
        // A frame's local colour map wins over the global one; with neither, the frame draws
        // nothing but is still emitted.
        ColorMapObject const* map = desc.ColorMap ? desc.ColorMap : file->SColorMap;
        RECT const frame_rect { desc.Left, desc.Top, desc.Left + desc.Width,
            desc.Top + desc.Height };
        // Frames reaching past the logical screen are drawn only where they overlap it.
        RECT const rect = intersect_rects(frame_rect, RECT { 0, 0, width, height });
        if (map && image.RasterBits && desc.Width > 0) {
            for (int y = rect.top; y < rect.bottom; ++y) {
                auto const* in
                    = image.RasterBits + static_cast<std::size_t>(y - desc.Top) * desc.Width;
                auto* out = canvas.data() + static_cast<std::size_t>(y) * width;
                for (int x = rect.left; x < rect.right; ++x) {
                    int const index = in[x - desc.Left];
                    // The transparent index and indices past the map leave the canvas pixel as it
                    // was.
                    if (index == control.TransparentColor || index >= map->ColorCount)
                        continue;
                    out[x] = gif_colour(map->Colors[index]);
                }
            }
        }
        auto frame = Surface::create(width, height);
        // One failed allocation discards every frame, not just this one.
        if (!frame)
            return {};
        cairo_surface_flush(frame->cairo_surface());
        for (int y = 0; y < height; ++y)
            std::memcpy(frame->row(y), canvas.data() + static_cast<std::size_t>(y) * width,
                static_cast<std::size_t>(width) * 4);
        cairo_surface_mark_dirty(frame->cairo_surface());
        frames.push_back(std::move(frame));
        previous_rect = rect;
        previous_disposal = control.DisposalMode;
    }
    return frames;
}

std::vector<std::shared_ptr<Surface>> decode_image(const BYTE* data, std::size_t size)
{
    std::shared_ptr<Surface> still;
    // PNG, JPEG and BMP give a single surface, GIF gives all its frames, and unknown or
    // undecodable data gives an empty list.
    switch (sniff_image_format(data, size)) {
    case ImageFormat::Png:
        still = decode_png(data, size);
        break;
    case ImageFormat::Jpeg:
        still = decode_jpeg(data, size);
        break;
    case ImageFormat::Gif:
        return decode_gif(data, size);
    case ImageFormat::Bmp:
        still = decode_bmp(data, size);
        break;
    case ImageFormat::Unknown:
        break;
    }
    if (!still)
        return {};
    return { still };
}

} // namespace platform
