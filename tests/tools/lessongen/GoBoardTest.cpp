// The rules engine: occupied points, captures, suicide, simple ko, point names, and the bound on
// the readings built on it.
#include "GoBoard.h"

#include "LifeAndDeath.h"

#include <gtest/gtest.h>

using namespace lessongen;

namespace {

// Space-separated point names for each colour's starting stones; an empty string places none.
struct Position {
    const char* black;
    const char* white;
};

// Places the black stones first, then the white ones, each through set_up, and expects every
// placement to succeed. Repeated spaces are skipped because an empty span places nothing.
GoBoard board_with(Position setup, int size = 9)
{
    GoBoard board(size);
    auto place = [&](const char* list, Stone color) {
        std::string text = list;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find(' ', start);
            if (end == std::string::npos)
                end = text.size();
            if (end > start) {
                EXPECT_TRUE(
                    board.set_up(color, *parse_point(text.substr(start, end - start), size)));
            }
            start = end + 1;
        }
    };
    place(setup.black, Stone::Black);
    place(setup.white, Stone::White);
    return board;
}

// Parses on the 9 x 9 board that these tests use.
BoardPoint at(const char* name)
{
    return *parse_point(name, 9);
}

} // namespace

TEST(GoBoard, JudgesMovesByTheRules)
{
    struct Case {
        const char* name;
        Position setup;
        Stone color;
        const char* move;
        MoveError error;
        std::vector<const char*> captured;
    };
    const Case cases[] = {
        { "occupied point", { "e5", "" }, Stone::White, "e5", MoveError::Occupied, {} },
        { "plain move", { "e5", "" }, Stone::White, "e6", MoveError::None, {} },
        { "last liberty captures one", { "e5", "e6 d5 f5" }, Stone::White, "e4", MoveError::None,
            { "e5" } },
        { "captures two stones of one group", { "d5 e5", "d6 e6 c5 d4 e4" }, Stone::White, "f5",
            MoveError::None, { "d5", "e5" } },
        { "captures two groups at once", { "a1 c1", "a2 b2 c2 d1" }, Stone::White, "b1",
            MoveError::None, { "a1", "c1" } },
        { "suicide in the centre", { "", "d5 f5 e6 e4" }, Stone::Black, "e5", MoveError::Suicide,
            {} },
        { "suicide in the corner", { "", "a2 b1" }, Stone::Black, "a1", MoveError::Suicide, {} },
        { "group suicide", { "d5", "c5 d6 e6 f5 d4 e4" }, Stone::Black, "e5", MoveError::Suicide,
            {} },
        { "filling a neighbour's last liberty is not suicide", { "e7 d6 f6", "d5 f5 e6 e4" },
            Stone::Black, "e5", MoveError::None, { "e6" } },
        { "outside the board", { "", "" }, Stone::Black, "k1", MoveError::OutsideBoard, {} },
    };
    for (const auto& c : cases) {
        auto board = board_with(c.setup);
        auto point = parse_point(c.move, 9);
        // A name that does not parse is treated as an off-board move, so the "k1" case tests
        // parse_point rather than judge.
        auto result
            = point ? board.judge(c.color, *point) : MoveResult { MoveError::OutsideBoard, {} };
        EXPECT_EQ(result.error, c.error) << c.name;
        std::vector<BoardPoint> expected;
        for (auto* name : c.captured)
            expected.push_back(at(name));
        // The captured points are compared as an ordered list, so they must come back in the order
        // the case lists them.
        EXPECT_EQ(result.captured, expected) << c.name;
    }
}

TEST(GoBoard, PlayRemovesExactlyTheCapturedStonesAndRefusesIllegalMoves)
{
    auto board = board_with({ "d5 e5 a9", "d6 e6 c5 d4 e4" });
    auto result = board.play(Stone::White, at("f5"));
    ASSERT_TRUE(result.legal());
    EXPECT_EQ(board.at(at("d5")), Stone::Empty);
    EXPECT_EQ(board.at(at("e5")), Stone::Empty);
    EXPECT_EQ(board.at(at("a9")), Stone::Black);
    EXPECT_EQ(board.at(at("f5")), Stone::White);

    auto before = board_with({ "", "a2 b1" });
    EXPECT_EQ(before.play(Stone::Black, at("a1")).error, MoveError::Suicide);
    EXPECT_EQ(before.at(at("a1")), Stone::Empty);
}

TEST(GoBoard, SimpleKoForbidsOnlyTheImmediateRetake)
{
    // Black f5 takes the single stone at e5 and is then left alone in atari. White retaking at e5
    // at once would recapture one stone, which simple ko forbids.
    auto board = board_with({ "d5 e6 e4 h2", "f6 g5 f4 e5 g2 h3" });
    ASSERT_EQ(board.play(Stone::Black, at("f5")).captured, std::vector<BoardPoint> { at("e5") });
    EXPECT_EQ(board.judge(Stone::White, at("e5")).error, MoveError::Ko);
    // A threat elsewhere and its answer make the retake legal again.
    ASSERT_TRUE(board.play(Stone::White, at("j2")).legal());
    ASSERT_TRUE(board.play(Stone::Black, at("h1")).legal());
    auto retake = board.play(Stone::White, at("e5"));
    EXPECT_TRUE(retake.legal());
    EXPECT_EQ(retake.captured, std::vector<BoardPoint> { at("f5") });
    // The ban now follows the newest single-stone capture: Black may not retake f5 at once.
    EXPECT_EQ(board.judge(Stone::Black, at("f5")).error, MoveError::Ko);
}

TEST(GoBoard, SnapbackRecaptureOfSeveralStonesIsNotKo)
{
    // White's e1 takes d1. Black's replay at d1 then takes the five stones c1, c2, d2, e2 and e1,
    // whose only liberty was d1; a capture of several stones is not ko.
    auto board = board_with({ "b1 b2 c3 d3 e3 f2 f1", "c1 c2 d2 e2" });
    ASSERT_TRUE(board.play(Stone::Black, at("d1")).legal());
    ASSERT_EQ(board.play(Stone::White, at("e1")).captured, std::vector<BoardPoint> { at("d1") });
    auto snapback = board.play(Stone::Black, at("d1"));
    EXPECT_TRUE(snapback.legal());
    EXPECT_EQ(snapback.captured.size(), 5u);
}

TEST(GoBoard, PointNamesSkipTheLetterIAndCountRowsFromTheBottom)
{
    // BoardPoint counts rows from the top, so a1 on a 9 x 9 board is column 0, row 8. Because i is
    // skipped, j is the ninth column.
    EXPECT_EQ(parse_point("a1", 9), (BoardPoint { 0, 8 }));
    EXPECT_EQ(parse_point("j9", 9), (BoardPoint { 8, 0 }));
    EXPECT_EQ(parse_point("t19", 19), (BoardPoint { 18, 0 }));
    EXPECT_FALSE(parse_point("i5", 9));
    EXPECT_FALSE(parse_point("k5", 9));
    EXPECT_FALSE(parse_point("a10", 9));
    EXPECT_FALSE(parse_point("a0", 9));
    EXPECT_FALSE(parse_point("e", 9));
    EXPECT_EQ(point_name({ 8, 0 }, 9), "j9");
}

TEST(GoBoard, ReadingsStopWhenTheirSharedBoundRunsOut)
{
    // A straight three on the edge: White kills it by playing b1 first.
    auto board = board_with({ "a2 b2 c2 d2 d1", "a3 b3 c3 d3 e3 e2 e1" });
    // The bound is passed by pointer and spent by the reading, so the caller can see how much was
    // used. A bound of 2 runs out before an answer is found.
    long plenty = 1'000'000;
    EXPECT_EQ(can_capture(board, at("a2"), Stone::White, &plenty).verdict, Verdict::Yes);
    EXPECT_LT(plenty, 1'000'000);
    long little = 2;
    auto judged = can_capture(board, at("a2"), Stone::White, &little);
    EXPECT_EQ(judged.verdict, Verdict::Unknown);
    EXPECT_EQ(judged.why, "the position is too complex for the engine to read");
}
