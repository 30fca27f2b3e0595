// PNG through libpng, JPEG through libjpeg, GIF through giflib, BMP by hand; all into memory.
#include "Encoders.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

namespace picgen {

namespace {

    // Every encoder uses this check. It rejects empty images and any side above 65535, the largest
    // a 16-bit size field holds.
    bool valid_size(Image const& image)
    {
        return image.width() > 0 && image.height() > 0 && image.width() <= 65535
            && image.height() <= 65535;
    }

    // libpng write callback that appends each chunk to the Bytes given as the io pointer. Nothing
    // is buffered, so the flush callback does nothing.
    void append_to_bytes(png_structp png, png_bytep data, png_size_t length)
    {
        auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
        out->insert(out->end(), data, data + length);
    }

    void flush_nothing(png_structp)
    {
    }

    // Kept apart so the setjmp frame holds only plain pointers.
    bool write_png_rows(
        png_structp png, png_infop info, Image const& image, png_bytep* rows, Bytes* out)
    {
        // libpng reports errors by longjmp back to this point. setjmp then returns non-zero and
        // the function returns false.
        if (setjmp(png_jmpbuf(png)))
            return false;
        png_set_write_fn(png, out, append_to_bytes, flush_nothing);
        // The output is 8-bit RGBA, not interlaced, written with the identity transform, so each
        // 4-byte pixel row goes out unchanged.
        png_set_IHDR(png, info, image.width(), image.height(), 8, PNG_COLOR_TYPE_RGB_ALPHA,
            PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, 6);
        png_set_rows(png, info, rows);
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        return true;
    }

    // manager must stay first so the jpeg_error_mgr pointer libjpeg holds can be cast back to the
    // whole struct in jpeg_fail.
    struct JpegError {
        jpeg_error_mgr manager;
        std::jmp_buf jump;
    };

    // Replaces libjpeg's default error_exit, which ends the process, with a jump back into
    // compress_jpeg.
    void jpeg_fail(j_common_ptr info)
    {
        auto* error = reinterpret_cast<JpegError*>(info->err);
        std::longjmp(error->jump, 1);
    }

    // Silences libjpeg's messages, which by default go to stderr.
    void jpeg_quiet(j_common_ptr)
    {
    }

    // Kept apart so the setjmp frame holds only plain data.
    bool compress_jpeg(jpeg_compress_struct* info, JpegError* error, unsigned char const* rgb,
        int width, int height, int quality, unsigned char** buffer, unsigned long* size)
    {
        // jpeg_create_compress also sits after setjmp, so a failure while creating lands here too
        // and returns false.
        if (setjmp(error->jump))
            return false;
        jpeg_create_compress(info);
        // jpeg_mem_dest allocates the output with malloc and sets buffer and size once compression
        // finishes. encode_jpeg frees the buffer with std::free.
        jpeg_mem_dest(info, buffer, size);
        info->image_width = static_cast<JDIMENSION>(width);
        info->image_height = static_cast<JDIMENSION>(height);
        info->input_components = 3;
        info->in_color_space = JCS_RGB;
        jpeg_set_defaults(info);
        jpeg_set_quality(info, quality, TRUE);
        jpeg_start_compress(info, TRUE);
        // Feeds one scanline at a time from the packed buffer, 3 bytes a pixel, so row y starts at
        // y * width * 3.
        while (info->next_scanline < info->image_height) {
            auto* row
                = const_cast<JSAMPROW>(rgb + static_cast<size_t>(info->next_scanline) * width * 3);
            jpeg_write_scanlines(info, &row, 1);
        }
        jpeg_finish_compress(info);
        return true;
    }

    // Composites a channel over white, rounding to nearest. Example: channel 0 at alpha 128 gives
    // (0 + 255 * 127 + 127) / 255 = 127. Alpha 255 returns the channel unchanged, and alpha 0
    // gives 255.
    uint8_t over_white(uint8_t channel, uint8_t alpha)
    {
        return static_cast<uint8_t>((channel * alpha + 255 * (255 - alpha) + 127) / 255);
    }

    // Packed RGB, 3 bytes a pixel in row order, for JPEG and GIF, which carry no alpha here.
    std::vector<uint8_t> rgb_over_white(Image const& image)
    {
        std::vector<uint8_t> rgb;
        rgb.reserve(static_cast<size_t>(image.width()) * image.height() * 3);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                Rgba p = image.pixel(x, y);
                rgb.push_back(over_white(p.r, p.a));
                rgb.push_back(over_white(p.g, p.a));
                rgb.push_back(over_white(p.b, p.a));
            }
        }
        return rgb;
    }

    // giflib write callback. Returning length tells giflib every byte was taken.
    int append_gif_bytes(GifFileType* gif, GifByteType const* data, int length)
    {
        auto* out = static_cast<Bytes*>(gif->UserData);
        out->insert(out->end(), data, data + length);
        return length;
    }

    // Closes the handle when encode_gif returns early. The success path releases the handle and
    // closes it itself so it can check the result.
    struct GifCloser {
        void operator()(GifFileType* gif) const
        {
            int error = 0;
            EGifCloseFile(gif, &error);
        }
    };

    struct MapFreer {
        void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
    };

    // One palette for every frame: the frames are stacked and quantised together.
    bool quantise_frames(
        std::vector<Image> const& frames, ColorMapObject* map, std::vector<GifByteType>& indices)
    {
        // The frames are stacked vertically into one image, width by height times frame count.
        // Example: three 100x50 frames give 15000 samples quantised as a 100x150 image. The caller
        // must ensure the list is non-empty and all frames match the first one's size.
        size_t count = static_cast<size_t>(frames[0].width()) * frames[0].height() * frames.size();
        std::vector<GifByteType> red(count), green(count), blue(count);
        size_t at = 0;
        for (auto const& frame : frames) {
            std::vector<uint8_t> rgb = rgb_over_white(frame);
            for (size_t i = 0; i < rgb.size(); i += 3, ++at) {
                red[at] = rgb[i];
                green[at] = rgb[i + 1];
                blue[at] = rgb[i + 2];
            }
        }
        indices.assign(count, 0);
        // size is in and out: it asks for up to 256 colours, and GifQuantizeBuffer may lower it.
        // The palette is written straight into map->Colors.
        int size = 256;
        auto height = static_cast<unsigned>(frames[0].height() * frames.size());
        return GifQuantizeBuffer(static_cast<unsigned>(frames[0].width()), height, &size,
                   red.data(), green.data(), blue.data(), indices.data(), map->Colors)
            == GIF_OK;
    }

    // Writes an application extension as leader, two sub-blocks and trailer. The && chain stops at
    // the first failing call.
    bool put_loop_extension(GifFileType* gif)
    {
        static GifByteType const application[]
            = { 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0' };
        static GifByteType const loop_forever[] = { 1, 0, 0 };
        return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK
            && EGifPutExtensionBlock(gif, sizeof application, application) == GIF_OK
            && EGifPutExtensionBlock(gif, sizeof loop_forever, loop_forever) == GIF_OK
            && EGifPutExtensionTrailer(gif) == GIF_OK;
    }

    // Each frame gets a graphics control extension with the delay, no transparent colour and no
    // disposal. It is followed by a full-size image descriptor at 0,0 with no local colour map, so
    // the global palette applies.
    bool put_frame(GifFileType* gif, GifByteType* pixels, int width, int height, int delay)
    {
        GraphicsControlBlock control {};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.UserInputFlag = false;
        control.DelayTime = delay;
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        size_t length = EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension)
            != GIF_OK)
            return false;
        if (EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) != GIF_OK)
            return false;
        for (int y = 0; y < height; ++y) {
            if (EGifPutLine(gif, pixels + static_cast<size_t>(y) * width, width) != GIF_OK)
                return false;
        }
        return true;
    }

    // Little-endian, low byte first, as the BMP header fields require.
    void put_u16(Bytes& out, uint32_t value)
    {
        out.push_back(static_cast<uint8_t>(value & 0xFF));
        out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    }

    void put_u32(Bytes& out, uint32_t value)
    {
        put_u16(out, value & 0xFFFF);
        put_u16(out, value >> 16);
    }

} // namespace

std::optional<Bytes> encode_png(Image const& image)
{
    if (!valid_size(image))
        return std::nullopt;
    // info may be null. In that case the rows are never written, but png_destroy_write_struct is
    // still called to free png.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return std::nullopt;
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(static_cast<size_t>(image.height()));
    // libpng's row type is non-const; writing only reads these rows.
    auto* base = const_cast<png_bytep>(image.bytes().data());
    for (int y = 0; y < image.height(); ++y)
        rows[static_cast<size_t>(y)] = base + static_cast<size_t>(y) * image.width() * 4;
    Bytes out;
    bool written = info && write_png_rows(png, info, image, rows.data(), &out);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!written)
        return std::nullopt;
    return out;
}

// Quality must be 1 to 100 or nothing is returned. Alpha is composited over white before
// compressing.
std::optional<Bytes> encode_jpeg(Image const& image, int quality)
{
    if (!valid_size(image) || quality < 1 || quality > 100)
        return std::nullopt;
    std::vector<uint8_t> rgb = rgb_over_white(image);
    jpeg_compress_struct info {};
    JpegError error {};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpeg_fail;
    error.manager.output_message = jpeg_quiet;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool done = compress_jpeg(
        &info, &error, rgb.data(), image.width(), image.height(), quality, &buffer, &size);
    // The compressor is destroyed and the buffer freed whether or not compression finished.
    // std::free of a null buffer does nothing.
    jpeg_destroy_compress(&info);
    std::optional<Bytes> result;
    if (done && buffer)
        result = Bytes(buffer, buffer + size);
    std::free(buffer);
    return result;
}

std::optional<Bytes> encode_gif(std::vector<Image> const& frames, int delay)
{
    // The delay is limited to 0 to 65535 to fit the 16-bit delay field.
    if (frames.empty() || !valid_size(frames[0]) || delay < 0 || delay > 65535)
        return std::nullopt;
    for (auto const& frame : frames) {
        if (frame.width() != frames[0].width() || frame.height() != frames[0].height())
            return std::nullopt;
    }
    std::unique_ptr<ColorMapObject, MapFreer> map(GifMakeMapObject(256, nullptr));
    std::vector<GifByteType> indices;
    if (!map || !quantise_frames(frames, map.get(), indices))
        return std::nullopt;
    Bytes out;
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&out, append_gif_bytes, &error));
    if (!gif)
        return std::nullopt;
    int width = frames[0].width();
    int height = frames[0].height();
    // Selects GIF89, the version that defines the extension blocks written below.
    EGifSetGifVersion(gif.get(), true);
    // The global colour map is written with 8 bits of colour resolution and background index 0.
    if (EGifPutScreenDesc(gif.get(), width, height, 8, 0, map.get()) != GIF_OK)
        return std::nullopt;
    if (!put_loop_extension(gif.get()))
        return std::nullopt;
    size_t frame_size = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (!put_frame(gif.get(), indices.data() + i * frame_size, width, height, delay))
            return std::nullopt;
    }
    // Releasing first keeps the deleter from closing the handle a second time. out holds the
    // complete file only after the close, which writes the trailer.
    GifFileType* raw = gif.release();
    if (EGifCloseFile(raw, &error) != GIF_OK)
        return std::nullopt;
    return out;
}

// Rows are padded to a multiple of 4 bytes. Example: width 5 needs 15 bytes, and (15 + 3) & ~3
// gives a stride of 16. The header is 14 + 40 = 54 bytes.
std::optional<Bytes> encode_bmp24(Image const& image)
{
    if (!valid_size(image))
        return std::nullopt;
    uint32_t stride = (static_cast<uint32_t>(image.width()) * 3 + 3) & ~3u;
    uint32_t pixel_bytes = stride * static_cast<uint32_t>(image.height());
    Bytes out;
    out.reserve(54 + pixel_bytes);
    out.push_back('B');
    out.push_back('M');
    put_u32(out, 54 + pixel_bytes); // file size
    put_u32(out, 0); // reserved
    put_u32(out, 54); // offset of the pixels
    put_u32(out, 40); // info header size
    put_u32(out, static_cast<uint32_t>(image.width()));
    put_u32(out, static_cast<uint32_t>(image.height())); // positive: bottom-up
    put_u16(out, 1); // planes
    put_u16(out, 24); // bits a pixel
    put_u32(out, 0); // BI_RGB
    put_u32(out, pixel_bytes);
    put_u32(out, 2835); // 72 dpi in pixels a metre
    put_u32(out, 2835);
    put_u32(out, 0); // colours used
    put_u32(out, 0); // important colours
    // Rows are written bottom row first as B, G, R. Alpha is dropped without compositing over any
    // colour.
    for (int y = image.height() - 1; y >= 0; --y) {
        size_t row_start = out.size();
        for (int x = 0; x < image.width(); ++x) {
            Rgba p = image.pixel(x, y);
            out.push_back(p.b);
            out.push_back(p.g);
            out.push_back(p.r);
        }
        // Zero bytes pad each row out to the stride.
        out.resize(row_start + stride, 0);
    }
    return out;
}

// Returns an empty string on success, otherwise a message. The data goes to path plus ".part" and
// is renamed into place. The file is closed before its state is checked, so errors from the final
// flush are caught too.
std::string save_bytes(std::filesystem::path const& path, Bytes const& bytes)
{
    std::filesystem::path temporary = path;
    temporary += ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file)
            return "cannot create " + temporary.string();
        file.write(reinterpret_cast<char const*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (!file) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return "cannot write " + temporary.string();
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return "cannot rename to " + path.string() + ": " + error.message();
    }
    return {};
}

} // namespace picgen
