/*
 * Encodes pixels into a minimal PNG by hand. make_png builds unfiltered rows, deflates them with
 * zlib and wraps them in IHDR, IDAT and IEND chunks; solid_png and make_strip only supply the
 * pixel function.
 */
#include "TestPictures.h"

#include <zlib.h>

namespace test_support {
namespace {

    void put_be32(std::vector<BYTE>& out, std::uint32_t v)
    {
        // Writes the most significant byte first, as PNG requires: 13 becomes 00 00 00 0D.
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<BYTE>(v >> shift));
    }

    void put_chunk(std::vector<BYTE>& out, const char* type, const std::vector<BYTE>& data)
    {
        put_be32(out, static_cast<std::uint32_t>(data.size()));
        std::vector<BYTE> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        // The length counts only the data, while the CRC covers both the four type bytes and the
        // data.
        put_be32(
            out, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
    }

} // namespace

std::vector<BYTE> make_png(
    int width, int height, const std::function<std::uint32_t(int, int)>& argb)
{
    std::vector<BYTE> raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // filter: none
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = argb(x, y);
            // ARGB is reordered into the RGBA bytes of colour type 6, so 0x80FF0000 becomes FF 00
            // 00 80. Each row takes 1 + 4 * width bytes.
            raw.insert(raw.end(),
                { static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c),
                    static_cast<BYTE>(c >> 24) });
        }
    }
    // compressBound gives the worst-case size, and the buffer is then trimmed to what compress
    // actually wrote.
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<BYTE> packed(packed_size);
    compress(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(packed_size);

    std::vector<BYTE> png { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    std::vector<BYTE> header;
    put_be32(header, static_cast<std::uint32_t>(width));
    put_be32(header, static_cast<std::uint32_t>(height));
    header.insert(
        header.end(), { 8, 6, 0, 0, 0 }); // 8 bits, RGBA, deflate, no filter, no interlace
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", packed);
    put_chunk(png, "IEND", {});
    return png;
}

std::vector<BYTE> solid_png(int width, int height, std::uint32_t argb)
{
    return make_png(width, height, [argb](int, int) { return argb; });
}

std::vector<BYTE> make_strip(int frame_width, int height, const std::vector<std::uint32_t>& colours)
{
    const int frames = static_cast<int>(colours.size());
    // x / frame_width picks the frame: with frames 4 wide, x 9 falls in frame 2.
    return make_png(frame_width * frames, height,
        [&](int x, int) { return colours[static_cast<std::size_t>(x / frame_width)]; });
}

} // namespace test_support
