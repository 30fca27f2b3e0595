// The bounded game search behind every reader of the rules engine, and the board walks they share.
#include "Reading.h"

#include <algorithm>

namespace lessongen {

// Flood-fills with an explicit stack. Points are scanned by index (row * size + column), and each
// accepted point not yet labelled starts a new area, numbered from 0 in scan order. Only the
// board's size is read, so `inside` alone decides which points belong. For example, two separate
// regions get labels 0 and 1 and the function returns 2.
int label_areas(
    const GoBoard& board, const std::function<bool(BoardPoint)>& inside, std::vector<int>& labels)
{
    int size = board.size();
    // assign resets every entry to -1, so labels left in the vector by an earlier call never carry
    // over.
    labels.assign(static_cast<size_t>(size * size), -1);
    int count = 0;
    for (int at = 0; at < size * size; ++at) {
        BoardPoint start { at % size, at / size };
        if (labels[static_cast<size_t>(at)] >= 0 || !inside(start))
            continue;
        std::vector<BoardPoint> todo { start };
        // A point is labelled when it is pushed, not when it is popped, so it enters the stack at
        // most once.
        labels[static_cast<size_t>(at)] = count;
        while (!todo.empty()) {
            BoardPoint here = todo.back();
            todo.pop_back();
            for_each_neighbour(size, here, [&](BoardPoint next) {
                auto index = static_cast<size_t>(next.row * size + next.column);
                if (labels[index] < 0 && inside(next)) {
                    labels[index] = count;
                    todo.push_back(next);
                }
            });
        }
        ++count;
    }
    return count;
}

std::vector<BoardPoint> neighbour_chains(const GoBoard& board, BoardPoint group, Stone color)
{
    std::vector<BoardPoint> seen;
    std::vector<BoardPoint> result;
    for (auto stone : board.group(group)) {
        for_each_neighbour(board.size(), stone, [&](BoardPoint next) {
            if (board.at(next) != color || std::binary_search(seen.begin(), seen.end(), next))
                return;
            auto chain = board.group(next);
            seen.insert(seen.end(), chain.begin(), chain.end());
            // Re-sorting after each chain keeps `seen` ordered for the binary_search above. Each
            // neighbouring chain is therefore reported once, even when it touches several stones
            // of the group.
            std::sort(seen.begin(), seen.end());
            // The chain's smallest point, by BoardPoint's ordering, stands for the whole chain.
            result.push_back(*std::min_element(chain.begin(), chain.end()));
        });
    }
    std::sort(result.begin(), result.end());
    return result;
}

// `shared` is kept as a raw pointer and decremented during the search, so the counter must outlive
// every run of this object.
GameSearch::GameSearch(
    Stone side, Outcome outcome, Moves moves, bool passes, long budget, long* shared)
    : m_side(side)
    , m_outcome(std::move(outcome))
    , m_moves(std::move(moves))
    , m_passes(passes)
    , m_budget(budget)
    , m_shared(shared)
{
}

Judgement GameSearch::run(const GoBoard& board, Stone first, int depth)
{
    // A search cut short by its budget returns false along the way. That false may be wrong, so
    // the answer is dropped and Unknown is reported instead.
    bool won = wins(board, first, 0, depth);
    if (m_exhausted)
        return { Verdict::Unknown, "the position is too complex for the engine to read" };
    return { won ? Verdict::Yes : Verdict::No, {} };
}

// Answers from `m_side`'s point of view whichever side is to move: true means `m_side` reaches its
// goal. `passes` counts consecutive passes and `depth` counts the moves still allowed.
bool GameSearch::wins(const GoBoard& board, Stone to_move, int passes, int depth)
{
    if (int outcome = m_outcome(board); outcome != 0)
        return outcome > 0;
    // Two passes in a row or a used-up depth count as failure for `m_side`. A goal already reached
    // is checked first, so it still counts at depth 0.
    if (passes >= 2 || depth <= 0 || m_exhausted)
        return false;
    std::string key = board.position_key();
    key += static_cast<char>('0' + static_cast<int>(to_move));
    key += static_cast<char>('0' + passes);
    // A win found within some depth also holds for any larger depth, and a loss holds for any
    // smaller one. For example, a win stored at 3 answers a query at 5, and a loss stored at 4
    // answers a query at 2.
    if (auto found = m_known.find(key); found != m_known.end()) {
        if (found->second.win_from <= depth)
            return true;
        if (found->second.loss_up_to >= depth)
            return false;
    }
    // Only positions missing from the table are counted. When the shared counter is set, every
    // search using it decrements it, so the searches run out together.
    if (++m_nodes > m_budget || (m_shared && --*m_shared < 0)) {
        m_exhausted = true;
        return false;
    }
    // The searching side needs one good move; the other side needs one refutation.
    bool searching = to_move == m_side;
    bool result = !searching;
    for (auto point : m_moves(board, to_move)) {
        GoBoard next = board;
        if (!next.play(to_move, point).legal())
            continue;
        // A real move resets the pass count to 0.
        if (wins(next, opponent(to_move), 0, depth - 1) == searching) {
            result = searching;
            break;
        }
    }
    // A pass is tried only after no move has decided the node.
    if (result != searching && m_passes) {
        GoBoard next = board;
        next.pass();
        if (wins(next, opponent(to_move), passes + 1, depth - 1) == searching)
            result = searching;
    }
    // A cut-short search may have returned false for a won position, so nothing is stored.
    if (m_exhausted)
        return false;
    // operator[] creates an entry holding INT_MAX and -1, values that answer no query until one is
    // set below.
    auto& known = m_known[key];
    if (result)
        known.win_from = std::min(known.win_from, depth);
    else
        known.loss_up_to = std::max(known.loss_up_to, depth);
    return result;
}

} // namespace lessongen
