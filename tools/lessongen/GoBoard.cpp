// A small Go rules engine: stones on a square board, captures, suicide and simple ko.
#include "GoBoard.h"

#include <algorithm>

namespace lessongen {

namespace {

    // Column names skip the letter i, so a name's position in this string is its column index;
    // with 19 letters, columns past 19 have no name.
    constexpr std::string_view column_letters = "abcdefghjklmnopqrst";

    // Breadth-first walk over orthogonally connected points holding the same content as `start`,
    // with `found` serving as both the queue and the result, so `start` comes first. From an empty
    // point it returns the whole empty region. `start` must lie on the board.
    std::vector<BoardPoint> flood(const std::vector<Stone>& cells, int size, BoardPoint start)
    {
        Stone color = cells[static_cast<size_t>(start.row * size + start.column)];
        std::vector<BoardPoint> found { start };
        std::vector<bool> seen(cells.size(), false);
        seen[static_cast<size_t>(start.row * size + start.column)] = true;
        for (size_t i = 0; i < found.size(); ++i) {
            BoardPoint here = found[i];
            const BoardPoint steps[4]
                = { { here.column - 1, here.row }, { here.column + 1, here.row },
                      { here.column, here.row - 1 }, { here.column, here.row + 1 } };
            for (auto next : steps) {
                if (next.column < 0 || next.row < 0 || next.column >= size || next.row >= size)
                    continue;
                auto at = static_cast<size_t>(next.row * size + next.column);
                if (seen[at] || cells[at] != color)
                    continue;
                seen[at] = true;
                found.push_back(next);
            }
        }
        return found;
    }

    // True as soon as any listed stone has an empty orthogonal neighbour on the board; an empty
    // list has no liberty.
    bool has_liberty(
        const std::vector<Stone>& cells, int size, const std::vector<BoardPoint>& stones)
    {
        for (auto stone : stones) {
            const BoardPoint steps[4]
                = { { stone.column - 1, stone.row }, { stone.column + 1, stone.row },
                      { stone.column, stone.row - 1 }, { stone.column, stone.row + 1 } };
            for (auto next : steps) {
                if (next.column < 0 || next.row < 0 || next.column >= size || next.row >= size)
                    continue;
                if (cells[static_cast<size_t>(next.row * size + next.column)] == Stone::Empty)
                    return true;
            }
        }
        return false;
    }

} // namespace

Stone opponent(Stone color)
{
    if (color == Stone::Black)
        return Stone::White;
    if (color == Stone::White)
        return Stone::Black;
    return Stone::Empty;
}

std::optional<BoardPoint> parse_point(std::string_view text, int board_size)
{
    if (text.size() < 2 || text.size() > 3)
        return std::nullopt;
    // OR-ing 0x20 lowers an ASCII capital, so "C3" and "c3" both give column 2; the length check
    // above allows one or two row digits.
    auto column = column_letters.find(static_cast<char>(text[0] | 0x20));
    if (column == std::string_view::npos)
        return std::nullopt;
    int row = 0;
    for (char digit : text.substr(1)) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        row = row * 10 + (digit - '0');
    }
    if (static_cast<int>(column) >= board_size || row < 1 || row > board_size)
        return std::nullopt;
    // Rows are counted from the bottom but stored from the top: on 9 lines "c3" becomes column 2,
    // row 9 - 3 = 6; on 19 lines "j10" gives column 8 (i is skipped) and row 9.
    return BoardPoint { static_cast<int>(column), board_size - row };
}

// Inverse of parse_point; only the column is range-checked, so an off-board row still yields a
// number.
std::string point_name(BoardPoint point, int board_size)
{
    if (point.column < 0 || point.column >= static_cast<int>(column_letters.size()))
        return "?";
    std::string name(1, column_letters[static_cast<size_t>(point.column)]);
    name += std::to_string(board_size - point.row);
    return name;
}

std::string point_names(const std::vector<BoardPoint>& points, int board_size)
{
    std::string text;
    for (auto point : points) {
        if (!text.empty())
            text += ' ';
        text += point_name(point, board_size);
    }
    return text;
}

const char* describe(MoveError error)
{
    switch (error) {
    case MoveError::None:
        return "legal";
    case MoveError::OutsideBoard:
        return "outside the board";
    case MoveError::Occupied:
        return "the point is occupied";
    case MoveError::Suicide:
        return "suicide (the move leaves its own group without liberties)";
    case MoveError::Ko:
        return "an immediate ko recapture";
    }
    return "?";
}

// The ko history starts empty, so no move is judged as ko until one has been played.
GoBoard::GoBoard(int size)
    : m_size(size)
    , m_cells(static_cast<size_t>(size * size), Stone::Empty)
{
}

bool GoBoard::contains(BoardPoint point) const
{
    return point.column >= 0 && point.row >= 0 && point.column < m_size && point.row < m_size;
}

Stone GoBoard::at(BoardPoint point) const
{
    // Off-board points read as Empty, so callers may probe past the edge.
    return contains(point) ? m_cells[static_cast<size_t>(index(point))] : Stone::Empty;
}

std::vector<BoardPoint> GoBoard::neighbours(BoardPoint point) const
{
    std::vector<BoardPoint> result;
    const BoardPoint steps[4] = { { point.column - 1, point.row }, { point.column + 1, point.row },
        { point.column, point.row - 1 }, { point.column, point.row + 1 } };
    for (auto next : steps) {
        if (contains(next))
            result.push_back(next);
    }
    return result;
}

// Empties, inside `cells`, each group of `color` that touches `next_to` and has no liberty left,
// and appends its stones to `captured`. A group touching `next_to` on two sides is removed on the
// first visit; the second neighbour then reads Empty, so no stone is reported twice.
void GoBoard::remove_dead_groups(std::vector<Stone>& cells, Stone color, BoardPoint next_to,
    std::vector<BoardPoint>& captured) const
{
    for (auto neighbour : neighbours(next_to)) {
        if (cells[static_cast<size_t>(index(neighbour))] != color)
            continue;
        auto stones = flood(cells, m_size, neighbour);
        if (has_liberty(cells, m_size, stones))
            continue;
        for (auto stone : stones) {
            cells[static_cast<size_t>(index(stone))] = Stone::Empty;
            captured.push_back(stone);
        }
    }
}

MoveResult GoBoard::judge(Stone color, BoardPoint point) const
{
    MoveResult result;
    if (!contains(point) || color == Stone::Empty) {
        result.error = MoveError::OutsideBoard;
        return result;
    }
    if (at(point) != Stone::Empty) {
        result.error = MoveError::Occupied;
        return result;
    }
    // Works on a copy, and captures are removed before the suicide test, so a move that takes an
    // enemy group's last liberty is legal even though the stone had no liberty before the capture.
    auto cells = m_cells;
    cells[static_cast<size_t>(index(point))] = color;
    remove_dead_groups(cells, opponent(color), point, result.captured);
    // Sorted so the result does not depend on neighbour order; BoardPoint compares by column
    // first, then by row.
    std::sort(result.captured.begin(), result.captured.end());
    // Ko means the new board equals the board before the previous move. An empty history (start,
    // pass, set-up, lift, clear) turns the test off, and suicide is reported before ko.
    if (!has_liberty(cells, m_size, flood(cells, m_size, point)))
        result.error = MoveError::Suicide;
    else if (!m_before_last_move.empty() && cells == m_before_last_move)
        result.error = MoveError::Ko;
    return result;
}

// Takes judge's verdict and replays its changes onto the real cells; the old cells become the ko
// history only when the move is legal.
MoveResult GoBoard::play(Stone color, BoardPoint point)
{
    auto result = judge(color, point);
    if (!result.legal())
        return result;
    m_before_last_move = m_cells;
    m_cells[static_cast<size_t>(index(point))] = color;
    for (auto stone : result.captured)
        m_cells[static_cast<size_t>(index(stone))] = Stone::Empty;
    return result;
}

// One digit per cell ('0' plus the Stone value), the current board first and then the history. On
// 9 lines that gives 81 characters without a history and 162 with one, so the same stones with and
// without a pending ko produce different keys.
std::string GoBoard::position_key() const
{
    std::string key;
    key.reserve(m_cells.size() + m_before_last_move.size());
    for (Stone stone : m_cells)
        key += static_cast<char>('0' + static_cast<int>(stone));
    for (Stone stone : m_before_last_move)
        key += static_cast<char>('0' + static_cast<int>(stone));
    return key;
}

// Refuses an off-board or occupied point but makes no capture or liberty test;
// groups_without_liberties checks the resulting position.
bool GoBoard::set_up(Stone color, BoardPoint point)
{
    if (!contains(point) || at(point) != Stone::Empty)
        return false;
    m_cells[static_cast<size_t>(index(point))] = color;
    m_before_last_move.clear();
    return true;
}

void GoBoard::lift(BoardPoint point)
{
    if (!contains(point))
        return;
    m_cells[static_cast<size_t>(index(point))] = Stone::Empty;
    m_before_last_move.clear();
}

void GoBoard::clear()
{
    std::fill(m_cells.begin(), m_cells.end(), Stone::Empty);
    m_before_last_move.clear();
}

std::vector<BoardPoint> GoBoard::group(BoardPoint point) const
{
    if (at(point) == Stone::Empty)
        return {};
    return flood(m_cells, m_size, point);
}

// Each empty neighbour of the group is counted once. The result is sorted so callers can
// binary-search it, and it is empty for an empty point.
std::vector<BoardPoint> GoBoard::liberties(BoardPoint point) const
{
    std::vector<BoardPoint> result;
    for (auto stone : group(point)) {
        for (auto next : neighbours(stone)) {
            if (at(next) == Stone::Empty
                && std::find(result.begin(), result.end(), next) == result.end())
                result.push_back(next);
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

// Lists every stone of every liberty-less group, row by row, rather than one point per group: a
// dead three-stone group contributes three points.
std::vector<BoardPoint> GoBoard::groups_without_liberties() const
{
    std::vector<BoardPoint> result;
    for (int row = 0; row < m_size; ++row) {
        for (int column = 0; column < m_size; ++column) {
            BoardPoint point { column, row };
            if (at(point) != Stone::Empty && liberties(point).empty())
                result.push_back(point);
        }
    }
    return result;
}

} // namespace lessongen
