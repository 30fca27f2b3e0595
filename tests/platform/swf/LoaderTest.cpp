// Loading SWF files: bit fields and records, the public 79-byte movie, CWS, and damaged files.
#include "SwfWriter.h"
#include "platform/flash/swf/Movie.h"
#include "platform/flash/swf/Reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace platform::swf;
using namespace swf_test;

namespace {

// The well-known 79-byte "Rectangle" movie: a 550 x 400 stage with one outlined rectangle.
const Bytes k_rectangle_movie = {
    0x46,
    0x57,
    0x53,
    0x03,
    0x4F,
    0x00,
    0x00,
    0x00,
    0x78,
    0x00,
    0x05,
    0x5F,
    0x00,
    0x00,
    0x0F,
    0xA0,
    0x00,
    0x00,
    0x0C,
    0x01,
    0x00,
    0x43,
    0x02,
    0xFF,
    0xFF,
    0xFF,
    0xBF,
    0x00,
    0x23,
    0x00,
    0x00,
    0x00,
    0x01,
    0x00,
    0x70,
    0xFB,
    0x49,
    0x97,
    0x0D,
    0x0C,
    0x7D,
    0x50,
    0x00,
    0x01,
    0x14,
    0x00,
    0x00,
    0x00,
    0x00,
    0x01,
    0x25,
    0xC9,
    0x92,
    0x0D,
    0x21,
    0xED,
    0x48,
    0x87,
    0x65,
    0x30,
    0x3B,
    0x6D,
    0xE1,
    0xD8,
    0xB4,
    0x00,
    0x00,
    0x86,
    0x06,
    0x06,
    0x01,
    0x00,
    0x01,
    0x00,
    0x00,
    0x40,
    0x00,
    0x00,
    0x00,
};

// A load failure becomes a nonfatal expectation that carries the loader's detail. The null it
// returns lets each test stop with ASSERT_TRUE.
std::shared_ptr<const Movie> load_ok(const Bytes& bytes)
{
    auto result = Movie::load(bytes);
    EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().detail);
    return result ? result.value() : nullptr;
}

} // namespace

TEST(SwfRecords, RectVectorsReadAndWriteTheSameBytes)
{
    struct Case {
        TwipRect rect;
        Bytes bytes;
    };
    // Each case checks that reading consumes exactly the given bytes and that writing the rect
    // produces them again. The reader and writer must therefore agree on field widths and padding.
    // At 20 twips per pixel, 11000 by 8000 twips is a 550 by 400 pixel stage.
    const Case cases[] = {
        { { 0, 11000, 0, 8000 }, { 0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00 } },
        { { 0, 16000, 0, 12000 }, { 0x78, 0x00, 0x07, 0xD0, 0x00, 0x00, 0x17, 0x70, 0x00 } },
    };
    for (const Case& c : cases) {
        Reader reader(c.bytes);
        EXPECT_EQ(read_rect(reader), c.rect);
        EXPECT_EQ(reader.remaining(), 0u);
        BitWriter out;
        write_rect(out, c.rect);
        EXPECT_EQ(out.data(), c.bytes);
    }
}

TEST(SwfRecords, MatrixAndSignedBitFieldsDecode)
{
    Bytes translate_bytes = { 0x1C, 0xFA, 0x02, 0xEE, 0x00 };
    Reader reader(translate_bytes);
    Matrix m = read_matrix(reader);
    EXPECT_EQ(m, translate(8000, 6000));
    EXPECT_EQ(reader.remaining(), 0u);

    Bytes identity = { 0x00 };
    Reader one(identity);
    EXPECT_EQ(read_matrix(one), Matrix {});

    Bytes bits = { 0b1011'0000 }; // SB[3] = 101 = -3, then UB[2] = 10
    Reader fields(bits);
    EXPECT_EQ(fields.sb(3), -3);
    EXPECT_EQ(fields.ub(2), 2u);
    EXPECT_FALSE(fields.overrun());
    // After 5 bits only 3 remain, so a 16-bit read runs short. The reader records this in
    // overrun() rather than throwing.
    fields.u16();
    EXPECT_TRUE(fields.overrun());
}

TEST(SwfLoader, PublicRectangleMovieParses)
{
    auto movie = load_ok(k_rectangle_movie);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->header().version, 3);
    EXPECT_EQ(movie->header().file_length, 79u);
    EXPECT_EQ(movie->stage_twips(), (TwipRect { 0, 11000, 0, 8000 }));
    EXPECT_DOUBLE_EQ(movie->frame_rate(), 12.0);
    EXPECT_EQ(movie->frame_count(), 1);
    EXPECT_EQ(movie->background(), rgb(255, 255, 255));

    const Shape* shape = movie->shape(1);
    ASSERT_NE(shape, nullptr);
    // The bounds extend past the corners by half the 20-twip line width. The x edges at 2020 and
    // 4900 become 2010 and 4910, and the y edges at 1680 and 4000 become 1670 and 4010.
    EXPECT_EQ(shape->bounds, (TwipRect { 2010, 4910, 1670, 4010 }));
    EXPECT_TRUE(shape->fill_styles.empty());
    ASSERT_EQ(shape->line_styles.size(), 1u);
    EXPECT_EQ(shape->line_styles[0].width, 20);
    EXPECT_EQ(shape->line_styles[0].colour, rgb(0, 0, 0));
    ASSERT_EQ(shape->lines.size(), 1u);
    const auto& edges = shape->lines[0].edges;
    ASSERT_EQ(edges.size(), 4u);
    // The edges go round from (4900,1680). The modulo makes the last edge end back at the first
    // corner.
    const TwipPoint corners[] = { { 4900, 1680 }, { 4900, 4000 }, { 2020, 4000 }, { 2020, 1680 } };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(edges[i].from, corners[i]);
        EXPECT_EQ(edges[i].to, corners[(i + 1) % 4]);
        EXPECT_FALSE(edges[i].curved);
    }

    DisplayList list = movie->timeline().display_list_at(0);
    auto items = list.items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].depth, 1);
    EXPECT_EQ(items[0].character, 1);
    EXPECT_EQ(items[0].matrix, Matrix {});
}

TEST(SwfLoader, WriterReproducesTheRectangleMovieShape)
{
    MovieWriter writer;
    writer.background(rgb(255, 255, 255));
    ShapeWriter shape(1, 2);
    shape.add_line(20, rgb(0, 0, 0));
    shape.set_styles(0, 0, 1);
    shape.move_to(4900, 1680);
    shape.line_to(4900, 4000);
    shape.line_to(2020, 4000);
    shape.line_to(2020, 1680);
    // The last line returns to the starting point and closes the outline, which gives four edges.
    shape.line_to(4900, 1680);
    writer.add(shape.tag_bytes());
    writer.place(1, 1, Matrix {});
    writer.show_frame();
    auto movie = load_ok(writer.bytes());
    ASSERT_TRUE(movie);
    ASSERT_NE(movie->shape(1), nullptr);
    auto original = load_ok(k_rectangle_movie);
    ASSERT_TRUE(original);
    EXPECT_EQ(movie->shape(1)->lines[0].edges.size(), 4u);
    // Only the end points are compared, since each edge begins where the previous one ends.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(movie->shape(1)->lines[0].edges[i].to, original->shape(1)->lines[0].edges[i].to);
}

TEST(SwfLoader, CompressedAndPlainFilesLoadAlike)
{
    MovieWriter writer;
    writer.background(rgb(250, 240, 220));
    writer.stage = { 0, 16000, 0, 12000 };
    for (int i = 0; i < 30; ++i)
        writer.show_frame();
    auto plain = load_ok(writer.bytes(false));
    auto packed = load_ok(writer.bytes(true));
    ASSERT_TRUE(plain && packed);
    EXPECT_TRUE(packed->header().compressed);
    // The header of a compressed file records the uncompressed length, so both files state the
    // same length.
    EXPECT_EQ(packed->header().file_length, plain->header().file_length);
    EXPECT_EQ(packed->frame_count(), 30);
    EXPECT_EQ(packed->background(), rgb(250, 240, 220));
    EXPECT_EQ(packed->stage_twips(), plain->stage_twips());
}

TEST(SwfLoader, DamagedFilesGiveTheirReason)
{
    MovieWriter writer;
    writer.show_frame();
    // Each damaged case below starts from this one-frame movie and changes or cuts a few bytes.
    const Bytes good = writer.bytes();
    const Bytes packed = writer.bytes(true);

    Bytes bad_signature = good;
    bad_signature[0] = 'X';
    Bytes lzma = good;
    lzma[0] = 'Z';
    Bytes short_length = good;
    // Byte 4 is the low byte of the little-endian 32-bit file length that follows the 3-byte
    // signature and the version byte.
    short_length[4] -= 1;
    Bytes long_length = good;
    long_length[4] += 1;
    Bytes huge_length = good;
    // Byte 7 is the length's high byte, so 0x7F pushes the stated length to about two billion
    // bytes.
    huge_length[7] = 0x7F;
    Bytes bad_zlib = packed;
    // Past the 8-byte header, bytes 8 and 9 are the zlib header, so bytes 10 and 11 fall inside
    // the deflate data.
    bad_zlib[10] ^= 0xFF;
    bad_zlib[11] ^= 0xFF;
    // Dropping six bytes removes the 4-byte Adler-32 trailer and part of the data, so inflation
    // ends early.
    Bytes cut_zlib(packed.begin(), packed.end() - 6);
    Bytes packed_wrong_length = packed;
    // The inflated data stays valid, so the mismatch is found only after inflation, comparing
    // against the raised length.
    packed_wrong_length[4] += 3;
    Bytes header_only(good.begin(), good.begin() + 12);
    // The stated length is set to the 12 bytes that remain. The length check then passes, and the
    // failure comes from the cut rect.
    header_only[4] = 12;

    MovieWriter past_end_writer;
    past_end_writer.add(
        { 0x3F, 0x03, 0x10, 0x00, 0x00, 0x00, 0x01, 0x02 }); // 16-byte body, 2 there
    Bytes past_end = past_end_writer.bytes();
    Bytes half_tag_header = good;
    half_tag_header.pop_back(); // the End tag loses a byte
    // The length is lowered to match the shorter file, so that the error is TagPastEnd rather than
    // LengthMismatch.
    half_tag_header[4] -= 1;

    MovieWriter short_place;
    short_place.add(tag(26, { 0x06, 0x01 })); // flags and half a depth
    // The tag's stated length covers its two bytes, so the failure must come from the PlaceObject2
    // body being too short, not from the tag running past the end.
    short_place.show_frame();

    struct Case {
        const char* name;
        Bytes bytes;
        ErrorCode code;
    };
    // Cases that share a cause are expected to give the same code. An empty input counts as a bad
    // signature, while a good signature with only seven bytes counts as a truncated header.
    const Case cases[] = {
        { "empty", {}, ErrorCode::BadSignature },
        { "bad signature", bad_signature, ErrorCode::BadSignature },
        { "lzma", lzma, ErrorCode::UnsupportedCompression },
        { "seven bytes", Bytes(good.begin(), good.begin() + 7), ErrorCode::TruncatedHeader },
        { "header cut in the rect", header_only, ErrorCode::TruncatedHeader },
        { "length too small", short_length, ErrorCode::LengthMismatch },
        { "length too large", long_length, ErrorCode::LengthMismatch },
        { "length over the limit", huge_length, ErrorCode::TooLarge },
        { "corrupt zlib", bad_zlib, ErrorCode::BadZlibStream },
        { "cut zlib", cut_zlib, ErrorCode::BadZlibStream },
        { "inflated length differs", packed_wrong_length, ErrorCode::LengthMismatch },
        { "tag body past end", past_end, ErrorCode::TagPastEnd },
        { "tag header past end", half_tag_header, ErrorCode::TagPastEnd },
        { "place tag too short", short_place.bytes(), ErrorCode::MalformedTag },
    };
    for (const Case& c : cases) {
        auto result = Movie::load(c.bytes);
        ASSERT_FALSE(result.has_value()) << c.name;
        EXPECT_EQ(result.error().code, c.code) << c.name << ": " << result.error().detail;
        // Every failure must also give a human-readable detail.
        EXPECT_FALSE(result.error().detail.empty()) << c.name;
    }
}

TEST(SwfLoader, UnknownTagsAreSkippedByLength)
{
    MovieWriter writer;
    // The background, label and frames after these tags load correctly only if each body is
    // skipped by its stated length, in both the short and the long header form.
    writer.add(tag(69, { 0, 0, 0, 0 })); // FileAttributes
    writer.add(tag(777, { 1, 2, 3 })); // unknown, short form
    writer.add(tag(88, Bytes(100, 0xAB), true)); // unknown, long form
    writer.background(rgb(1, 2, 3));
    writer.label("kp1");
    writer.show_frame();
    writer.show_frame();
    auto movie = load_ok(writer.bytes());
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->background(), rgb(1, 2, 3));
    EXPECT_EQ(movie->frame_count(), 2);
    // A label added before the first ShowFrame belongs to frame 0.
    EXPECT_EQ(movie->frame_label(0), "kp1");
    EXPECT_EQ(movie->find_label("kp1"), 0);
    EXPECT_FALSE(movie->find_label("nope"));
}

TEST(SwfLoader, HeaderFrameCountWinsOverShowFrames)
{
    MovieWriter writer;
    writer.frame_count = 5;
    writer.show_frame();
    writer.show_frame();
    auto movie = load_ok(writer.bytes());
    ASSERT_TRUE(movie);
    // The count in the header is kept even though only two ShowFrame tags exist. show_frame_count
    // reports the tags themselves.
    EXPECT_EQ(movie->frame_count(), 5);
    EXPECT_EQ(movie->show_frame_count(), 2);
}

TEST(SwfLoader, LoadFileReadsEverythingSoTheFileMayGo)
{
    auto path = std::filesystem::temp_directory_path() / "swf_loader_test_movie.swf";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(
            reinterpret_cast<const char*>(k_rectangle_movie.data()), k_rectangle_movie.size());
    }
    auto bytes = read_whole_file(path);
    // The file is removed right after reading, so later checks use only the bytes in memory.
    // Loading the same path afterwards must fail as unreadable.
    std::filesystem::remove(path);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes.value(), k_rectangle_movie);
    auto missing = Movie::load_file(path);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().code, ErrorCode::FileUnreadable);
}

TEST(SwfLoader, ExtremeCoordinatesStayInRange)
{
    MovieWriter writer;
    ShapeWriter shape(1);
    shape.set_styles(shape.add_fill(rgb(0, 0, 0)), 0, 0);
    shape.move_to(-1073741823, -1073741823); // the farthest a 31-bit MoveTo reaches
    // Moving on from here takes the points below what a 31-bit MoveTo can hold. The check expects
    // the control x to come back exact, not wrapped.
    shape.line_to(-1073741823 - 60000, -1073741823);
    shape.curve_to(-1073741823 - 90000, -1073741823 - 60000, -1073741823 - 30000, -1073741823);
    writer.add(shape.tag_bytes());
    writer.place(1, 1);
    writer.show_frame();
    auto movie = load_ok(writer.bytes());
    ASSERT_TRUE(movie);
    const Edge& first = movie->shape(1)->fills.at(0).edges.at(0);
    EXPECT_EQ(first.control.x, -1073741823 - 30000);
}
