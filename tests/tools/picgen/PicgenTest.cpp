// Tests of the picture maker: it writes the whole set into a temporary folder once, and the cases
// decode the files with libpng, libjpeg and giflib and check sizes, frame layouts and colours.
#include "Encoders.h"
#include "Lessons.h"
#include "PictureSet.h"
#include "Pictures.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using picgen::Bytes;
using picgen::Image;
using picgen::Rgba;

namespace {

// Test helpers -----------------------------------------------------------------------------------

Bytes read_bytes(fs::path const& path)
{
    // Binary mode keeps the bytes as stored. When the file cannot be opened the stream reads
    // nothing, so the result is empty, which EveryFileDecodesAtItsExactSize treats as a failure.
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

// Decodes any PNG into straight RGBA with libpng's simplified interface.
Image decode_png(Bytes const& bytes)
{
    // The simplified libpng interface needs the struct zeroed and its version set before the
    // header is read.
    png_image info {};
    info.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&info, bytes.data(), bytes.size()))
        return {};
    // Setting the format after the header is read makes libpng convert whatever the file stores
    // (grey, palette, RGB, 16-bit) into 8-bit RGBA, so every PNG is compared the same way.
    info.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE depends on the format just set, so it must come after it: four bytes per
    // pixel, e.g. 1140 × 88 × 4 for the band.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(info));
    // A row stride of 0 means rows are packed one after another. On any failure a default Image is
    // returned, so callers see the failure as a size or pixel mismatch.
    if (!png_image_finish_read(&info, nullptr, pixels.data(), 0, nullptr))
        return {};
    Image image(static_cast<int>(info.width), static_cast<int>(info.height));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Pixel (x, y) starts at byte (y × width + x) × 4; in a 3-pixel-wide image, (2, 0)
            // starts at byte 8. The size_t cast does the multiplication outside int arithmetic.
            uint8_t const* p = &pixels[(static_cast<size_t>(y) * image.width() + x) * 4];
            image.set_pixel(x, y, { p[0], p[1], p[2], p[3] });
        }
    }
    return image;
}

// Zero in every field is what a failed decode reports.
struct JpegSize {
    int width { 0 };
    int height { 0 };
    int components { 0 };
};

// Decompresses the whole JPEG so a broken stream fails, and reports its geometry.
JpegSize decode_jpeg(Bytes const& bytes)
{
    jpeg_decompress_struct info {};
    jpeg_error_mgr error {};
    // The standard error manager is attached before the decompressor is created, as libjpeg
    // requires.
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    JpegSize size;
    // Rows are read only when the header parses and decompression starts; otherwise the size stays
    // zero.
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK && jpeg_start_decompress(&info)) {
        // One row buffer is reused for every scanline: output_width × output_components bytes,
        // e.g. 600 × 3 = 1800 for jpg_149.jpg.
        std::vector<uint8_t> row(static_cast<size_t>(info.output_width) * info.output_components);
        // Each call reads one scanline and advances output_scanline, so the loop ends after the
        // last row.
        while (info.output_scanline < info.output_height) {
            JSAMPROW rows[] = { row.data() };
            jpeg_read_scanlines(&info, rows, 1);
        }
        // The size is set only after every scanline has come out, so a readable header alone does
        // not count as a good file.
        size = { static_cast<int>(info.output_width), static_cast<int>(info.output_height),
            info.output_components };
        jpeg_finish_decompress(&info);
    }
    // Destruction runs on both the good and the failed path and frees the decompressor's memory.
    jpeg_destroy_decompress(&info);
    return size;
}

// Deleter for GifPtr: it closes the GIF and frees everything DGifSlurp loaded. The close error
// code is ignored.
struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

// Opens and fully reads a GIF; any failure gives a null pointer. A file that opened but failed in
// DGifSlurp is still closed by GifCloser when the local pointer goes out of scope. DGifSlurp fills
// ImageCount, SavedImages and the extension blocks the loading-animation tests read.
GifPtr slurp_gif(fs::path const& path)
{
    int error = 0;
    GifPtr gif(DGifOpenFileName(path.c_str(), &error));
    if (!gif || DGifSlurp(gif.get()) != GIF_OK)
        return nullptr;
    return gif;
}

// Reads a little-endian 32-bit value; at + 3 must lie inside bytes. The top byte is widened before
// shifting because the other bytes promote to int, where a byte of 128 or more shifted by 24 would
// not fit. Example: 90, 0, 0, 0 gives 90.
uint32_t u32_at(Bytes const& bytes, size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16)
        | (uint32_t(bytes[at + 3]) << 24);
}

// Little-endian 16-bit value: bytes 24, 0 give 24.
uint16_t u16_at(Bytes const& bytes, size_t at)
{
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// RGB of pixel (x, y) of a bottom-up 24-bit BMP file with 54 header bytes.
Rgba bmp_pixel(Bytes const& bmp, int x, int y)
{
    // In a BMP file the width is stored at offset 18 and the height at offset 22.
    int width = static_cast<int>(u32_at(bmp, 18));
    int height = static_cast<int>(u32_at(bmp, 22));
    // BMP rows are padded to a multiple of four bytes. A width of 90 gives 270 bytes rounded up to
    // 272; a width of 1 gives 4.
    size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
    // Rows are stored bottom first, so row y is stored row height − 1 − y. With height 13, y = 5
    // is stored row 7, at byte 54 + 272 × 7 + 3x.
    size_t at = 54 + stride * static_cast<size_t>(height - 1 - y) + static_cast<size_t>(x) * 3;
    // Each stored pixel is blue, green, red. The file has no alpha, so 255 is reported.
    return { bmp[at + 2], bmp[at + 1], bmp[at], 255 };
}

// Builds catalogue text in memory for parse_lesson_titles, with lessons 0 to lessons − 1, CRLF
// line ends and one KownledgePoint per lesson. Lesson 0 gets first_title and lesson n gets "课"
// followed by n, e.g. "课5", which has no colon and so becomes a subject as it stands.
std::string catalogue_text(int lessons, std::string_view first_title = "第一课：什么是围棋")
{
    std::string text = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<LessonSet>\r\n";
    for (int index = 0; index < lessons; ++index) {
        std::string title = index == 0 ? std::string(first_title) : "课" + std::to_string(index);
        text += "\t<Lesson index=\"" + std::to_string(index) + "\" title=\"" + title + "\">\r\n";
        text += "\t\t<KownledgePoint title=\"x\" startFrame=\"0\" "
                "endFrame=\"12\"/>\r\n\t</Lesson>\r\n";
    }
    return text + "</LessonSet>\r\n";
}

// One temporary folder holding the whole set, written once for all cases.
class PicgenFiles : public testing::Test {
protected:
    // Runs once before the first PicgenFiles test. The process id in the folder name keeps
    // concurrent test processes apart, and remove_all clears anything left there before writing.
    // The shipped catalogue at PICGEN_CATALOGUE supplies the titles.
    static void SetUpTestSuite()
    {
        s_folder = fs::temp_directory_path() / ("picgen_test_" + std::to_string(::getpid()));
        fs::remove_all(s_folder);
        std::string error;
        auto titles = picgen::read_lesson_titles(PICGEN_CATALOGUE, &error);
        ASSERT_TRUE(titles) << error;
        // write_pictures gives an empty string on success and a message otherwise; the result is
        // kept for SetUp.
        s_result = picgen::write_pictures(s_folder, *titles);
    }
    // Runs after the last case of the suite, so the files stay in place for all cases.
    static void TearDownTestSuite() { fs::remove_all(s_folder); }

    // If writing failed, each case stops at once with the writer's own message, rather than
    // failing on absent files.
    void SetUp() override { ASSERT_EQ(s_result, ""); }

    // Both helpers read from the one shared folder. A missing or broken PNG becomes a default
    // Image through decode_png.
    static Bytes file(std::string const& name) { return read_bytes(s_folder / name); }
    static Image png(std::string const& name) { return decode_png(file(name)); }

    // Static inline members give every case of the suite one folder and one write result.
    static inline fs::path s_folder;
    static inline std::string s_result;
};

struct Size {
    int width;
    int height;
};

// Lists every file the writer must produce, with its width and height.
// WritesExactlyTheNamedFilesAndNothingElse uses the names and EveryFileDecodesAtItsExactSize the
// sizes: 14 listed names plus 16 from the loop, 30 in all.
std::map<std::string, Size> expected_sizes()
{
    std::map<std::string, Size> sizes = {
        { "png_134.png", { 1140, 88 } },
        { "png_139.png", { 310, 48 } },
        { "png_140.png", { 310, 48 } },
        { "png_141.png", { 445, 52 } },
        { "png_142.png", { 64, 17 } },
        { "png_151.png", { 636, 424 } },
        { "png_155.png", { 400, 80 } },
        { "png_157.png", { 326, 53 } },
        { "png_161.png", { 64, 5 } },
        { "icon_128.png", { 48, 48 } },
        { "jpg_149.jpg", { 600, 338 } },
        { "jpg_154.jpg", { 370, 370 } },
        { "gif_153.gif", { 100, 100 } },
        { "bmp_133.bmp", { 90, 13 } },
    };
    // Sixteen files, png_6000.png to png_6015.png, all 308 × 414.
    for (int id = 6000; id <= 6015; ++id)
        sizes["png_" + std::to_string(id) + ".png"] = { 308, 414 };
    return sizes;
}

// Compares frames a and b of a strip whose frames stand side by side, each frame_width wide and
// the strip's full height. With frame_width 16, frame 3 covers x 48 to 63.
bool same_frame(Image const& strip, int frame_width, int a, int b)
{
    return strip.crop(a * frame_width, 0, frame_width, strip.height())
        == strip.crop(b * frame_width, 0, frame_width, strip.height());
}

} // namespace

// The set as files
// ---------------------------------------------------------------------------------

TEST_F(PicgenFiles, WritesExactlyTheNamedFilesAndNothingElse)
{
    // Only the top level of the folder is listed. Comparing whole sets catches both missing and
    // extra files.
    std::set<std::string> present;
    for (auto const& entry : fs::directory_iterator(s_folder))
        present.insert(entry.path().filename().string());
    std::set<std::string> expected;
    for (auto const& [name, size] : expected_sizes())
        expected.insert(name);
    EXPECT_EQ(present, expected);
}

TEST_F(PicgenFiles, EveryFileDecodesAtItsExactSize)
{
    // The kind is the first three characters of the name. "ico" covers icon_128.png, which is
    // decoded as a PNG. Anything else, here only bmp_133.bmp, is checked from its header.
    for (auto const& [name, size] : expected_sizes()) {
        SCOPED_TRACE(name);
        Bytes bytes = file(name);
        // An empty file stops the whole test at this name.
        ASSERT_FALSE(bytes.empty());
        std::string kind = name.substr(0, 3);
        if (kind == "png" || kind == "ico") {
            Image image = decode_png(bytes);
            EXPECT_EQ(image.width(), size.width);
            EXPECT_EQ(image.height(), size.height);
        } else if (kind == "jpg") {
            JpegSize jpeg = decode_jpeg(bytes);
            EXPECT_EQ(jpeg.width, size.width);
            EXPECT_EQ(jpeg.height, size.height);
            // Three components means the JPEG is stored in colour rather than greyscale.
            EXPECT_EQ(jpeg.components, 3);
        } else if (kind == "gif") {
            GifPtr gif = slurp_gif(s_folder / name);
            ASSERT_TRUE(gif);
            // SWidth and SHeight are the GIF's logical screen size; frame sizes are checked in
            // LoadingGifHasEightOpaqueFullSizeFrames.
            EXPECT_EQ(gif->SWidth, size.width);
            EXPECT_EQ(gif->SHeight, size.height);
        } else {
            // The header must be complete before the width at offset 18 and the height at offset
            // 22 are read.
            ASSERT_GE(bytes.size(), 54u);
            EXPECT_EQ(static_cast<int>(u32_at(bytes, 18)), size.width);
            EXPECT_EQ(static_cast<int>(u32_at(bytes, 22)), size.height);
        }
    }
}

TEST_F(PicgenFiles, DrawingTwiceGivesTheSameBytes)
{
    // Encodes four pictures again in memory (the band, one thumbnail, the GIF and a JPEG) and
    // compares them with the bytes on disk, so the same titles must give the same bytes.
    std::string error;
    auto titles = picgen::read_lesson_titles(PICGEN_CATALOGUE, &error);
    ASSERT_TRUE(titles);
    for (auto const& picture : picgen::picture_files()) {
        if (picture.name != "png_134.png" && picture.name != "png_6009.png"
            && picture.name != "gif_153.gif" && picture.name != "jpg_149.jpg")
            continue;
        SCOPED_TRACE(picture.name);
        // encode takes the titles, as the writer does; an empty result fails at once.
        auto again = picture.encode(*titles);
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, file(picture.name));
    }
}

// Knowledge-point box frame: fixed ramp and colours
// -------------------------------------------------

TEST_F(PicgenFiles, PointFrameRampsFromTheOuterEdgeInwardsAroundAClearMiddle)
{
    // png_157.png is two halves, 163 wide and 53 high, the second starting at x 163. Ring r is the
    // r-th pixel in from each edge: on the second half, ring 0 is at x 163 and x 325 and on rows 0
    // and 52.
    Image frame = png("png_157.png");
    ASSERT_EQ(frame.width(), 326);
    // Alpha per ring, outermost first.
    std::array<uint8_t, 6> const ramp = { 26, 77, 128, 179, 230, 255 };
    struct Half {
        int left;
        Rgba colour;
    };
    // Each ring's expected alpha replaces the 0 given with these colours.
    for (Half half : { Half { 0, { 251, 182, 17, 0 } }, Half { 163, { 251, 17, 61, 0 } } }) {
        SCOPED_TRACE(half.left);
        for (int ring = 0; ring < 6; ++ring) {
            Rgba expected = half.colour;
            expected.a = ramp[static_cast<size_t>(ring)];
            int right = half.left + 162 - ring;
            int bottom = 52 - ring;
            // Row 26 and column half.left + 80 sit in the middle of the half, so the side and
            // top/bottom checks stay clear of the corners.
            EXPECT_EQ(frame.pixel(half.left + ring, 26), expected) << "left side, ring " << ring;
            EXPECT_EQ(frame.pixel(right, 26), expected) << "right side, ring " << ring;
            EXPECT_EQ(frame.pixel(half.left + 80, ring), expected) << "top, ring " << ring;
            EXPECT_EQ(frame.pixel(half.left + 80, bottom), expected) << "bottom, ring " << ring;
            EXPECT_EQ(frame.pixel(half.left + ring, ring), expected) << "corner, ring " << ring;
        }
        // The six rings take columns left to left + 5 and left + 157 to left + 162, and rows 0 to
        // 5 and 47 to 52. The middle is therefore columns left + 6 to left + 156 and rows 6 to 46.
        // ASSERT stops at the first non-clear pixel instead of reporting thousands.
        for (int y = 6; y < 47; ++y) {
            for (int x = half.left + 6; x < half.left + 157; ++x)
                ASSERT_EQ(frame.pixel(x, y).a, 0) << x << "," << y;
        }
    }
}

TEST_F(PicgenFiles, TileFrameHalvesAreOrangeAndRedBandsAroundAClearMiddle)
{
    // png_151.png is two halves 318 wide; x 7 lies in the left band of each half.
    Image frame = png("png_151.png");
    ASSERT_EQ(frame.width(), 636);
    EXPECT_EQ(frame.pixel(7, 200), (Rgba { 251, 182, 17, 255 }));
    EXPECT_EQ(frame.pixel(318 + 7, 200), (Rgba { 251, 17, 61, 255 }));
    // Alpha must rise from x 0 through 4 to 7, so the band fades in from the outer edge.
    EXPECT_LT(frame.pixel(0, 200).a, frame.pixel(4, 200).a);
    EXPECT_LT(frame.pixel(4, 200).a, frame.pixel(7, 200).a);
    // Row 212 must be clear from x 8 onward in both halves, up to 627, which is 318 + 309.
    for (int x : { 8, 100, 309, 318 + 8, 500, 627 })
        EXPECT_EQ(frame.pixel(x, 212).a, 0) << x;
}

// Progress-bar skin: 24-bit BMP, five frames, track on rows 5 and 6
// ---------------------------------

TEST_F(PicgenFiles, ProgressSkinIsAPlainBottomUpTwentyFourBitBitmap)
{
    Bytes bmp = file("bmp_133.bmp");
    // 90 pixels take 270 bytes, padded to 272 per row. Thirteen rows give 3536 bytes after the
    // 54-byte header, 3590 in all.
    ASSERT_EQ(bmp.size(), 54u + 272u * 13u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    // The fields checked are the file size at offset 2, pixel data offset at 10, info header size
    // at 14, width at 18, height at 22, planes at 26, bits per pixel at 28 and compression at 30.
    EXPECT_EQ(u32_at(bmp, 2), bmp.size());
    EXPECT_EQ(u32_at(bmp, 10), 54u);
    EXPECT_EQ(u32_at(bmp, 14), 40u);
    EXPECT_EQ(u32_at(bmp, 18), 90u);
    EXPECT_EQ(u32_at(bmp, 22), 13u); // positive height: bottom-up rows
    EXPECT_EQ(u16_at(bmp, 26), 1);
    EXPECT_EQ(u16_at(bmp, 28), 24);
    EXPECT_EQ(u32_at(bmp, 30), 0u); // uncompressed
}

TEST_F(PicgenFiles, ProgressSkinFramesCarryTheirTrackOnBlack)
{
    // The size check keeps bmp_pixel's reads inside the file.
    Bytes bmp = file("bmp_133.bmp");
    ASSERT_EQ(bmp.size(), 54u + 272u * 13u);
    Rgba const black { 0, 0, 0, 255 };
    Rgba const blue { 0, 120, 215, 255 };
    Rgba const grey { 90, 90, 90, 255 };
    Rgba const knob { 120, 190, 255, 255 };
    struct Case {
        int frame;
        int column; // inside the frame
        Rgba track; // colour on rows 5 and 6
    };
    Case const cases[] = {
        { 0, 0, black },
        { 0, 8, black },
        { 0, 9, blue },
        { 0, 17, blue },
        { 1, 0, blue },
        { 1, 17, blue },
        { 2, 9, knob },
        { 2, 0, black },
        { 2, 17, black },
        { 3, 0, grey },
        { 3, 17, grey },
        { 4, 0, grey },
        { 4, 9, grey },
        { 4, 10, black },
        { 4, 17, black },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " column " << c.column);
        // The skin holds five frames of 18 columns side by side, 90 in all. Frame 2, column 9 is x
        // 45, the knob column checked after the loop.
        int x = c.frame * 18 + c.column;
        EXPECT_EQ(bmp_pixel(bmp, x, 5), c.track);
        EXPECT_EQ(bmp_pixel(bmp, x, 6), c.track);
        // Row 12 is black in every frame, including under the knob.
        EXPECT_EQ(bmp_pixel(bmp, x, 12), black);
        // All columns of frame 2 are left out of the rows 4 and 7 check, because its knob reaches
        // into those rows.
        if (c.frame != 2) {
            EXPECT_EQ(bmp_pixel(bmp, x, 4), black);
            EXPECT_EQ(bmp_pixel(bmp, x, 7), black);
        }
    }
    // The knob fills rows 0-11 in the middle column, and row 12 stays black.
    for (int row : { 0, 3, 8, 11 })
        EXPECT_GT(bmp_pixel(bmp, 36 + 9, row).b, 200) << row;
}

// Loading animation -------------------------------------------------------------------------------

TEST_F(PicgenFiles, LoadingGifHasEightOpaqueFullSizeFrames)
{
    GifPtr gif = slurp_gif(s_folder / "gif_153.gif");
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->ImageCount, 8);
    std::set<std::vector<GifByteType>> distinct;
    for (int i = 0; i < gif->ImageCount; ++i) {
        SCOPED_TRACE(i);
        SavedImage const& frame = gif->SavedImages[i];
        EXPECT_EQ(frame.ImageDesc.Left, 0);
        EXPECT_EQ(frame.ImageDesc.Top, 0);
        EXPECT_EQ(frame.ImageDesc.Width, 100);
        EXPECT_EQ(frame.ImageDesc.Height, 100);
        // Reads the graphics control extension stored with frame i; a frame without one fails the
        // test.
        GraphicsControlBlock control {};
        ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), i, &control), GIF_OK);
        EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
        // Frames are compared by their palette indices, 100 × 100 per frame. Eight distinct
        // entries means no two frames repeat.
        distinct.insert(std::vector<GifByteType>(frame.RasterBits, frame.RasterBits + 100 * 100));
        // The corner is the white ground.
        GifColorType corner = gif->SColorMap->Colors[frame.RasterBits[0]];
        // Every channel must be near 255: the sum must exceed 735, so 245 in each channel is not
        // enough.
        EXPECT_GT(corner.Red + corner.Green + corner.Blue, 3 * 245);
    }
    EXPECT_EQ(distinct.size(), 8u);
}

TEST_F(PicgenFiles, LoadingGifLoopsForever)
{
    Bytes gif = file("gif_153.gif");
    std::string text(gif.begin(), gif.end());
    // The looping block is found by its identifier. It is followed by a sub-block length, a
    // sub-block id and a two-byte little-endian loop count.
    size_t at = text.find("NETSCAPE2.0");
    ASSERT_NE(at, std::string::npos);
    // The identifier takes 11 bytes, so reading up to at + 14 needs at + 15 bytes.
    ASSERT_GE(text.size(), at + 15);
    EXPECT_EQ(gif[at + 11], 3); // sub-block length
    EXPECT_EQ(gif[at + 12], 1);
    EXPECT_EQ(u16_at(gif, at + 13), 0); // 0 = for ever
}

// Button strips ----------------------------------------------------------------------------------

TEST_F(PicgenFiles, ButtonStripsSplitIntoFourFramesWithTheLastACopyOfTheFirst)
{
    // Both strips are 64 wide, four frames of 16. Frame 3 must equal frame 0, while frames 0, 1
    // and 2 must all differ.
    for (std::string name : { "png_142.png", "png_161.png" }) {
        SCOPED_TRACE(name);
        Image strip = png(name);
        ASSERT_EQ(strip.width(), 64);
        EXPECT_TRUE(same_frame(strip, 16, 3, 0));
        EXPECT_FALSE(same_frame(strip, 16, 0, 1)) << "hover looks like normal";
        EXPECT_FALSE(same_frame(strip, 16, 0, 2)) << "pressed looks like normal";
        EXPECT_FALSE(same_frame(strip, 16, 1, 2)) << "pressed looks like hover";
        for (int frame = 0; frame < 4; ++frame) {
            int opaque = 0;
            for (int y = 0; y < strip.height(); ++y) {
                for (int x = 0; x < 16; ++x)
                    opaque += strip.pixel(frame * 16 + x, y).a == 255;
            }
            EXPECT_GT(opaque, 10) << "frame " << frame << " is nearly empty";
        }
    }
}

TEST_F(PicgenFiles, LogoFramesAllDifferAndStayInsideTheirCell)
{
    // png_155.png holds five frames 80 wide; all ten pairs must differ.
    Image strip = png("png_155.png");
    ASSERT_EQ(strip.width(), 400);
    for (int a = 0; a < 5; ++a) {
        for (int b = a + 1; b < 5; ++b)
            EXPECT_FALSE(same_frame(strip, 80, a, b)) << a << " and " << b;
    }
    // Nothing bleeds over a frame boundary.
    for (int boundary : { 79, 80, 159, 160, 239, 240, 319, 320 })
        EXPECT_EQ(strip.pixel(boundary, 2).a, 0) << boundary;
}

// Band, tabs and thumbnails
// ------------------------------------------------------------------------

TEST_F(PicgenFiles, BandIsPlainUnderTheLogoAndTheButtons)
{
    // Each row of these areas must be one colour across its width, so only vertical change is
    // allowed there. The areas are x 854 to 934 inclusive over all 88 rows, and x 1093 to 1131
    // over rows 8 to 24.
    Image band = png("png_134.png");
    ASSERT_EQ(band.width(), 1140);
    struct Area {
        int left, right, top, bottom;
    };
    for (Area area : { Area { 854, 934, 0, 88 }, Area { 1093, 1131, 8, 25 } }) {
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x <= area.right; ++x)
                ASSERT_EQ(band.pixel(x, y), band.pixel(area.left, y)) << x << "," << y;
        }
    }
    // Opaque everywhere, and it ends in the window's body colour.
    for (int x : { 0, 500, 1139 }) {
        // Row 0 must be opaque at the left, middle and right; row 87 must be exactly the colour
        // given.
        EXPECT_EQ(band.pixel(x, 0).a, 255);
        EXPECT_EQ(band.pixel(x, 87), (Rgba { 0x88, 0xE7, 0x85, 255 }));
    }
}

TEST_F(PicgenFiles, BandLetteringStaysInsideItsArea)
{
    Image band = png("png_134.png");
    ASSERT_EQ(band.width(), 1140);
    // Below the lettering (y >= 41 where the tabs sit) every row is one colour.
    for (int y = 41; y < 88; ++y) {
        for (int x = 0; x < 440; ++x)
            ASSERT_EQ(band.pixel(x, y), band.pixel(430, y)) << x << "," << y;
    }
    // The lettering is white somewhere inside its box.
    bool white = false;
    // Searches x 60 to 419 and y 8 to 37; both loops stop at the first white pixel.
    for (int y = 8; y < 38 && !white; ++y) {
        for (int x = 60; x < 420 && !white; ++x)
            white = band.pixel(x, y) == Rgba { 255, 255, 255, 255 };
    }
    EXPECT_TRUE(white);
}

TEST_F(PicgenFiles, LatchedTabHalfIsWhiteWithAGreenOutlineAndAnOpenBottom)
{
    // Each tab is 310 wide, two halves of 155; the latched half is the second, starting at x 155.
    for (std::string name : { "png_139.png", "png_140.png" }) {
        SCOPED_TRACE(name);
        Image tab = png(name);
        ASSERT_EQ(tab.width(), 310);
        // Row 46 lies inside the fill, and row 47 is the last of the 48, where a bottom edge would
        // be drawn.
        EXPECT_EQ(tab.pixel(155 + 8, 46), (Rgba { 255, 255, 255, 255 })) << "latched fill";
        EXPECT_EQ(tab.pixel(155 + 150, 47), (Rgba { 255, 255, 255, 255 })) << "no bottom edge";
        // Columns 156 and 309 carry the green outline on row 30.
        EXPECT_EQ(tab.pixel(155 + 1, 30), (Rgba { 0x00, 0xC2, 0x61, 255 })) << "left side";
        EXPECT_EQ(tab.pixel(155 + 154, 30), (Rgba { 0x00, 0xC2, 0x61, 255 })) << "right side";
        // The first half must not have the latched fill at the same point.
        EXPECT_NE(tab.pixel(8, 46), tab.pixel(155 + 8, 46)) << "normal half looks latched";
        EXPECT_EQ(tab.pixel(0, 0).a, 0) << "rounded corner is clear";
    }
}

TEST_F(PicgenFiles, ThumbnailsAreOpaqueAndAllDifferent)
{
    // Each of the sixteen thumbnails must be opaque at its four corners and one middle point, and
    // is collected by its pixel bytes. Sixteen entries in the set means no two are alike.
    std::set<std::vector<uint8_t>> distinct;
    for (int id = 6000; id <= 6015; ++id) {
        SCOPED_TRACE(id);
        Image thumbnail = png("png_" + std::to_string(id) + ".png");
        ASSERT_EQ(thumbnail.width(), 308);
        for (auto [x, y] :
            { std::pair { 0, 0 }, { 307, 0 }, { 0, 413 }, { 307, 413 }, { 154, 200 } })
            EXPECT_EQ(thumbnail.pixel(x, y).a, 255);
        distinct.insert(thumbnail.bytes());
    }
    EXPECT_EQ(distinct.size(), 16u);
}

TEST(PicgenThumbnail, DiagramDiffersWhenTheLessonDiffers)
{
    // Same title, different lesson: the picture must still differ (colour and board).
    picgen::LessonTitle title { "第一课", "同一个" };
    // Lessons 3 and 4 with one title must give different results.
    EXPECT_NE(picgen::draw_thumbnail(3, title), picgen::draw_thumbnail(4, title));
}

// Lesson diagrams ---------------------------------------------------------------------------------

TEST(PicgenDiagram, EveryDiagramIsRectangularWithKnownCellsAndLabelsOnTheBoard)
{
    // Every cell must be one of these characters; X and O count as stones.
    std::string const known = ".+XObwtxcsv";
    for (int index = 0; index < picgen::s_lesson_count; ++index) {
        SCOPED_TRACE(index);
        // Each lesson from 0 to s_lesson_count − 1 must give at least 5 rows and 5 columns, equal
        // row lengths throughout and at least one stone.
        picgen::Diagram diagram = picgen::lesson_diagram(index);
        ASSERT_GE(diagram.rows(), 5);
        ASSERT_GE(diagram.columns(), 5);
        int stones = 0;
        for (auto const& row : diagram.cells) {
            ASSERT_EQ(static_cast<int>(row.size()), diagram.columns());
            for (char cell : row) {
                EXPECT_NE(known.find(cell), std::string::npos) << cell;
                stones += cell == 'X' || cell == 'O';
            }
        }
        EXPECT_GE(stones, 1) << "a lesson diagram shows stones";
        for (auto const& label : diagram.labels) {
            EXPECT_GE(label.column, 0);
            EXPECT_GE(label.row, 0);
            EXPECT_LT(label.column, diagram.columns());
            EXPECT_LT(label.row, diagram.rows());
            // at takes the column first and then the row; a label must sit on a cell other than
            // '.'.
            EXPECT_NE(diagram.at(label.column, label.row), '.') << "label on a bare point";
        }
    }
}

// Catalogue titles
// ---------------------------------------------------------------------------------

TEST(PicgenTitles, ShippedCatalogueGivesHeadingAndSubjectOfEveryLesson)
{
    std::string error;
    // The shipped catalogue must give 16 lessons; lessons 0, 10 and 15 are checked by heading or
    // subject.
    auto titles = picgen::read_lesson_titles(PICGEN_CATALOGUE, &error);
    ASSERT_TRUE(titles) << error;
    ASSERT_EQ(titles->size(), 16u);
    EXPECT_EQ((*titles)[0].heading, "第一课");
    EXPECT_EQ((*titles)[0].subject, "什么是围棋");
    EXPECT_EQ((*titles)[10].heading, "第十一课");
    EXPECT_EQ((*titles)[10].subject, "常见死活（上）");
    EXPECT_EQ((*titles)[15].subject, "角部的战斗");
}

TEST(PicgenTitles, SplitAtTheFullWidthColonOrMakeTheHeadingFromTheIndex)
{
    struct Case {
        int index;
        std::string_view title;
        std::string_view heading;
        std::string_view subject;
    };
    // A title splits only at its first full-width colon, so case 15 keeps the second colon in its
    // subject. Without that colon the heading comes from index + 1: index 9 gives "第十课". An ASCII
    // colon, as in "A:B", does not split.
    Case const cases[] = {
        { 0, "第一课：什么是围棋", "第一课", "什么是围棋" },
        { 9, "对杀", "第十课", "对杀" },
        { 11, "死活", "第十二课", "死活" },
        { 15, "第十六课：角部：战斗", "第十六课", "角部：战斗" },
        { 3, "A:B", "第四课", "A:B" },
    };
    for (auto const& c : cases) {
        auto title = picgen::split_lesson_title(c.index, c.title);
        EXPECT_EQ(title.heading, c.heading) << c.title;
        EXPECT_EQ(title.subject, c.subject) << c.title;
    }
}

TEST(PicgenTitles, ParsingHandlesEntitiesDuplicatesAndOddAttributes)
{
    // The first title carries an &amp; entity, which must come out as a single & in the subject.
    std::string text = catalogue_text(16, "第一课：黑&amp;白");
    // A later duplicate replaces the earlier one; a bad index is skipped.
    text.insert(text.find("</LessonSet>"),
        "<Lesson index='2' title='第三课：换'/>\r\n"
        "<Lesson index=\"x\" title=\"坏\"/>\r\n"
        "<Lesson index=\"99\" title=\"坏\"/>\r\n"
        "<Lesson title=\"无号\"/>\r\n");
    std::string error;
    // Lessons with indexes 2 (single-quoted, replacing the earlier lesson 2), "x", 99 and none at
    // all are added. Parsing still succeeds, and lesson 5 keeps its built title.
    auto titles = picgen::parse_lesson_titles(text, &error);
    ASSERT_TRUE(titles) << error;
    EXPECT_EQ((*titles)[0].subject, "黑&白");
    EXPECT_EQ((*titles)[2].subject, "换");
    EXPECT_EQ((*titles)[5].subject, "课5");
}

TEST(PicgenTitles, MissingLessonOrUnreadableFileIsAnError)
{
    std::string error;
    // Fifteen lessons leave index 15 missing, and the error must name it.
    EXPECT_FALSE(picgen::parse_lesson_titles(catalogue_text(15), &error));
    EXPECT_NE(error.find("15"), std::string::npos) << error;
    // Empty text and text cut off inside an attribute are both errors.
    EXPECT_FALSE(picgen::parse_lesson_titles("", &error));
    EXPECT_FALSE(picgen::parse_lesson_titles("<LessonSet><Lesson index=\"0\" title=\"x", &error));
    // error is cleared first, so the check that follows shows read_lesson_titles filled it.
    error.clear();
    EXPECT_FALSE(picgen::read_lesson_titles("/nonexistent/catalogue.xml", &error));
    EXPECT_FALSE(error.empty());
}

// Encoders and the writer
// --------------------------------------------------------------------------

TEST(PicgenEncoders, RejectEmptyOrMismatchedInput)
{
    // Each encoder must reject its bad input: a default Image for PNG and JPEG, JPEG quality 0, a
    // BMP with zero width, a GIF with no frames and GIF frames of different sizes.
    EXPECT_FALSE(picgen::encode_png(Image()));
    EXPECT_FALSE(picgen::encode_jpeg(Image(), 90));
    EXPECT_FALSE(picgen::encode_jpeg(Image(4, 4), 0));
    EXPECT_FALSE(picgen::encode_bmp24(Image(0, 3)));
    EXPECT_FALSE(picgen::encode_gif({}, 10));
    EXPECT_FALSE(picgen::encode_gif({ Image(4, 4), Image(5, 4) }, 10));
}

TEST(PicgenEncoders, PngKeepsStraightAlphaExactly)
{
    // Alphas of 26 and 1 with strong colours: if the colour were scaled by alpha anywhere on the
    // way, 251, 17, 61 at alpha 1 could not come back exactly.
    Image image(3, 1);
    image.set_pixel(0, 0, { 251, 182, 17, 26 });
    image.set_pixel(1, 0, { 251, 17, 61, 1 });
    image.set_pixel(2, 0, { 1, 2, 3, 255 });
    auto bytes = picgen::encode_png(image);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(decode_png(*bytes), image);
}

TEST(PicgenEncoders, BmpRowsArePaddedAndBottomUp)
{
    // In a 1 × 2 image each 3-byte row pads to 4, giving 8 bytes after the header.
    Image image(1, 2);
    image.set_pixel(0, 0, { 10, 20, 30, 255 });
    image.set_pixel(0, 1, { 40, 50, 60, 255 });
    auto bmp = picgen::encode_bmp24(image);
    ASSERT_TRUE(bmp);
    ASSERT_EQ(bmp->size(), 54u + 2 * 4);
    // First stored row is the bottom one, blue first, then a pad byte.
    EXPECT_EQ(Bytes(bmp->begin() + 54, bmp->end()), (Bytes { 60, 50, 40, 0, 30, 20, 10, 0 }));
}

TEST(PicgenSaveBytes, FailureLeavesNoFile)
{
    // save_bytes gives an empty string on success and a message otherwise. A missing parent folder
    // must fail without the folder being created.
    fs::path folder = fs::temp_directory_path() / ("picgen_save_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    EXPECT_NE(picgen::save_bytes(folder / "missing" / "a.png", { 1, 2, 3 }), "");
    EXPECT_FALSE(fs::exists(folder));

    // A folder at the target path makes the save fail, and no "taken.png.part" may remain.
    fs::create_directories(folder / "taken.png"); // a folder where the file should go
    EXPECT_NE(picgen::save_bytes(folder / "taken.png", { 1, 2, 3 }), "");
    EXPECT_FALSE(fs::exists(folder / "taken.png.part"));

    // On success the bytes arrive unchanged and no ".part" file stays behind.
    EXPECT_EQ(picgen::save_bytes(folder / "ok.bin", { 1, 2, 3 }), "");
    EXPECT_EQ(read_bytes(folder / "ok.bin"), (Bytes { 1, 2, 3 }));
    EXPECT_FALSE(fs::exists(folder / "ok.bin.part"));
    fs::remove_all(folder);
}

TEST(PicgenWritePictures, FailureRemovesWhatItWrote)
{
    // A folder named png_6000.png blocks that file, so write_pictures fails after writing others.
    // Afterwards only the blocking folder may remain.
    fs::path folder = fs::temp_directory_path() / ("picgen_fail_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "png_6000.png"); // blocks one of the last files
    std::string error;
    auto titles = picgen::parse_lesson_titles(catalogue_text(16), &error);
    ASSERT_TRUE(titles) << error;
    EXPECT_NE(picgen::write_pictures(folder, *titles), "");
    std::vector<std::string> left;
    for (auto const& entry : fs::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string> { "png_6000.png" });
    fs::remove_all(folder);

    fs::path file = fs::temp_directory_path() / ("picgen_file_" + std::to_string(::getpid()));
    // The temporary stream writes "x" and closes at the end of the statement, leaving a plain file
    // where a folder is expected.
    std::ofstream(file) << "x";
    EXPECT_NE(picgen::write_pictures(file, *titles), "") << "a file is not a folder";
    fs::remove(file);
}
