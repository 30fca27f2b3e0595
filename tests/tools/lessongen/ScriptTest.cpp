// Lesson scripts: parse errors with file and line, and the rules check of every scene.
#include "Script.h"

#include <gtest/gtest.h>

using namespace lessongen;

namespace {

struct Outcome {
    bool ok;
    std::string error;
};

Outcome parse(const std::string& body)
{
    std::string error;
    auto script = parse_script("lesson 1\npoint 气\nboard 9\n" + body, "lesson01.txt", error);
    return { script.has_value(), error };
}

} // namespace

TEST(Script, RejectsBadScenesWithFileLineAndReason)
{
    struct Case {
        const char* body;
        const char* error;
    };
    const Case cases[] = {
        { "wait 2\nfly e5\n", "lesson01.txt:5: unknown command `fly`" },
        { "setup B e5\nplay W e5\n",
            "lesson01.txt:5: play W e5 is illegal: the point is occupied" },
        { "setup B e5\nsetup W e6 d5 f5\nplay W e4\n",
            "lesson01.txt:6: play W e4 captures e5 but the script removes nothing" },
        { "setup B e5\nsetup W e6 d5 f5\nplay W e4 capture e5 e6\n",
            "lesson01.txt:6: play W e4 captures e5 but the script removes e6 e5" },
        { "setup W d5 f5 e6 e4\nplay B e5\n", "lesson01.txt:5: play B e5 is illegal: suicide" },
        { "setup B e5\nforbid W e6\n", "lesson01.txt:5: forbid W e6: the move is legal" },
        { "setup B a1\nsetup W a2 b1\n",
            "lesson01.txt:5: after this setup the stones at a1 have no liberties" },
        { "setup B z9\n", "lesson01.txt:4: `z9` is not a point of a 9x9 board" },
        { "wait soon\n", "lesson01.txt:4: `wait` needs a number of seconds" },
        { "mark star e5\n", "lesson01.txt:4: `mark` reads" },
        { "", "lesson01.txt:2: scene \"气\" has no beats" },
    };
    for (const auto& c : cases) {
        auto outcome = parse(c.body);
        EXPECT_FALSE(outcome.ok) << c.body;
        EXPECT_EQ(outcome.error.rfind(c.error, 0), 0u) << "got: " << outcome.error;
    }
}

TEST(Script, CommandsBeforeAnySceneAndMissingLessonNumberFail)
{
    std::string error;
    EXPECT_FALSE(parse_script("lesson 1\nboard 9\n", "x.txt", error));
    EXPECT_EQ(error, "x.txt:2: commands must follow a `point` or `gap` line");
    EXPECT_FALSE(parse_script("point 气\nwait 1\n", "x.txt", error));
    EXPECT_EQ(error.rfind("x.txt:1: the script does not say which lesson", 0), 0u);
    EXPECT_FALSE(parse_script("lesson 1\npoint 气\nwait 1\npoint 气\nwait 1\n", "x.txt", error));
    EXPECT_EQ(error, "x.txt:4: knowledge point \"气\" already has a scene");
}

TEST(Script, MovesBecomeBeatsAndCapturesLeaveTheBoard)
{
    std::string error;
    auto script
        = parse_script("lesson 2\npoint 吃子\nboard 9\nsetup B e5\nsetup W e6 d5 f5\npace 1\n"
                       "play W e4 capture e5\nsay 提子\nwait 2\n",
            "lesson02.txt", error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->scenes.size(), 1u);
    const auto& beats = script->scenes[0].beats;
    // The capturing move shows first with its prey, then without it, then the caption holds.
    ASSERT_EQ(beats.size(), 3u);
    auto e5 = static_cast<size_t>(parse_point("e5", 9)->row * 9 + parse_point("e5", 9)->column);
    EXPECT_EQ(beats[0].state.stones[e5], Stone::Black);
    EXPECT_EQ(beats[1].state.stones[e5], Stone::Empty);
    EXPECT_EQ(beats[1].hold_frames, 12);
    EXPECT_EQ(beats[2].state.caption, "提子");
    EXPECT_EQ(beats[2].hold_frames, 24);
}

TEST(Script, ForbiddenMoveIsShownWithACrossAndNotKept)
{
    std::string error;
    auto script = parse_script(
        "lesson 4\npoint 不能自杀\nboard 9\nsetup W d5 f5 e6 e4\nforbid B e5\nwait 1\n",
        "lesson04.txt", error);
    ASSERT_TRUE(script) << error;
    const auto& beats = script->scenes[0].beats;
    ASSERT_EQ(beats.size(), 3u);
    auto e5 = *parse_point("e5", 9);
    auto index = static_cast<size_t>(e5.row * 9 + e5.column);
    EXPECT_EQ(beats[0].state.stones[index], Stone::Black);
    EXPECT_EQ(beats[0].state.marks.at(e5).kind, MarkKind::Cross);
    EXPECT_EQ(beats[1].state.stones[index], Stone::Empty);
    EXPECT_FALSE(beats[1].state.marks.contains(e5));
}

TEST(Script, RectanglesNameEveryPointBetweenTwoCorners)
{
    std::string error;
    auto script = parse_script(
        "lesson 1\npoint 什么是围棋\nboard 9\nsetup B a1-b3\nwait 1\n", "l.txt", error);
    ASSERT_TRUE(script) << error;
    int black = 0;
    for (auto stone : script->scenes[0].beats[0].state.stones)
        black += stone == Stone::Black;
    EXPECT_EQ(black, 6);
}
