// The frame model: place, move, replace and remove across frames, and random access to frames.
#include "SwfWriter.h"
#include "platform/flash/swf/Movie.h"
#include "platform/flash/swf/Player.h"

#include <gtest/gtest.h>

#include <random>

using namespace platform::swf;
using namespace swf_test;

namespace {

// Loads the bytes and, on failure, records a non-fatal failure carrying the loader's error detail;
// it returns null then, so the caller's ASSERT_TRUE ends the test.
std::shared_ptr<const Movie> load_ok(const Bytes& bytes)
{
    auto result = Movie::load(bytes);
    EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().detail);
    return result ? result.value() : nullptr;
}

// Defines character `id` as a 400 by 400 twip square at the origin with one solid fill as fill0
// and no line, and adds only its definition tag; nothing is placed.
void add_square(MovieWriter& writer, std::uint16_t id, Rgba colour)
{
    ShapeWriter shape(id);
    shape.set_styles(shape.add_fill(colour), 0, 0);
    shape.rectangle(0, 0, 400, 400);
    writer.add(shape.tag_bytes());
}

} // namespace

// Frame by frame: frame 0 places characters 1 and 2; frame 1 moves depth 1; frame 2 swaps depth
// 2's character to 3; frame 3 removes depth 1 and re-places depth 2; frame 4 changes nothing.
TEST(SwfTimeline, PlaceMoveReplaceAndRemoveAcrossFrames)
{
    MovieWriter writer;
    for (std::uint16_t id = 1; id <= 3; ++id)
        add_square(writer, id, rgb(id * 50, 0, 0));
    writer.place(1, 1, translate(100, 100));
    writer.place(2, 2, translate(200, 200));
    writer.show_frame(); // 0
    writer.move(1, translate(500, 600));
    writer.show_frame(); // 1
    // No matrix is given here, so only the character changes; frame 2 checks that depth 2 keeps
    // translate(200, 200).
    writer.move(2, std::nullopt, 3);
    writer.show_frame(); // 2
    writer.remove(1);
    writer.place(2, 1); // place on an occupied depth replaces the object
    writer.show_frame(); // 3
    writer.show_frame(); // 4
    auto movie = load_ok(writer.bytes());
    ASSERT_TRUE(movie);
    // No frame_count is set, so the header takes the five ShowFrame tags.
    ASSERT_EQ(movie->frame_count(), 5);
    const Timeline& timeline = movie->timeline();

    DisplayList f0 = timeline.display_list_at(0);
    ASSERT_EQ(f0.items().size(), 2u);
    EXPECT_EQ(f0.find(1)->matrix, translate(100, 100));

    DisplayList f1 = timeline.display_list_at(1);
    // Depth 2 is untouched in frame 1 and must carry over from frame 0 unchanged.
    EXPECT_EQ(f1.find(1)->matrix, translate(500, 600));
    EXPECT_EQ(f1.find(2)->character, 2);

    DisplayList f2 = timeline.display_list_at(2);
    EXPECT_EQ(f2.find(2)->character, 3);
    EXPECT_EQ(f2.find(2)->matrix, translate(200, 200)) << "replace keeps the matrix";

    DisplayList f3 = timeline.display_list_at(3);
    EXPECT_EQ(f3.find(1), nullptr);
    ASSERT_NE(f3.find(2), nullptr);
    EXPECT_EQ(f3.find(2)->character, 1);
    EXPECT_EQ(f3.find(2)->matrix, Matrix {}) << "a fresh place starts from identity";
    // Frame 4 has no control tags, so its list equals frame 3's.
    EXPECT_EQ(timeline.display_list_at(4), f3);
    EXPECT_EQ(timeline.display_list_at(99), f3) << "frames past the end clamp";
}

// Moves without a character at empty depth 7 and a remove at empty depth 9 must leave nothing
// behind, while the move at depth 8 that names a character does place it, so depth 8 is the list's
// only item.
TEST(SwfTimeline, MoveOnAnEmptyDepthWithoutCharacterIsIgnored)
{
    MovieWriter writer;
    add_square(writer, 1, rgb(0, 0, 0));
    writer.move(7, translate(10, 10));
    writer.remove(9);
    writer.move(8, translate(10, 10), 1); // move with a character places it
    writer.show_frame();
    auto movie = load_ok(writer.bytes());
    ASSERT_TRUE(movie);
    DisplayList list = movie->timeline().display_list_at(0);
    ASSERT_EQ(list.items().size(), 1u);
    EXPECT_EQ(list.items()[0].depth, 8);
}

TEST(SwfTimeline, RandomAccessEqualsPlayingThrough)
{
    // A long movie with a few hundred objects moving about, so that snapshots are taken.
    MovieWriter writer;
    add_square(writer, 1, rgb(0, 0, 0));
    add_square(writer, 2, rgb(255, 0, 0));
    // The fixed seed makes every run build the same 1500-frame movie, so a failing frame number
    // can be reproduced.
    std::mt19937 random(12345);
    const int frames = 1500;
    for (int frame = 0; frame < frames; ++frame) {
        // Zero to five operations per frame over depths 1 to 300, so many moves and removes hit
        // empty depths and many places hit occupied ones.
        int ops = random() % 6;
        for (int i = 0; i < ops; ++i) {
            std::uint16_t depth = 1 + random() % 300;
            switch (random() % 4) {
            case 0:
                writer.place(depth, 1 + random() % 2, translate(random() % 8000, random() % 6000));
                break;
            case 1:
                writer.move(depth, translate(random() % 8000, random() % 6000));
                break;
            case 2:
                writer.move(depth, std::nullopt, 1 + random() % 2);
                break;
            default:
                writer.remove(depth);
                break;
            }
        }
        writer.show_frame();
    }
    // The compressed form also runs the load through the CWS path.
    auto movie = load_ok(writer.bytes(true));
    ASSERT_TRUE(movie);
    const Timeline& timeline = movie->timeline();
    // The comparison below only means something if random access starts from more than one
    // snapshot.
    EXPECT_GT(timeline.snapshot_count(), 2u);

    DisplayList played;
    // `played` is built by stepping each frame's tags in order from frame 0, and every frame must
    // match what random access returns.
    for (int frame = 0; frame < frames; ++frame) {
        timeline.step(played, frame);
        ASSERT_EQ(timeline.display_list_at(frame), played) << "frame " << frame;
    }

    Player player(movie);
    player.start();
    // Seeks go backwards and forwards and to neighbouring frames, so each lookup must not depend
    // on where the player was before.
    for (int frame : { 1200, 3, 777, 1499, 0, 64, 65 }) {
        player.goto_frame(frame);
        EXPECT_EQ(player.display_list(), timeline.display_list_at(frame)) << "seek to " << frame;
    }
    // From frame 500, forty advances while playing must land on 540 with the same list as random
    // access.
    player.goto_frame(500);
    player.play();
    for (int i = 0; i < 40; ++i)
        player.advance();
    EXPECT_EQ(player.current_frame(), 540);
    EXPECT_EQ(player.display_list(), timeline.display_list_at(540));
}

// Mixes PlaceObject (code 4), PlaceObject3 (code 70) and RemoveObject (code 5) tags with the
// writer's own tags, and expects the same frame model from all of them.
TEST(SwfTimeline, OlderAndNewerPlaceAndRemoveTagsAgree)
{
    MovieWriter writer;
    add_square(writer, 1, rgb(0, 0, 0));
    BitWriter place1; // PlaceObject: character, depth, matrix, colour transform
    place1.u16(1);
    place1.u16(3);
    write_matrix(place1, translate(40, 60));
    ColorTransform dim;
    // A multiplier of 128 against 256 halves red, green and blue; alpha stays at 256 because a
    // plain CXFORM has no alpha terms.
    dim.mult = { 128, 128, 128, 256 };
    BitWriter cxform;
    cxform.ub(0, 1); // no add terms
    cxform.ub(1, 1); // mult terms, no alpha in a plain CXFORM
    // Ten bits per term hold 128 as a signed value.
    cxform.ub(10, 4);
    for (int i = 0; i < 3; ++i)
        cxform.sb(128, 10);
    place1.bytes(cxform.data());
    writer.add(tag(4, place1.data()));
    BitWriter place3; // PlaceObject3 with a class name before the character id
    // The body order is flags, depth 5, class name, character 1, matrix, so the reader has to skip
    // the name to reach the character id.
    place3.u8(0x06);
    place3.u8(0x08);
    place3.u16(5);
    place3.string("Stone");
    place3.u16(1);
    write_matrix(place3, translate(70, 80));
    place3.u8(0x00); // a blend mode byte the reader ignores
    writer.add(tag(70, place3.data()));
    writer.show_frame();
    writer.add(tag(5, { 1, 0, 3, 0 })); // RemoveObject character 1 at depth 3
    writer.show_frame();
    auto movie = load_ok(writer.bytes());
    ASSERT_TRUE(movie);

    DisplayList first = movie->timeline().display_list_at(0);
    ASSERT_EQ(first.items().size(), 2u);
    EXPECT_EQ(first.find(3)->matrix, translate(40, 60));
    // The colour transform read from the CXFORM must equal `dim`, whose alpha multiplier stays
    // 256.
    EXPECT_EQ(first.find(3)->colour, dim);
    EXPECT_EQ(first.find(5)->character, 1);
    EXPECT_EQ(first.find(5)->matrix, translate(70, 80));
    DisplayList second = movie->timeline().display_list_at(1);
    // The RemoveObject only names depth 3, so depth 5 must survive into frame 1.
    EXPECT_EQ(second.find(3), nullptr);
    EXPECT_NE(second.find(5), nullptr);
}

TEST(SwfTimeline, TimelineThatReshufflesHugeListsIsRefused)
{
    // Every place lands at the front of an ever longer list: quadratic work, refused at load.
    MovieWriter writer;
    add_square(writer, 1, rgb(0, 0, 0));
    // Descending depths 9000 down to 1 put each new object in front of all the earlier ones.
    for (int depth = 9000; depth > 0; --depth)
        writer.place(static_cast<std::uint16_t>(depth), 1);
    writer.show_frame();
    auto result = Movie::load(writer.bytes());
    ASSERT_FALSE(result.has_value());
    // The loader must fail with TooLarge, not with a parse error.
    EXPECT_EQ(result.error().code, ErrorCode::TooLarge);

    MovieWriter ascending; // the same objects in ascending order cost nothing to insert
    add_square(ascending, 1, rgb(0, 0, 0));
    for (int depth = 1; depth <= 9000; ++depth)
        ascending.place(static_cast<std::uint16_t>(depth), 1);
    ascending.show_frame();
    EXPECT_TRUE(Movie::load(ascending.bytes()).has_value());
}
