// Byte vectors for the SWF writer: RECT, MATRIX, tag headers, a whole small file, and read-back.
#include "BitWriter.h"
#include "SwfMovie.h"
#include "SwfShape.h"
#include "SwfSummary.h"

#include <gtest/gtest.h>

using namespace lessongen;

namespace {

// Writes one RECT into a fresh writer, so the compared bytes hold that record alone, including the
// zero padding of its last partial byte.
Bytes rect_bytes(Rect rect)
{
    BitWriter writer;
    write_rect(writer, rect);
    return writer.take();
}

Bytes matrix_bytes(Matrix matrix)
{
    BitWriter writer;
    write_matrix(writer, matrix);
    return writer.take();
}

} // namespace

// In both cases the largest value sets the field width used by all four coordinates, and the two
// results differ only in the bytes that carry x max and y max.
TEST(SwfWriter, RectsEncodeWithTheSmallestFieldWidth)
{
    EXPECT_EQ(rect_bytes({ 0, 16000, 0, 12000 }),
        (Bytes { 0x78, 0x00, 0x07, 0xD0, 0x00, 0x00, 0x17, 0x70, 0x00 }));
    EXPECT_EQ(rect_bytes({ 0, 11000, 0, 8000 }),
        (Bytes { 0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00 }));
}

TEST(SwfWriter, MatricesEncodeTranslateAndIdentity)
{
    EXPECT_EQ(matrix_bytes({ 8000, 6000 }), (Bytes { 0x1C, 0xFA, 0x02, 0xEE, 0x00 }));
    // An empty Matrix encodes as a single zero byte, with no scale, rotate or translate fields
    // written.
    EXPECT_EQ(matrix_bytes({}), (Bytes { 0x00 }));
}

TEST(SwfWriter, SignedFieldsNeedOneBitMoreThanTheMagnitude)
{
    struct Case {
        int32_t value;
        int bits;
    };
    // Each case traces as magnitude bits plus one sign bit: 8000 is below 2^13, so it takes 13 + 1
    // = 14 bits; 0 takes no bits at all, and -1 fits in the single sign bit.
    for (auto [value, bits] : { Case { 0, 0 }, Case { 1, 2 }, Case { -1, 1 }, Case { 35, 7 },
             Case { -64, 7 }, Case { 8000, 14 }, Case { 16000, 15 }, Case { 4900, 14 } })
        EXPECT_EQ(signed_bits(value), bits) << value;
}

TEST(SwfWriter, BitsArePackedMostSignificantFirstAcrossBytes)
{
    BitWriter writer;
    // Traced: 101, then -2 in three bits as 110, then 1111, fill the first byte as 10111011 and
    // leave 11 in the next. write_u8 then pads that byte with zeros to 11000000 before writing
    // 0xAB.
    writer.write_ub(0b101, 3);
    writer.write_sb(-2, 3);
    writer.write_ub(0b1111, 4);
    writer.write_u8(0xAB);
    EXPECT_EQ(writer.take(), (Bytes { 0b10111011, 0b11000000, 0xAB }));
}

TEST(SwfWriter, TagHeadersUseShortAndLongForms)
{
    SwfMovie movie;
    movie.show_frame();
    movie.remove(7);
    movie.add_tag(tag::PlaceObject2, Bytes(100, 0));
    movie.add_tag(tag::DefineShape, Bytes(3, 0), SwfMovie::TagForm::Long);
    // The last argument is the frame rate in 8.8 fixed point: 12 << 8 = 0x0C00, that is 12 frames
    // per second.
    Bytes file = movie.finish(Compression::None, 8, { 0, 20, 0, 20 }, 12 << 8);
    Bytes expected_start { 0x40, 0x00, 0x02, 0x07, 0x07, 0x00, 0xBF, 0x06, 0x64, 0x00, 0x00, 0x00 };
    // Header (8) + RECT (4 bytes at 6 bits per field) + rate + count = 16.
    ASSERT_GT(file.size(), 16u + expected_start.size());
    // Tags start right after the 16-byte header, so the tag headers are compared from that offset.
    EXPECT_TRUE(std::equal(expected_start.begin(), expected_start.end(), file.begin() + 16));
}

TEST(SwfWriter, ReproducesThePublicRectangleFileByteForByte)
{
    const Bytes expected { 0x46, 0x57, 0x53, 0x03, 0x4F, 0x00, 0x00, 0x00, 0x78, 0x00, 0x05, 0x5F,
        0x00, 0x00, 0x0F, 0xA0, 0x00, 0x00, 0x0C, 0x01, 0x00, 0x43, 0x02, 0xFF, 0xFF, 0xFF, 0xBF,
        0x00, 0x23, 0x00, 0x00, 0x00, 0x01, 0x00, 0x70, 0xFB, 0x49, 0x97, 0x0D, 0x0C, 0x7D, 0x50,
        0x00, 0x01, 0x14, 0x00, 0x00, 0x00, 0x00, 0x01, 0x25, 0xC9, 0x92, 0x0D, 0x21, 0xED, 0x48,
        0x87, 0x65, 0x30, 0x3B, 0x6D, 0xE1, 0xD8, 0xB4, 0x00, 0x00, 0x86, 0x06, 0x06, 0x01, 0x00,
        0x01, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00 };
    SwfShape shape;
    shape.set_line(shape.add_line_style(20, { 0, 0, 0, 255 }));
    shape.move_to(4900, 1680);
    shape.line_to(4900, 4000);
    shape.line_to(2020, 4000);
    shape.line_to(2020, 1680);
    shape.line_to(4900, 1680);
    SwfMovie movie;
    movie.set_background({ 255, 255, 255, 255 });
    movie.add_tag(tag::DefineShape, shape.encode(1, 1), SwfMovie::TagForm::Long);
    movie.place({ 1, 1, Matrix {}, std::nullopt, false });
    movie.show_frame();
    // The whole file is compared, header included, written at version 3 without compression.
    EXPECT_EQ(movie.finish(Compression::None, 3, { 0, 11000, 0, 8000 }, 12 << 8), expected);
}

TEST(SwfWriter, CompressedFilesInflateToTheirHeaderLengthAndReadBack)
{
    SwfMovie movie;
    movie.file_attributes(0);
    SwfShape face;
    face.set_fill0(face.add_solid_fill({ 1, 2, 3, 255 }));
    face.add_circle(0, 0, 400);
    movie.add_tag(tag::DefineShape3, face.encode(3, 1));
    movie.define_play_button(2, 1);
    movie.do_actions({ action::Stop });
    movie.frame_label("kp0");
    movie.show_frame();
    movie.show_frame();
    movie.do_actions({ action::Stop });
    movie.show_frame();
    Bytes file = movie.finish(Compression::Zlib, 8, { 0, 16000, 0, 12000 }, 12 << 8);
    // A CWS signature marks a zlib-compressed SWF, which summarize_swf must inflate before it can
    // count frames and labels.
    ASSERT_EQ(std::string(file.begin(), file.begin() + 3), "CWS");
    std::string error;
    auto summary = summarize_swf(file, error);
    ASSERT_TRUE(summary) << error;
    EXPECT_EQ(summary->version, 8);
    EXPECT_EQ(summary->header_frames, 3);
    EXPECT_EQ(summary->show_frames, 3u);
    EXPECT_EQ(summary->frame_rate_8_8, 0x0C00);
    EXPECT_EQ(summary->stage.x_max, 16000);
    // The label is set before the first show_frame, so it belongs to frame 0.
    EXPECT_EQ(summary->labels.at("kp0"), 0u);
    // An empty string means the movie passed; changing either the list or the frame count must
    // produce a message.
    EXPECT_EQ(check_lesson_movie(*summary, { 1, 2 }, 3), "");
    EXPECT_NE(check_lesson_movie(*summary, { 3 }, 3), "");
    EXPECT_NE(check_lesson_movie(*summary, { 2 }, 4), "");
}

TEST(SwfWriter, ReaderRejectsDamagedFiles)
{
    std::string error;
    // Three bytes end before the header does, so the reader has nothing it can parse.
    EXPECT_FALSE(summarize_swf({ 'C', 'W', 'S' }, error));
    EXPECT_FALSE(summarize_swf({ 'C', 'W', 'S', 8, 100, 0, 0, 0, 1, 2, 3 }, error));
    EXPECT_FALSE(summarize_swf({ 'F', 'W', 'S', 8, 12, 0, 0, 0, 0, 0, 0x3F, 0 }, error));
}
