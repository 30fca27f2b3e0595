// The bounded game search behind every reader of the rules engine (life and death, races,
// ladders, captures), and the board walks they share.
#pragma once

#include "GoBoard.h"

#include <climits>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace lessongen {

enum class Verdict { Yes, No, Unknown };

struct Judgement {
    Verdict verdict { Verdict::Unknown };
    std::string why; // for Unknown: what kept the search from deciding
};

template<typename Visit>
void for_each_neighbour(int size, BoardPoint point, Visit visit)
{
    const BoardPoint steps[4] = { { point.column - 1, point.row }, { point.column + 1, point.row },
        { point.column, point.row - 1 }, { point.column, point.row + 1 } };
    for (auto next : steps) {
        if (next.column >= 0 && next.row >= 0 && next.column < size && next.row < size)
            visit(next);
    }
}

// Labels the connected areas of points that `inside` accepts; -1 elsewhere. Returns their count.
int label_areas(
    const GoBoard& board, const std::function<bool(BoardPoint)>& inside, std::vector<int>& labels);

// The chains of `color` next to the group at `group`, one stone of each, in board order.
std::vector<BoardPoint> neighbour_chains(const GoBoard& board, BoardPoint group, Stone color);

// A bounded game search: can `side` reach its goal, whatever the other side plays? Depth and the
// number of positions visited are bounded; the same question always gets the same answer.
class GameSearch {
public:
    // +1: `side` has reached its goal, -1: it has lost, 0: play on.
    using Outcome = std::function<int(const GoBoard&)>;
    // The moves worth trying for `to_move`, best first.
    using Moves = std::function<std::vector<BoardPoint>(const GoBoard&, Stone to_move)>;

    // `budget`: the positions this search may visit; `shared`, when given, counts down the
    // positions a series of searches may visit together.
    GameSearch(Stone side, Outcome outcome, Moves moves, bool passes = true, long budget = 200'000,
        long* shared = nullptr);

    Judgement run(const GoBoard& board, Stone first, int depth);

private:
    // What is known of a position: won within `win_from` moves, not won within `loss_up_to`.
    struct Known {
        int win_from { INT_MAX };
        int loss_up_to { -1 };
    };

    bool wins(const GoBoard& board, Stone to_move, int passes, int depth);

    Stone m_side;
    Outcome m_outcome;
    Moves m_moves;
    bool m_passes { true };
    long m_budget { 0 };
    long* m_shared { nullptr };
    std::unordered_map<std::string, Known> m_known;
    long m_nodes { 0 };
    bool m_exhausted { false };
};

} // namespace lessongen
