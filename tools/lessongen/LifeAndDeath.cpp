// Life, death and capturing races of one group, judged by small bounded searches on the board.
#include "LifeAndDeath.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <set>
#include <unordered_map>

namespace lessongen {

namespace {

    // Eye spaces larger than this are open board, not the local fight the search can judge.
    constexpr int largest_eye_space = 12;
    // Positions a search may visit before it gives up; keeps the build fast and bounded.
    constexpr long node_budget = 200'000;

    template<typename Visit>
    void for_each_neighbour(int size, BoardPoint point, Visit visit)
    {
        const BoardPoint steps[4]
            = { { point.column - 1, point.row }, { point.column + 1, point.row },
                  { point.column, point.row - 1 }, { point.column, point.row + 1 } };
        for (auto next : steps) {
            if (next.column >= 0 && next.row >= 0 && next.column < size && next.row < size)
                visit(next);
        }
    }

    // Labels the connected areas of points that `inside` accepts; -1 elsewhere.
    int label_areas(const GoBoard& board, const std::function<bool(BoardPoint)>& inside,
        std::vector<int>& labels)
    {
        int size = board.size();
        labels.assign(static_cast<size_t>(size * size), -1);
        int count = 0;
        for (int at = 0; at < size * size; ++at) {
            BoardPoint start { at % size, at / size };
            if (labels[static_cast<size_t>(at)] >= 0 || !inside(start))
                continue;
            std::vector<BoardPoint> todo { start };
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

    // A bounded game search: can `side` reach its goal, whatever the other side plays?
    class Search {
    public:
        // +1: `side` has reached its goal, -1: it has lost, 0: play on.
        using Outcome = std::function<int(const GoBoard&)>;
        using Moves = std::function<std::vector<BoardPoint>(const GoBoard&, Stone to_move)>;

        Search(Stone side, Outcome outcome, Moves moves)
            : m_side(side)
            , m_outcome(std::move(outcome))
            , m_moves(std::move(moves))
        {
        }

        Judgement run(const GoBoard& board, Stone first, int depth)
        {
            bool won = wins(board, first, 0, depth);
            if (m_exhausted)
                return { Verdict::Unknown, "the position is too complex for the engine to read" };
            return { won ? Verdict::Yes : Verdict::No, {} };
        }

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
        std::unordered_map<std::string, Known> m_known;
        long m_nodes { 0 };
        bool m_exhausted { false };
    };

    bool Search::wins(const GoBoard& board, Stone to_move, int passes, int depth)
    {
        if (int outcome = m_outcome(board); outcome != 0)
            return outcome > 0;
        if (passes >= 2 || depth <= 0 || m_exhausted)
            return false;
        std::string key = board.position_key();
        key += static_cast<char>('0' + static_cast<int>(to_move));
        key += static_cast<char>('0' + passes);
        if (auto found = m_known.find(key); found != m_known.end()) {
            if (found->second.win_from <= depth)
                return true;
            if (found->second.loss_up_to >= depth)
                return false;
        }
        if (++m_nodes > node_budget) {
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
            if (wins(next, opponent(to_move), 0, depth - 1) == searching) {
                result = searching;
                break;
            }
        }
        if (result != searching) {
            GoBoard next = board;
            next.pass();
            if (wins(next, opponent(to_move), passes + 1, depth - 1) == searching)
                result = searching;
        }
        if (m_exhausted)
            return false;
        auto& known = m_known[key];
        if (result)
            known.win_from = std::min(known.win_from, depth);
        else
            known.loss_up_to = std::max(known.loss_up_to, depth);
        return result;
    }

    // The group's eye space: the empty regions it touches, and the opponent's stones inside them.
    std::vector<BoardPoint> eye_space(const GoBoard& board, BoardPoint group)
    {
        std::vector<int> empty_areas;
        label_areas(
            board, [&](BoardPoint p) { return board.at(p) == Stone::Empty; }, empty_areas);
        int size = board.size();
        std::set<int> touched;
        for (auto stone : board.group(group)) {
            for_each_neighbour(size, stone, [&](BoardPoint next) {
                if (int area = empty_areas[static_cast<size_t>(next.row * size + next.column)];
                    area >= 0)
                    touched.insert(area);
            });
        }
        std::set<BoardPoint> space;
        for (int at = 0; at < size * size; ++at) {
            if (touched.contains(empty_areas[static_cast<size_t>(at)]))
                space.insert({ at % size, at / size });
        }
        // Stones of the opponent whose liberties all lie in the eye space are inside it.
        Stone enemy = opponent(board.at(group));
        std::set<BoardPoint> inner;
        for (auto point : space) {
            for_each_neighbour(size, point, [&](BoardPoint next) {
                if (board.at(next) != enemy || inner.contains(next))
                    return;
                auto liberties = board.liberties(next);
                if (std::all_of(liberties.begin(), liberties.end(),
                        [&](BoardPoint l) { return space.contains(l); })) {
                    for (auto stone : board.group(next))
                        inner.insert(stone);
                }
            });
        }
        space.insert(inner.begin(), inner.end());
        return { space.begin(), space.end() };
    }

    // The empty points of `points`, those next to the group at `first_near` first.
    std::vector<BoardPoint> empty_points_near(
        const GoBoard& board, const std::vector<BoardPoint>& points, BoardPoint first_near)
    {
        std::vector<BoardPoint> result;
        auto near = board.liberties(first_near);
        for (int pass = 0; pass < 2; ++pass) {
            for (auto point : points) {
                bool is_near = std::binary_search(near.begin(), near.end(), point);
                if (board.at(point) == Stone::Empty && is_near == (pass == 0))
                    result.push_back(point);
            }
        }
        return result;
    }

} // namespace

bool unconditionally_alive(const GoBoard& board, BoardPoint stone)
{
    Stone color = board.at(stone);
    if (color == Stone::Empty)
        return false;
    int size = board.size();
    std::vector<int> chain_of;
    std::vector<int> region_of;
    int chains = label_areas(
        board, [&](BoardPoint p) { return board.at(p) == color; }, chain_of);
    int regions = label_areas(
        board, [&](BoardPoint p) { return board.at(p) != color; }, region_of);
    // A region is vital to a chain that borders it when all its empty points are that chain's
    // liberties.
    std::vector<std::set<int>> borders(static_cast<size_t>(regions));
    std::vector<std::set<int>> vital(static_cast<size_t>(regions));
    std::vector<bool> vital_known(static_cast<size_t>(regions), false);
    for (int at = 0; at < size * size; ++at) {
        int region = region_of[static_cast<size_t>(at)];
        if (region < 0)
            continue;
        BoardPoint point { at % size, at / size };
        std::set<int> next_to;
        for_each_neighbour(size, point, [&](BoardPoint next) {
            if (int chain = chain_of[static_cast<size_t>(next.row * size + next.column)];
                chain >= 0)
                next_to.insert(chain);
        });
        auto r = static_cast<size_t>(region);
        borders[r].insert(next_to.begin(), next_to.end());
        if (board.at(point) != Stone::Empty)
            continue;
        if (!vital_known[r]) {
            vital[r] = next_to;
            vital_known[r] = true;
        }
        std::erase_if(vital[r], [&](int chain) { return !next_to.contains(chain); });
    }
    std::vector<bool> chain_alive(static_cast<size_t>(chains), true);
    std::vector<bool> region_kept(static_cast<size_t>(regions), true);
    for (bool changed = true; changed;) {
        changed = false;
        for (int chain = 0; chain < chains; ++chain) {
            int eyes = 0;
            for (int region = 0; region < regions; ++region)
                eyes += region_kept[static_cast<size_t>(region)]
                    && vital[static_cast<size_t>(region)].contains(chain);
            if (eyes < 2 && chain_alive[static_cast<size_t>(chain)]) {
                chain_alive[static_cast<size_t>(chain)] = false;
                changed = true;
            }
        }
        for (int region = 0; region < regions; ++region) {
            auto r = static_cast<size_t>(region);
            bool bordered_by_dead = std::any_of(borders[r].begin(), borders[r].end(),
                [&](int chain) { return !chain_alive[static_cast<size_t>(chain)]; });
            if (region_kept[r] && bordered_by_dead) {
                region_kept[r] = false;
                changed = true;
            }
        }
    }
    return chain_alive[static_cast<size_t>(
        chain_of[static_cast<size_t>(stone.row * size + stone.column)])];
}

Judgement can_capture(const GoBoard& board, BoardPoint group, Stone first)
{
    Stone owner = board.at(group);
    if (owner == Stone::Empty)
        return { Verdict::Unknown, "there is no stone" };
    if (unconditionally_alive(board, group))
        return { Verdict::No, {} };
    auto space = eye_space(board, group);
    int empty = static_cast<int>(std::count_if(
        space.begin(), space.end(), [&](BoardPoint p) { return board.at(p) == Stone::Empty; }));
    if (empty > largest_eye_space)
        return { Verdict::Unknown,
            "the group reaches an open area of " + std::to_string(empty)
                + " points; only enclosed groups are judged" };
    Search search(
        opponent(owner),
        [&](const GoBoard& now) {
            if (now.at(group) != owner)
                return 1;
            return unconditionally_alive(now, group) ? -1 : 0;
        },
        [&](const GoBoard& now, Stone) { return empty_points_near(now, space, group); });
    return search.run(board, first, std::min(2 * static_cast<int>(space.size()) + 6, 30));
}

Judgement wins_race(
    const GoBoard& board, Stone winner, Stone first, BoardPoint black, BoardPoint white)
{
    if (board.at(black) != Stone::Black || board.at(white) != Stone::White)
        return { Verdict::Unknown, "the race needs a black and a white group" };
    BoardPoint loser_group = winner == Stone::Black ? white : black;
    BoardPoint winner_group = winner == Stone::Black ? black : white;
    Stone loser = opponent(winner);
    Search search(
        winner,
        [&](const GoBoard& now) {
            if (now.at(loser_group) != loser)
                return 1;
            return now.at(winner_group) != winner ? -1 : 0;
        },
        [&](const GoBoard& now, Stone to_move) {
            // Each side shortens the other's liberties first, or lengthens its own.
            auto both = now.liberties(black);
            for (auto point : now.liberties(white)) {
                if (!std::binary_search(both.begin(), both.end(), point))
                    both.push_back(point);
            }
            return empty_points_near(now, both, to_move == winner ? loser_group : winner_group);
        });
    int liberties = static_cast<int>(board.liberties(black).size() + board.liberties(white).size());
    return search.run(board, first, std::min(2 * liberties + 8, 36));
}

} // namespace lessongen
