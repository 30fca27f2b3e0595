// GDI+ images: PNG, JPEG and GIF decoding through global memory streams, composed GIF frames,
// statuses, and safe failure on damaged data.
#include "GdiplusFixture.h"

#include <gif_lib.h>

#include <cstring>

using namespace draw_test;
using namespace Gdiplus;

// Adds no members to GdiplusTest, so every GdiplusImage test runs with whatever that fixture sets
// up.
class GdiplusImage : public GdiplusTest { };

TEST_F(GdiplusImage, PngKeepsItsAlpha)
{
    // Row by row for a 3x2 image: (0,0) opaque red, (1,0) green at alpha 0x80, (2,0) fully
    // transparent, then blue, white, and a dark colour at alpha 0x40. The partly transparent
    // pixels pass through premultiplication in encode_png and back, so they are compared with
    // near_colour.
    std::vector<std::uint32_t> argb
        = { 0xFFFF0000u, 0x8000FF00u, 0x00000000u, 0xFF0000FFu, 0xFFFFFFFFu, 0x40102030u };
    auto image = load_image(encode_png(3, 2, argb));
    ASSERT_EQ(image->GetLastStatus(), Ok);
    EXPECT_EQ(image->GetWidth(), 3u);
    EXPECT_EQ(image->GetHeight(), 2u);
    auto surface = image->active_surface();
    EXPECT_EQ(surface->pixel(0, 0), 0xFFFF0000u);
    EXPECT_TRUE(near_colour(surface->pixel(1, 0), 0x8000FF00u));
    // Only the alpha byte is checked at (2,0), since premultiplying by zero alpha leaves no colour
    // to read back.
    EXPECT_EQ(surface->pixel(2, 0) >> 24, 0u);
    EXPECT_EQ(surface->pixel(1, 1), 0xFFFFFFFFu);
    // Tolerance 4 rather than the default 2. At alpha 0x40 the stored channels are about a quarter
    // of their straight values, so rounding grows when they are divided back.
    EXPECT_TRUE(near_colour(surface->pixel(2, 1), 0x40102030u, 4));

    GUID dimension {};
    // A still PNG reports one frame dimension holding one frame, the same kind of answer the GIF
    // test checks for four frames.
    ASSERT_EQ(image->GetFrameDimensionsCount(), 1u);
    ASSERT_EQ(image->GetFrameDimensionsList(&dimension, 1), Ok);
    EXPECT_EQ(image->GetFrameCount(&dimension), 1u);
}

TEST_F(GdiplusImage, JpegDecodesToOpaqueColours)
{
    std::vector<std::uint32_t> rgb(16 * 16);
    // The colour changes at x=8, on an 8-pixel block edge. The sampled pixels (3,8) and (12,8) sit
    // well inside each half, and tolerance 8 absorbs the lossy coding.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            rgb[y * 16 + x] = x < 8 ? 0xC03020u : 0x2040E0u;
    auto image = load_image(encode_jpeg(16, 16, rgb));
    ASSERT_EQ(image->GetLastStatus(), Ok);
    EXPECT_EQ(image->GetWidth(), 16u);
    EXPECT_EQ(image->GetHeight(), 16u);
    auto surface = image->active_surface();
    // JPEG has no alpha, so the expected value adds 0xFF alpha to the 0x00RRGGBB source. The hex
    // value is streamed only into a failure message.
    EXPECT_TRUE(near_colour(surface->pixel(3, 8), 0xFFC03020u, 8))
        << std::hex << surface->pixel(3, 8);
    EXPECT_TRUE(near_colour(surface->pixel(12, 8), 0xFF2040E0u, 8))
        << std::hex << surface->pixel(12, 8);
}

TEST_F(GdiplusImage, GifFramesAreComposedWithTheirDisposal)
{
    // Palette: 0 red, 1 blue, 2 green, 3 transparent marker.
    std::vector<std::uint32_t> const palette = { 0xFF0000, 0x0000FF, 0x00FF00, 0x123456 };
    std::vector<GifFrame> frames;
    // Fields are left, top, width, height, indices, disposal, transparent. Frame 0 fills the 4x4
    // screen with index 0 (red) and is kept, so it is the base that later frames are composed on.
    frames.push_back({ 0, 0, 4, 4, std::vector<BYTE>(16, 0), DISPOSE_DO_NOT, -1 });
    // A blue 2x2 at (2,2) whose top-left pixel is transparent, then removed to background.
    frames.push_back({ 2, 2, 2, 2, { 3, 1, 1, 1 }, DISPOSE_BACKGROUND, 3 });
    // A green pixel at (0,0), restored away afterwards.
    frames.push_back({ 0, 0, 1, 1, { 2 }, DISPOSE_PREVIOUS, -1 });
    // Frame 3 puts one blue pixel at (3,0) over whatever the disposals of frames 1 and 2 left.
    frames.push_back({ 3, 0, 1, 1, { 1 }, DISPOSE_DO_NOT, -1 });
    auto image = load_image(encode_gif(4, 4, palette, frames));
    ASSERT_EQ(image->GetLastStatus(), Ok);
    ASSERT_EQ(image->GetFrameDimensionsCount(), 1u);
    GUID dimension {};
    ASSERT_EQ(image->GetFrameDimensionsList(&dimension, 1), Ok);
    // Animated GIF frames are counted along the time dimension, and the page dimension is rejected
    // at the end.
    EXPECT_TRUE(dimension == FrameDimensionTime);
    ASSERT_EQ(image->GetFrameCount(&dimension), 4u);

    // Selects `frame` and reads one pixel of the active surface. The selection is checked with
    // EXPECT, so a failure is reported but the pixel is still returned.
    auto pixel = [&](UINT frame, int x, int y) {
        EXPECT_EQ(image->SelectActiveFrame(&dimension, frame), Ok);
        return image->active_surface()->pixel(x, y);
    };
    EXPECT_EQ(pixel(0, 3, 3), 0xFFFF0000u);
    EXPECT_EQ(pixel(1, 3, 3), 0xFF0000FFu);
    EXPECT_EQ(pixel(1, 2, 2), 0xFFFF0000u); // transparent index shows the frame below
    EXPECT_EQ(pixel(1, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(2, 3, 3), 0u); // the blue square went back to (transparent) background
    // Frame 2's green pixel shows while frame 2 is selected; its DISPOSE_PREVIOUS matters only for
    // frame 3.
    EXPECT_EQ(pixel(2, 0, 0), 0xFF00FF00u);
    // Background disposal clears only frame 1's 2x2 rectangle at (2,2). (1,1) lies outside it and
    // keeps frame 0's red.
    EXPECT_EQ(pixel(2, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(pixel(3, 0, 0), 0xFFFF0000u); // the green pixel was restored away
    EXPECT_EQ(pixel(3, 3, 0), 0xFF0000FFu);
    // (3,3) stays cleared at frame 3. Frame 2's restore returns to the picture as it was after
    // frame 1's background disposal, not to frame 1's blue.
    EXPECT_EQ(pixel(3, 3, 3), 0u);

    // Drawing the selected frame at its own size shows the composed picture.
    Canvas canvas(4, 4, 0xFFFFFFFFu);
    // Frame 1 is selected first, so DrawImage paints that composed frame over the white canvas:
    // blue at (3,3), red at (0,0).
    ASSERT_EQ(image->SelectActiveFrame(&dimension, 1), Ok);
    Graphics graphics(canvas.dc);
    ASSERT_EQ(graphics.DrawImage(image.get(), 0, 0), Ok);
    EXPECT_EQ(canvas.at(3, 3), 0xFF0000FFu);
    EXPECT_EQ(canvas.at(0, 0), 0xFFFF0000u);

    // Valid indices are 0..3, so 4 fails. The GIF has no page dimension, so selecting in it fails
    // and it counts zero frames there.
    EXPECT_NE(image->SelectActiveFrame(&dimension, 4), Ok);
    EXPECT_NE(image->SelectActiveFrame(&FrameDimensionPage, 0), Ok);
    EXPECT_EQ(image->GetFrameCount(&FrameDimensionPage), 0u);
}

TEST_F(GdiplusImage, GetLastStatusReportsTheLastFailureOnce)
{
    auto image = load_image(encode_png(2, 2, std::vector<std::uint32_t>(4, 0xFF000000u)));
    EXPECT_EQ(image->GetLastStatus(), Ok);
    GUID dimension = FrameDimensionPage;
    // The failed selection sets InvalidParameter. The following success from GetWidth leaves it in
    // place. The first GetLastStatus returns it and clears it, so the second call sees Ok.
    EXPECT_NE(image->SelectActiveFrame(&dimension, 3), Ok);
    EXPECT_EQ(image->GetWidth(), 2u); // a success does not clear the failure
    EXPECT_EQ(image->GetLastStatus(), InvalidParameter);
    EXPECT_EQ(image->GetLastStatus(), Ok);
}

TEST_F(GdiplusImage, DamagedDataGivesAFailureAndNoPixels)
{
    auto const png = encode_png(8, 8, std::vector<std::uint32_t>(64, 0xFF336699u));
    auto const jpeg = encode_jpeg(8, 8, std::vector<std::uint32_t>(64, 0x336699u));
    std::vector<GifFrame> frames { { 0, 0, 8, 8, std::vector<BYTE>(64, 1), DISPOSE_DO_NOT, -1 } };
    auto const gif = encode_gif(8, 8, { 0x000000, 0xFFFFFF }, frames);
    // Takes the bytes by value, so each case gets its own shortened copy and the sources stay
    // whole.
    auto cut = [](Bytes b, std::size_t keep) {
        b.resize(keep);
        return b;
    };
    auto bad_header = png;
    // Offset 18: the 8-byte signature, 4-byte length and 4-byte chunk type put the IHDR width at
    // bytes 16..19. Its third byte goes from 0 to 0x7F, so width 8 reads as 0x7F08.
    bad_header[18] ^= 0x7F; // the width, so the header's checksum no longer matches
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // "gif without frames" keeps 13 bytes of signature and screen descriptor plus the 6-byte table
    // of the two-colour palette. That ends before any extension or image block.
    Case const cases[] = {
        { "empty", {} },
        { "text", Bytes { 'h', 'e', 'l', 'l', 'o' } },
        { "png header only", cut(png, 8) },
        { "truncated png", cut(png, png.size() / 2) },
        { "png with a damaged header", bad_header },
        { "jpeg marker only", cut(jpeg, 3) },
        { "truncated jpeg header", cut(jpeg, 40) },
        { "gif signature only", cut(gif, 6) },
        { "gif without frames", cut(gif, 13 + 6) },
    };
    // Each damaged input must fail, report width 0 and no frame dimensions, and must make
    // DrawImage fail rather than paint.
    for (auto const& c : cases) {
        auto image = load_image(c.bytes);
        EXPECT_NE(image->GetLastStatus(), Ok) << c.name;
        EXPECT_EQ(image->GetWidth(), 0u) << c.name;
        EXPECT_EQ(image->GetFrameDimensionsCount(), 0u) << c.name;
        Canvas canvas(4, 4);
        Graphics graphics(canvas.dc);
        EXPECT_NE(graphics.DrawImage(image.get(), 0, 0), Ok) << c.name;
    }
    // A truncated JPEG body still gives an image (libjpeg fills the rest), as GDI+ does.
    std::vector<std::uint32_t> noise(64 * 64);
    // Masked to 24 bits so each value is a 0x00RRGGBB pixel. Noise encodes to a long scan body, so
    // cutting a quarter off leaves the headers whole.
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFFu;
    auto const big = encode_jpeg(64, 64, noise);
    auto partial = load_image(cut(big, big.size() * 3 / 4));
    EXPECT_EQ(partial->GetLastStatus(), Ok);
    EXPECT_EQ(partial->GetWidth(), 64u);
}

TEST_F(GdiplusImage, MissingFileAndNullStreamFail)
{
    // A path that cannot exist must give FileNotFound exactly. The null stream need only fail with
    // some status.
    Image missing(L"/nonexistent/folder/picture.png");
    EXPECT_EQ(missing.GetLastStatus(), FileNotFound);
    Image none(static_cast<IStream*>(nullptr));
    EXPECT_NE(none.GetLastStatus(), Ok);
}

// A plain TEST with no GDI+ fixture: only the global-memory and stream calls are exercised.
TEST(GlobalMemory, BlocksAndStreamsBehaveLikeTheirWindowsNamesakes)
{
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, 5);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 5u);
    auto* data = static_cast<BYTE*>(GlobalLock(block));
    ASSERT_NE(data, nullptr);
    std::memcpy(data, "abcde", 5);
    GlobalUnlock(block);

    IStream* stream = nullptr;
    // With FALSE the stream reads the block but leaves freeing it to the caller, as checked after
    // Release below.
    ASSERT_EQ(CreateStreamOnHGlobal(block, FALSE, &stream), S_OK);
    char buffer[8] {};
    ULONG read = 0;
    EXPECT_EQ(stream->Read(buffer, 3, &read), S_OK);
    EXPECT_EQ(read, 3u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    // Only 2 of the 5 bytes remain after reading 3, so a request for 8 returns S_FALSE with the
    // short count of 2.
    EXPECT_EQ(stream->Read(buffer, 8, &read), S_FALSE);
    EXPECT_EQ(read, 2u);
    std::uint64_t position = 0;
    EXPECT_EQ(stream->Seek(1, STREAM_SEEK_SET, &position), S_OK);
    EXPECT_EQ(position, 1u);
    // Position 1 minus 5 would fall before the start, so the seek is refused. A null position
    // pointer is accepted.
    EXPECT_NE(stream->Seek(-5, STREAM_SEEK_CUR, nullptr), S_OK);
    EXPECT_EQ(stream->Release(), 0u);

    // The stream did not own the block: it is still there to free, once.
    EXPECT_EQ(GlobalFree(block), nullptr);
    // GlobalFree returns null on success and the handle on failure, so freeing the block a second
    // time returns it. Size and lock then report it as gone.
    EXPECT_EQ(GlobalFree(block), block);
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GlobalLock(block), nullptr);

    // A stream that owns its block frees it on the last release; writes grow a movable block.
    HGLOBAL owned = GlobalAlloc(GHND, 0);
    ASSERT_EQ(CreateStreamOnHGlobal(owned, TRUE, &stream), S_OK);
    EXPECT_EQ(stream->Write("xyz", 3, nullptr), S_OK);
    EXPECT_EQ(GlobalSize(owned), 3u);
    // AddRef raises the count to 2, so the first Release returns 1. Only the second frees the
    // owned block, after which GlobalSize reads 0.
    stream->AddRef();
    EXPECT_EQ(stream->Release(), 1u);
    EXPECT_EQ(stream->Release(), 0u);
    EXPECT_EQ(GlobalSize(owned), 0u);
    // A null out-pointer fails with E_POINTER before any stream is made.
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, FALSE, nullptr), E_POINTER);
}

TEST_F(GdiplusImage, RandomlyDamagedImagesNeverCrash)
{
    std::vector<std::uint32_t> pixels(24 * 16);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u);
    std::vector<GifFrame> frames { { 0, 0, 24, 16, std::vector<BYTE>(24 * 16, 1),
                                       DISPOSE_BACKGROUND, 0 },
        { 4, 4, 8, 8, std::vector<BYTE>(64, 2), DISPOSE_PREVIOUS, -1 } };
    // encode_bmp at 24 bits writes only the low three bytes of each pixel, so the 0xFF alpha set
    // above does not reach the BMP.
    Bytes const originals[] = { encode_png(24, 16, pixels), encode_jpeg(24, 16, pixels),
        encode_gif(24, 16, { 0, 0xFFFFFF, 0xFF0000 }, frames), encode_bmp(24, 16, 24, pixels) };
    std::uint32_t random = 12345;
    // The fixed seed makes every run damage the same bytes, so a failure repeats. The low 8 bits
    // of this congruential step cycle quickly and are dropped.
    auto next = [&random] {
        random = random * 1103515245u + 12345u;
        return random >> 8;
    };
    int decoded = 0;
    for (auto const& original : originals) {
        for (int round = 0; round < 300; ++round) {
            auto bytes = original;
            // Overwrites 1 to 4 random bytes per round. About a quarter of rounds also truncate to
            // a random length from 0 to size-1.
            int const changes = 1 + static_cast<int>(next() % 4);
            for (int i = 0; i < changes; ++i)
                bytes[next() % bytes.size()] = static_cast<BYTE>(next());
            if (next() % 4 == 0)
                bytes.resize(next() % bytes.size());
            auto image = load_image(bytes);
            // A failed decode is acceptable as long as it returns. A successful one must report a
            // nonzero width.
            if (image->GetLastStatus() == Ok) {
                ++decoded;
                EXPECT_GT(image->GetWidth(), 0u);
            }
        }
    }
    // At least one damaged input must still decode, so the loop cannot pass merely because every
    // input is rejected.
    EXPECT_GT(decoded, 0);
}
