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

// A claim on a 9 x 9 board and the error it stops the build with (empty: the claim is right).
struct Claim {
    std::string body;
    const char* error;
};

template<size_t N>
void expect_claims(const Claim (&claims)[N])
{
    for (const auto& c : claims) {
        auto outcome = parse(c.body + "wait 1\n");
        SCOPED_TRACE(c.body);
        if (*c.error == 0) {
            EXPECT_TRUE(outcome.ok) << outcome.error;
            continue;
        }
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.error.rfind(c.error, 0), 0u) << "got: " << outcome.error;
    }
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
    // Taken back at once, the stone leaves its cross on the point for a moment.
    EXPECT_EQ(beats[1].state.stones[index], Stone::Empty);
    EXPECT_EQ(beats[1].state.marks.at(e5).kind, MarkKind::Cross);
    EXPECT_EQ(beats[2].state.stones[index], Stone::Empty);
    EXPECT_FALSE(beats[2].state.marks.contains(e5));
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

// Every kind of claim: a right one passes, a wrong one stops the build at its line.
TEST(Script, ClaimsAreCheckedAgainstTheBoard)
{
    // Black lives with two eyes in the corner (a1-b1 and d1).
    const std::string two_eyes = "setup B a2 b2 c2 d2 e2 e1 c1\nsetup W a3-f3 f2 f1\n";
    // Black has one eye of two points, enclosed by White.
    const std::string one_eye = "setup B a2 b2 c2 c1\nsetup W a3 b3 c3 d3 d2 d1\n";
    // A straight three: whoever plays b1 first decides.
    const std::string straight_three = "setup B a2 b2 c2 d2 d1\nsetup W a3-e3 e2 e1\n";
    // White's a2-d2 has three liberties, Black's a3-d3 two: White wins even moving second.
    const std::string race = "setup B a3-d3 e2 e1 d1\nsetup W a2-d2 a4 b4 e3 e4 c5 d5\n";
    const std::string flower_five
        = "setup B b1 b2 b3 c1 c3 c4 d4 e1 e3 e4 f1 f2 f3\nsetup W a1-a4 b4 b5 c5 d5 e5 f4 f5 g1-g4\n";
    const Claim cases[] = {
        { "setup B e5\ncheck libs e5 4\n", "" },
        { "setup B e5\ncheck libs e5 3\n",
            "lesson01.txt:5: check libs e5 3 is wrong: the group has 4 liberties" },
        { "setup B e5\nsetup W e6 d5 f5\ncheck captures W e4 e5\n", "" },
        { "setup B e5\nsetup W e6 d5 f5\ncheck captures W e4\n",
            "lesson01.txt:6: check captures W e4 is wrong: the move captures e5, not nothing" },
        { "setup B e5\nsetup W e6 d5 f5\ncheck captures W e5 e4\n",
            "lesson01.txt:6: check captures W e5 is wrong: the move is illegal" },
        { "setup W d5 f5 e6 e4\ncheck forbidden B e5\n", "" },
        { "setup W d5 f5 e6 e4\ncheck forbidden B d4\n",
            "lesson01.txt:5: check forbidden B d4 is wrong: the move is legal" },
        { two_eyes + "check alive a2\n", "" },
        { one_eye + "check alive a2\n",
            "lesson01.txt:6: check alive a2 is wrong: the group can be captured" },
        { straight_three + "check alive a2\n",
            "lesson01.txt:6: check alive a2 is wrong: the group can be captured" },
        { one_eye + "check dead a2\n", "" },
        { straight_three + "play W b1\ncheck dead a2\n", "" },
        { two_eyes + "check dead a2\n",
            "lesson01.txt:6: check dead a2 is wrong: the group lives when its owner moves first" },
        { straight_three + "check dead a2\n",
            "lesson01.txt:6: check dead a2 is wrong: the group lives when its owner moves first" },
        // A flower five with White on its vital point dies only after a long capture and retake.
        { flower_five + "play W d2\ncheck dead b2\n", "" },
        { flower_five + "play B d2\ncheck dead b2\n",
            "lesson01.txt:7: check dead b2 is wrong: the group lives when its owner moves first" },
        { race + "check race W B a3 a2\n", "" },
        { race + "check race B B a3 a2\n",
            "lesson01.txt:6: check race B B a3 a2 is wrong: Black does not capture" },
        // A bent four lives on the side; in the corner White kills it by moving first.
        { "setup B b1 b2 b3 c3 d3 d2 e2 f2 f1\nsetup W a1-a4 b4 c4 d4 e4 e3 f3 g3 g2 g1\n"
          "check alive b1\n",
            "" },
        { "setup B a3 b3 b2 c2 d2 d1\nsetup W a4 b4 c4 c3 d3 e3 e2 e1\ncheck alive b2\n",
            "lesson01.txt:6: check alive b2 is wrong: the group can be captured" },
        // f1 walls in the eye at e1 but can be captured from g1: no proof of life.
        { "setup B b1 b2 b3 c3 d3 d2 e2 f1\nsetup W a1-a4 b4 c4 d4 e4 e3 f3 f2 g2\n"
          "check alive b1\n",
            "lesson01.txt:6: check alive b1: the engine cannot judge it: its eye space is not "
            "enclosed: the stones at f1" },
        { "setup B e5\ncheck dead e5\n",
            "lesson01.txt:5: check dead e5: the engine cannot judge it: the group reaches an "
            "open area" },
        { "setup B e5\ncheck libs e4 1\n", "lesson01.txt:5: check: there is no stone on e4" },
        { "setup B e5\ncheck race B W e5 e5\n", "lesson01.txt:5: check race: e5 must hold" },
        { "check eyes e5\n", "lesson01.txt:4: `check` reads" },
    };
    expect_claims(cases);
}

TEST(Script, ClaimsChangeNothingAndTakeNoTime)
{
    std::string error;
    auto with = parse_script("lesson 1\npoint 气\nboard 9\nsetup B e5\nwait 1\ncheck libs e5 4\n"
                             "check captures W e4\nwait 2\n",
        "l.txt", error);
    auto without
        = parse_script("lesson 1\npoint 气\nboard 9\nsetup B e5\nwait 1\nwait 2\n", "l.txt", error);
    ASSERT_TRUE(with && without) << error;
    ASSERT_EQ(with->scenes[0].beats.size(), without->scenes[0].beats.size());
    for (size_t i = 0; i < with->scenes[0].beats.size(); ++i) {
        EXPECT_EQ(with->scenes[0].beats[i].state.stones, without->scenes[0].beats[i].state.stones);
        EXPECT_EQ(with->scenes[0].beats[i].hold_frames, without->scenes[0].beats[i].hold_frames);
    }
}

// The tactical claims: ataris, ladders and a problem's only answer. Each kind has a right claim
// and a wrong one; a wrong one stops the build at its line.
TEST(Script, TacticalClaimsAreReadOnTheBoard)
{
    // The ladder shape: White e5 has two liberties (e6, f5); Black's f6 turns the chase
    // towards a corner whichever side Black ataris from.
    const std::string ladder = "setup W e5\nsetup B d5 e4 f6\n";
    // Black's d6 and f4 make e5 a net problem; White's g7 breaks the ladder towards the top
    // right, so that only the net at f6 catches the stone.
    const std::string net = "setup W e5 g7\nsetup B d5 e4 d6 f4\n";
    const std::string net_without_breaker = "setup W e5\nsetup B d5 e4 d6 f4\n";
    // White e2 f2 has two liberties, e1 and f1. The throw-in at e1 is captured from f1 and
    // Black takes back five stones; an atari at f1 fails, as White joins d1's group at e1.
    const std::string snapback = "setup W b1 c1 d1 b2 c2 e2 f2\nsetup B d2 d3 e3 f3 g3 g2 g1\n";
    // The same without White's d1 group: the atari at f1 works as well, White cannot connect.
    const std::string no_snapback = "setup W b1 c1 b2 c2 e2 f2\nsetup B d1 d2 d3 e3 f3 g3 g2 g1\n";
    const Claim cases[] = {
        { "setup W e5\nsetup B d5 f5 e6\ncheck atari e5\n", "" },
        { "setup W d1 e1\nsetup B c2 d2 f1\ncheck atari d1\n",
            "lesson01.txt:6: check atari d1 is wrong: the group has 2 liberties (c1 e2)" },
        { "setup W d1 e1\nsetup B c2 d2 f1\ncheck notatari d1\n", "" },
        { "setup W e5\nsetup B d5 f5 e6\ncheck notatari e5\n",
            "lesson01.txt:6: check notatari e5 is wrong: the group has 1 liberty (e4)" },
        // A ladder to the edge; one breaker on a path leaves the other direction.
        { ladder + "check ladder e5 works\n", "" },
        { ladder + "setup W c7\ncheck ladder e5 works\n", "" },
        { ladder + "setup W c7 g3\ncheck ladder e5 fails\n", "" },
        { ladder + "setup W c7 g3\ncheck ladder e5 works\n",
            "lesson01.txt:7: check ladder e5 works is wrong: the group escapes the ladder" },
        { ladder + "check ladder e5 fails\n",
            "lesson01.txt:6: check ladder e5 fails is wrong: the ladder captures the group" },
        { net_without_breaker + "play B e6\ncheck ladder e5 works\n", "" },
        { net + "play B e6\ncheck ladder e5 works\n",
            "lesson01.txt:7: check ladder e5 works is wrong: the group escapes" },
        // In atari, White captures the chasing stone at f5 from f6 and is out.
        { "setup W e5 g5 f4\nsetup B d5 e4 f5 d6 e7\ncheck ladder e5 fails\n", "" },
        { "setup W e5 g5 f4\nsetup B d5 e4 f5 d6 e7\ncheck ladder e5 works\n",
            "lesson01.txt:6: check ladder e5 works is wrong: the group escapes" },
        { "setup W e5\ncheck ladder e5 works\n",
            "lesson01.txt:5: check ladder e5 works: the engine cannot judge it: the group has 4 "
            "liberties" },
        { net + "check only B f6 kills e5\n", "" },
        { net + "check only B e6 kills e5\n",
            "lesson01.txt:6: check only B e6 kills e5 is wrong: e6 does not kill the group" },
        { net_without_breaker + "check only B f6 kills e5\n",
            "lesson01.txt:6: check only B f6 kills e5 is wrong: e6 f5 kill it too" },
        { snapback + "check only B e1 kills e2\n", "" },
        { no_snapback + "check only B e1 kills e2\n",
            "lesson01.txt:6: check only B e1 kills e2 is wrong: f1 also kills it" },
        { "setup W e5\nsetup B d5 e4 f5\ncheck only W e6 saves e5\n", "" },
        { "setup W e5 f6 g5\nsetup B d5 e4 f5\ncheck only W e6 saves e5\n",
            "lesson01.txt:6: check only W e6 saves e5 is wrong: f4 also saves it" },
        { net + "check only W f6 kills e5\n",
            "lesson01.txt:6: check only W f6 kills e5: the engine cannot judge it: a group is "
            "killed by the opponent's move" },
        { net + "check only B e5 kills e5\n", "lesson01.txt:6: check only: e5 is not an empty" },
        { net + "check only B f6 takes e5\n", "lesson01.txt:6: `check only` reads" },
    };
    expect_claims(cases);
}

// Which caption a move shows with: one written right before it, else the one written right
// after it (unless that one leads the next move), else the one it finds on stage.
TEST(Script, AMoveShowsTheCaptionWrittenForIt)
{
    struct Case {
        const char* body; // from line 4
        std::vector<std::string> captions; // of every beat
        std::vector<int> late; // per beat: the move shown before its own caption (0: none)
    };
    const Case cases[] = {
        // The caption after the move comes with it.
        { "say A\nwait 1\nplay B e5\nsay B\nwait 2\n", { "A", "B", "B" }, { 0, 0, 0 } },
        // A caption written right before the move shows with it first.
        { "say A\nplay B e5\nsay B\nwait 2\n", { "A", "B" }, { 0, 0 } },
        // A caption followed at once by a move leads that move.
        { "say A\nwait 1\nplay B e5\nsay B\nplay W e6\nwait 1\n", { "A", "A", "B", "B" },
            { 0, 0, 0, 0 } },
        // A sequence of moves: the last one takes the caption after it.
        { "say A\nwait 1\nplay B e5\nplay W e6\nsay B\nwait 1\n", { "A", "A", "B", "B" },
            { 0, 0, 0, 0 } },
        // The prey stays a moment with the capturing stone: both show the move's caption.
        { "setup B e5\nsetup W e6 d5 f5\nsay A\nwait 1\nplay W e4 capture e5\nsay B\nwait 1\n",
            { "A", "B", "B", "B" }, { 0, 0, 0, 0 } },
        // Its caption only after a wait: the move stood under the older one meanwhile.
        { "say A\nwait 1\nplay B e5\nwait 1\nsay B\nwait 1\n", { "A", "A", "A", "B" },
            { 0, 6, 6, 0 } },
        // Not when that caption leads the next move.
        { "say A\nwait 1\nplay B e5\nwait 1\nsay B\nplay W e6\nwait 1\n",
            { "A", "A", "A", "B", "B" }, { 0, 0, 0, 0, 0 } },
        // The first move has no caption of its own (the next move came first); the second has.
        { "say A\nwait 1\nplay B e5\nwait 1\nplay W e6\nwait 1\nsay B\nwait 1\n",
            { "A", "A", "A", "A", "A", "B" }, { 0, 0, 0, 8, 8, 0 } },
        // A forbidden move is a move too.
        { "setup W d5 f5 e6 e4\nsay A\nwait 1\nforbid B e5\nsay B\nwait 1\n",
            { "A", "B", "B", "B" }, { 0, 0, 0, 0 } },
    };
    for (const auto& c : cases) {
        std::string error;
        auto script = parse_script(
            std::string("lesson 1\npoint 气\nboard 9\n") + c.body, "lesson01.txt", error);
        ASSERT_TRUE(script) << error;
        SCOPED_TRACE(c.body);
        std::vector<std::string> captions;
        std::vector<int> late;
        for (const auto& beat : script->scenes[0].beats) {
            captions.push_back(beat.state.caption);
            late.push_back(beat.move_before_its_caption);
        }
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(late, c.late);
    }
}

TEST(Script, MarksWrittenAfterAMoveShowWithItAndLeaveAPointPlayedOn)
{
    std::string error;
    auto script = parse_script("lesson 1\npoint 气\nboard 9\nmark triangle e5 d4\nnumbers c3\n"
                               "wait 1\nplay B e5\nmark circle f5\nwait 1\nplay W c3\nwait 1\n",
        "l.txt", error);
    ASSERT_TRUE(script) << error;
    const auto& beats = script->scenes[0].beats;
    ASSERT_EQ(beats.size(), 5u);
    auto at = [](const char* name) { return *parse_point(name, 9); };
    // The triangle leaves e5 for the stone; the circle comes with the move.
    EXPECT_FALSE(beats[1].state.marks.contains(at("e5")));
    EXPECT_EQ(beats[1].state.marks.at(at("f5")).kind, MarkKind::Circle);
    EXPECT_EQ(beats[1].state.marks.at(at("d4")).kind, MarkKind::Triangle);
    // A move number stays on the stone played on it.
    EXPECT_EQ(beats[3].state.marks.at(at("c3")).kind, MarkKind::Number);
    // The stone just played is ringed while its move holds, and only then.
    EXPECT_EQ(beats[1].state.new_stone, at("e5"));
    EXPECT_FALSE(beats[2].state.new_stone);
    EXPECT_EQ(beats[3].state.new_stone, at("c3"));
}

TEST(Script, MoveNumbersWithAGapAreFound)
{
    std::string error;
    auto script = parse_script("lesson 1\npoint 气\nboard 9\nsetup B e5 f5 g5\n"
                               "numbers e5 f5 g5\nwait 1\nmark triangle f5\nwait 1\n",
        "l.txt", error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->findings.size(), 1u);
    EXPECT_EQ(script->findings[0].kind, FindingKind::MoveNumbers);
    EXPECT_EQ(script->findings[0].line, 8);
    EXPECT_EQ(script->findings[0].what, "move numbers skip from 1 to 3");
}

TEST(Script, AProblemDoesNotShowItsAnswerWhileItIsAsked)
{
    const std::string net = "setup W e5 g7\nsetup B d5 e4 d6 f4\nsay 黑先，怎么吃？\n"
                            "check only B f6 kills e5\n";
    struct Case {
        std::string body;
        bool found;
    };
    const Case cases[] = {
        { net + "wait 3\nmark circle f6\nsay 枷！\nwait 2\n", false },
        { net + "mark circle f6\nwait 3\n", true },
        { net + "arrow d6 f6\nwait 3\n", true },
        { net + "play B f6\nwait 3\n", false },
    };
    for (const auto& c : cases) {
        std::string error;
        auto script = parse_script("lesson 1\npoint 气\nboard 9\n" + c.body, "l.txt", error);
        ASSERT_TRUE(script) << error;
        SCOPED_TRACE(c.body);
        ASSERT_EQ(script->findings.size(), c.found ? 1u : 0u);
        if (c.found) {
            EXPECT_EQ(script->findings[0].kind, FindingKind::AnswerShown);
            EXPECT_EQ(script->findings[0].line, 7);
            EXPECT_EQ(
                script->findings[0].what, "the answer f6 is marked while the problem is asked");
        }
    }
}
