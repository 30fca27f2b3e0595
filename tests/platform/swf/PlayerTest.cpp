// The player state machine: ticks, looping, seeks, frame actions and button presses.
#include "platform/flash/swf/Player.h"

#include "SwfWriter.h"
#include "platform/flash/swf/Movie.h"

#include <gtest/gtest.h>

#include <map>

using namespace platform::swf;
using namespace swf_test;

namespace {

// A movie of `count` frames; frame n gets the action bytes in `actions[n]` and a new object at
// depth 100 + n for the frames listed in `changes`.
std::shared_ptr<const Movie> movie_with_actions(
    int count, const std::map<int, Bytes>& actions, std::initializer_list<int> changes = {})
{
    // Tags for one frame go in the order placement, actions, show_frame. The square defined once
    // as character 1 is what every placement shows.
    MovieWriter writer;
    ShapeWriter shape(1);
    shape.set_styles(shape.add_fill(rgb(0, 0, 0)), 0, 0);
    shape.rectangle(0, 0, 100, 100);
    writer.add(shape.tag_bytes());
    for (int frame = 0; frame < count; ++frame) {
        // A frame listed in changes gets its own depth (frame 2 gives depth 102), so its picture
        // differs from the frame before it.
        if (std::find(changes.begin(), changes.end(), frame) != changes.end())
            writer.place(static_cast<std::uint16_t>(100 + frame), 1);
        if (auto it = actions.find(frame); it != actions.end())
            writer.actions(it->second);
        writer.show_frame();
    }
    // A load failure is recorded as a test failure and gives nullptr.
    auto result = Movie::load(writer.bytes());
    EXPECT_TRUE(result.has_value());
    return result ? result.value() : nullptr;
}

// Joins action byte sequences so that one frame's action tag can hold several actions, kept in the
// given order.
Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

TEST(SwfPlayer, PlaysLoopsAndStopsAtTheEndWithoutLoop)
{
    Player player(movie_with_actions(5, {}));
    EXPECT_EQ(player.current_frame(), 0);
    EXPECT_TRUE(player.is_playing());
    EXPECT_TRUE(player.loop());
    player.start();
    // With five frames, the tick after frame 4 wraps to 0, because looping is on by default as
    // checked above.
    for (int expected : { 1, 2, 3, 4, 0, 1 }) {
        player.advance();
        EXPECT_EQ(player.current_frame(), expected);
    }
    player.set_loop(false);
    // goto_frame stops the player, so play() is needed before the next tick moves on.
    player.goto_frame(3);
    player.play();
    player.advance();
    EXPECT_EQ(player.current_frame(), 4);
    EXPECT_TRUE(player.is_playing());
    // With loop off, a tick on the last frame (4) keeps the frame and clears is_playing instead of
    // wrapping.
    player.advance();
    EXPECT_EQ(player.current_frame(), 4);
    EXPECT_FALSE(player.is_playing());
}

TEST(SwfPlayer, StopHoldsTheFrameAndPlayResumes)
{
    Player player(movie_with_actions(4, {}));
    player.start();
    player.advance();
    // Stopped on frame 1, the two ticks below leave the frame where it is.
    player.stop();
    player.advance();
    player.advance();
    EXPECT_EQ(player.current_frame(), 1);
    player.play();
    player.advance();
    EXPECT_EQ(player.current_frame(), 2);
}

TEST(SwfPlayer, GotoClampsStopsAndRunsNoFrameActions)
{
    Player player(movie_with_actions(5, { { 2, action_stop() } }));
    player.start();
    struct Case {
        int target, expected;
    };
    // Targets below 0 clamp to frame 0, and targets past the end clamp to the last frame (4 of 5).
    // Each seek stops playback, even right after play().
    for (Case c : { Case { -5, 0 }, Case { 100, 4 }, Case { 2, 2 }, Case { 4, 4 } }) {
        player.play();
        player.goto_frame(c.target);
        EXPECT_EQ(player.current_frame(), c.expected) << c.target;
        EXPECT_FALSE(player.is_playing()) << c.target;
    }
    player.goto_frame(2); // frame 2 holds Stop, but a seek does not run it
    player.play();
    // Reaching frame 3 while still playing shows that no Stop was left behind by landing on frame
    // 2.
    player.advance();
    EXPECT_EQ(player.current_frame(), 3);
}

TEST(SwfPlayer, FrameActionsRunWhenPlayingEntersTheFrame)
{
    auto movie = movie_with_actions(6,
        {
            { 2, action_stop() },
            { 4, concat({ action_goto(1), action_play() }) },
        });
    Player player(movie);
    player.start();
    player.advance();
    player.advance();
    EXPECT_EQ(player.current_frame(), 2);
    EXPECT_FALSE(player.is_playing()) << "Stop in frame 2";
    player.play();
    // These ticks reach frames 3 and then 4. Frame 4's goto(1) lands on frame 1, and the Play
    // after it restarts playback, so the next tick enters frame 2 and its Stop runs again.
    player.advance();
    player.advance();
    EXPECT_EQ(player.current_frame(), 1) << "GotoFrame 1 in frame 4";
    EXPECT_TRUE(player.is_playing()) << "Play after the goto";
    player.advance();
    EXPECT_EQ(player.current_frame(), 2);
    EXPECT_FALSE(player.is_playing());
}

TEST(SwfPlayer, FrameZeroActionsRunAtStart)
{
    Player player(movie_with_actions(3, { { 0, action_stop() } }));
    EXPECT_TRUE(player.is_playing());
    player.advance(); // the first tick starts the movie: frame 0 shows, its Stop runs
    EXPECT_TRUE(player.started());
    EXPECT_EQ(player.current_frame(), 0);
    EXPECT_FALSE(player.is_playing());
    player.advance();
    EXPECT_EQ(player.current_frame(), 0);
    player.start(); // only once
    player.play();
    player.advance();
    EXPECT_EQ(player.current_frame(), 1);
}

TEST(SwfPlayer, SeekBeforeStartNeverRunsFrameZeroActionsLater)
{
    // A host seeks and plays before the first display: frame 0's Stop must not hit frame 3.
    Player player(movie_with_actions(6, { { 0, action_stop() } }));
    player.goto_frame(3);
    player.play();
    // Frame 4, still playing, shows that the first tick moved on from the seek target rather than
    // showing frame 0 first.
    player.advance();
    EXPECT_EQ(player.current_frame(), 4);
    EXPECT_TRUE(player.is_playing());
}

TEST(SwfPlayer, GotoFrameActionAloneStops)
{
    Player player(movie_with_actions(4, { { 1, action_goto(3) } }));
    player.start();
    // Entering frame 1 runs goto(3). With no Play after it, the stop that comes with the goto
    // holds.
    player.advance();
    EXPECT_EQ(player.current_frame(), 3);
    EXPECT_FALSE(player.is_playing());
}

TEST(SwfPlayer, ChangedOnlyWhenTheFrameLooksDifferent)
{
    // Frames 2 and 4 each add an object, at depths 102 and 104.
    Player player(movie_with_actions(5, {}, { 2, 4 }));
    player.start();
    // start() marks the first picture as changed. clear_changed resets the flag, so each later
    // check sees only the step after it.
    EXPECT_TRUE(player.changed());
    player.clear_changed();
    player.advance(); // frame 1: nothing new
    EXPECT_FALSE(player.changed());
    player.advance(); // frame 2: a new object
    EXPECT_TRUE(player.changed());
    player.clear_changed();
    player.goto_frame(3); // same picture as frame 2
    EXPECT_FALSE(player.changed());
    // Going back to frame 0 drops depth 102, so the picture differs from frame 3's.
    player.goto_frame(0);
    EXPECT_TRUE(player.changed());
}

namespace {

// A 3-frame movie stopped in frame 0 with a start button: hit area (2000..6000, 2000..4000) in
// button space, placed at depth 10 moved by (1000, 1000); release inside plays.
std::shared_ptr<const Movie> button_movie()
{
    // The hit area moves with the placement: button space 2000..6000 x 2000..4000 becomes stage
    // 3000..7000 x 3000..5000 twips.
    MovieWriter writer;
    ShapeWriter shape(1);
    shape.set_styles(shape.add_fill(rgb(200, 0, 0)), 0, 0);
    shape.rectangle(2000, 2000, 6000, 4000);
    writer.add(shape.tag_bytes());
    // One record (states 0x0F, character 1, depth 1) supplies every look and the hit area.
    // Condition 0x08 carries the Play action that a release inside runs.
    writer.add(button2_tag(2, { { 0x0F, 1, 1 } }, { { 0x08, action_play() } }));
    writer.place(10, 2, translate(1000, 1000));
    // The Stop in frame 0 leaves the movie waiting on the button.
    writer.actions(action_stop());
    writer.show_frame();
    writer.show_frame();
    writer.show_frame();
    auto result = Movie::load(writer.bytes());
    EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().detail);
    return result ? result.value() : nullptr;
}

} // namespace

TEST(SwfButton, ReleaseInsideRunsItsActions)
{
    Player player(button_movie());
    player.start();
    ASSERT_FALSE(player.is_playing());
    // (4000, 4000) lies inside 3000..7000 x 3000..5000, and pointer_down reports true for this
    // press on the button.
    EXPECT_TRUE(player.pointer_down(4000, 4000));
    EXPECT_EQ(player.button_look(10), ButtonLook::Down);
    player.pointer_up(4000, 4000);
    EXPECT_TRUE(player.is_playing());
    // After the release the pointer is still inside, so the look returns to Over rather than Up.
    EXPECT_EQ(player.button_look(10), ButtonLook::Over);
    player.advance();
    EXPECT_EQ(player.current_frame(), 1);
}

TEST(SwfButton, PressesThatDoNotEndInsideRunNothing)
{
    struct Case {
        const char* name;
        double down_x, down_y, up_x, up_y;
    };
    // (500, 500) misses the hit area. (2500, 2500) is inside the shape's own 2000..6000 square but
    // outside the placed 3000..7000 one, so the placement matrix must be applied.
    const Case cases[] = {
        { "down inside, up outside", 4000, 4000, 500, 500 },
        { "down outside, up inside", 500, 500, 4000, 4000 },
        { "inside the unmoved shape only", 2500, 2500, 2500, 2500 },
    };
    for (const Case& c : cases) {
        // Each case uses a fresh player, so one press leaves no state for the next.
        Player player(button_movie());
        player.start();
        player.pointer_down(c.down_x, c.down_y);
        player.pointer_up(c.up_x, c.up_y);
        EXPECT_FALSE(player.is_playing()) << c.name;
    }
}

TEST(SwfButton, LooksFollowThePointer)
{
    Player player(button_movie());
    player.start();
    EXPECT_EQ(player.button_look(10), ButtonLook::Up);
    // pointer_move returns true here, where the look changes, and false below, where it stays
    // Over.
    EXPECT_TRUE(player.pointer_move(3500, 3500));
    EXPECT_EQ(player.button_look(10), ButtonLook::Over);
    EXPECT_FALSE(player.pointer_move(3600, 3600)) << "still over: nothing to redraw";
    player.pointer_down(3500, 3500);
    EXPECT_EQ(player.button_look(10), ButtonLook::Down);
    // Dragging off while pressed shows Up, not Over.
    player.pointer_move(100, 100);
    EXPECT_EQ(player.button_look(10), ButtonLook::Up);
    // button_at gives the depth of the button under a stage point, or nothing.
    EXPECT_EQ(player.button_at(3500, 3500), std::optional<std::uint16_t>(10));
    EXPECT_FALSE(player.button_at(100, 100));
}
