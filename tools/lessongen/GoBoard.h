// A small Go rules engine: stones on a square board, captures, suicide and simple ko.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lessongen {

enum class Stone : uint8_t { Empty, Black, White };

Stone opponent(Stone color);

// Column 0 is the left edge, row 0 the top edge.
struct BoardPoint {
    int column { 0 };
    int row { 0 };
    bool operator==(const BoardPoint&) const = default;
    auto operator<=>(const BoardPoint&) const = default;
};

// "e5": column letter a-t without i, row number counted from the bottom edge.
std::optional<BoardPoint> parse_point(std::string_view text, int board_size);
std::string point_name(BoardPoint point, int board_size);
// "c1 e2": the names of the points, separated by spaces.
std::string point_names(const std::vector<BoardPoint>& points, int board_size);

enum class MoveError { None, OutsideBoard, Occupied, Suicide, Ko };
const char* describe(MoveError error);

struct MoveResult {
    MoveError error { MoveError::None };
    std::vector<BoardPoint> captured;
    bool legal() const { return error == MoveError::None; }
};

class GoBoard {
public:
    explicit GoBoard(int size);

    int size() const { return m_size; }
    bool contains(BoardPoint point) const;
    Stone at(BoardPoint point) const;

    // Judges a move without playing it.
    [[nodiscard]] MoveResult judge(Stone color, BoardPoint point) const;
    // Plays a legal move (removing the captured stones); an illegal move changes nothing.
    MoveResult play(Stone color, BoardPoint point);

    // A pass: the other side may then retake a ko.
    void pass() { m_before_last_move.clear(); }
    // The stones and the ko history as text, for remembering positions in a search.
    std::string position_key() const;

    // Position set-up outside the game: no captures, and the ko history is forgotten.
    bool set_up(Stone color, BoardPoint point);
    void lift(BoardPoint point);
    void clear();

    std::vector<BoardPoint> group(BoardPoint point) const;
    std::vector<BoardPoint> liberties(BoardPoint point) const;
    // Points of groups that have no liberty (a set-up should leave none).
    std::vector<BoardPoint> groups_without_liberties() const;

private:
    int index(BoardPoint point) const { return point.row * m_size + point.column; }
    std::vector<BoardPoint> neighbours(BoardPoint point) const;
    void remove_dead_groups(std::vector<Stone>& cells, Stone color, BoardPoint next_to,
        std::vector<BoardPoint>& captured) const;

    int m_size { 9 };
    std::vector<Stone> m_cells;
    std::vector<Stone> m_before_last_move;
};

} // namespace lessongen
