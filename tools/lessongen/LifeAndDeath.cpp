// Life, death and capturing races of one group, judged by small bounded searches on the board.
#include "LifeAndDeath.h"

#include <algorithm>
#include <set>

namespace lessongen {

namespace {

    // Eye spaces larger than this are open board, not the local fight the search can judge.
    constexpr int largest_eye_space = 12;

    // The group's eye space: the empty regions it touches, and the opponent's stones inside them.
    std::vector<BoardPoint> eye_space(const GoBoard& board, BoardPoint group)
    {
        // Labels the connected empty areas; only non-negative labels are treated as areas below.
        std::vector<int> empty_areas;
        label_areas(
            board, [&](BoardPoint p) { return board.at(p) == Stone::Empty; }, empty_areas);
        int size = board.size();
        // Areas reached from any stone of the group; the set counts an area touched by many stones
        // only once.
        std::set<int> touched;
        for (auto stone : board.group(group)) {
            for_each_neighbour(size, stone, [&](BoardPoint next) {
                if (int area = empty_areas[static_cast<size_t>(next.row * size + next.column)];
                    area >= 0)
                    touched.insert(area);
            });
        }
        // Held in a set of BoardPoint, so the returned points come out sorted, which lives()
        // depends on when it binary-searches the space.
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
                // An enemy group whose liberties all lie in the space is inside it, and its whole
                // group is added. `inner` stops the same group from being collected again through
                // another neighbour.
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
        // Makes two passes over `points` and keeps their order within each: first the empty points
        // that are liberties of the group at `first_near`, then the other empty points. If
        // `first_near` is empty, nothing counts as near and every point falls into the second
        // pass.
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
    // Chains are the connected stones of the colour. Regions are the connected areas of everything
    // else, empty points and enemy stones together.
    int chains = label_areas(
        board, [&](BoardPoint p) { return board.at(p) == color; }, chain_of);
    int regions = label_areas(
        board, [&](BoardPoint p) { return board.at(p) != color; }, region_of);
    // A region is vital to a chain that borders it when all its empty points are that chain's
    // liberties.
    std::vector<std::set<int>> borders(static_cast<size_t>(regions));
    std::vector<std::set<int>> vital(static_cast<size_t>(regions));
    std::vector<bool> vital_known(static_cast<size_t>(regions), false);
    // For each region, `borders` gathers every chain next to any of its points. `vital` is the
    // intersection, over the region's empty points only, of the chains next to each point, so a
    // chain stays vital only if every empty point of the region is its liberty. A region with no
    // empty point is vital to no chain.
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
    // Repeats until nothing changes. A chain with fewer than two kept vital regions dies, and a
    // region bordered by a dead chain is dropped, which can cost other chains an eye in the next
    // round. Chains only go from alive to dead and regions only from kept to dropped, so the loop
    // ends.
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
    // The answer for the chain holding `stone`, which has `color` and so has a chain label.
    return chain_alive[static_cast<size_t>(
        chain_of[static_cast<size_t>(stone.row * size + stone.column)])];
}

Judgement can_capture(const GoBoard& board, BoardPoint group, Stone first, long* shared_budget)
{
    Stone owner = board.at(group);
    if (owner == Stone::Empty)
        return { Verdict::Unknown, "there is no stone" };
    // A group that lives without any further move from its owner can never be captured, so no
    // search is needed.
    if (unconditionally_alive(board, group))
        return { Verdict::No, {} };
    auto space = eye_space(board, group);
    // Only empty points count towards the size limit; enemy stones inside the space do not. Above
    // 12, the group is treated as open and is not judged.
    int empty = static_cast<int>(std::count_if(
        space.begin(), space.end(), [&](BoardPoint p) { return board.at(p) == Stone::Empty; }));
    if (empty > largest_eye_space)
        return { Verdict::Unknown,
            "the group reaches an open area of " + std::to_string(empty)
                + " points; only enclosed groups are judged" };
    // The search plays for the owner's opponent. Its score is 1 once the point `group` no longer
    // holds the owner's colour, -1 once the group passes the unconditional-life test, and 0
    // otherwise. Moves are the empty points of the eye space fixed on the starting board, with the
    // group's liberties first, so captured stones inside the space become playable points.
    GameSearch search(
        opponent(owner),
        [&](const GoBoard& now) {
            if (now.at(group) != owner)
                return 1;
            return unconditionally_alive(now, group) ? -1 : 0;
        },
        [&](const GoBoard& now, Stone) { return empty_points_near(now, space, group); }, true,
        200'000, shared_budget);
    // The limit passed to run grows by 4 per eye-space point from 12 and is capped at 48: a
    // 6-point space gives 36, and 9 points or more give 48.
    return search.run(board, first, std::min(4 * static_cast<int>(space.size()) + 12, 48));
}

std::vector<BoardPoint> small_eye_space(const GoBoard& board, BoardPoint group)
{
    std::vector<BoardPoint> empty;
    for (auto point : eye_space(board, group)) {
        if (board.at(point) == Stone::Empty)
            empty.push_back(point);
    }
    // Same size rule as can_capture: more than 12 empty points returns nothing.
    if (static_cast<int>(empty.size()) > largest_eye_space)
        empty.clear();
    return empty;
}

Judgement lives(const GoBoard& board, BoardPoint group)
{
    Stone owner = board.at(group);
    if (owner == Stone::Empty)
        return { Verdict::Unknown, "there is no stone" };
    if (unconditionally_alive(board, group))
        return { Verdict::Yes, {} };
    // The search plays only inside the eye space and takes whatever walls it in for safe. That
    // is a proof only when the wall is the group itself, the board's edge and the opponent's
    // stones: a chain of the group's colour that shares the wall but has liberties outside could
    // be captured from outside, and the eye with it.
    auto space = eye_space(board, group);
    auto own = board.group(group);
    // Sorted for binary search; `space` is already sorted by eye_space.
    std::sort(own.begin(), own.end());
    std::set<BoardPoint> open_walls;
    // A stone of the owner's colour that is outside the group, borders the space and has any
    // liberty outside it makes the wall open.
    for (auto point : space) {
        for_each_neighbour(board.size(), point, [&](BoardPoint next) {
            if (board.at(next) != owner || std::binary_search(own.begin(), own.end(), next))
                return;
            auto liberties = board.liberties(next);
            if (!std::all_of(liberties.begin(), liberties.end(), [&](BoardPoint l) {
                    return std::binary_search(space.begin(), space.end(), l);
                }))
                open_walls.insert(next);
        });
    }
    if (!open_walls.empty()) {
        return { Verdict::Unknown,
            "its eye space is not enclosed: the stones at "
                + point_names({ open_walls.begin(), open_walls.end() }, board.size())
                + " wall it in but are not part of the group and have liberties outside it" };
    }
    // The opponent moves first. A group that can be captured does not live, and one that cannot be
    // captured lives; an Unknown verdict passes through with its reason.
    auto judged = can_capture(board, group, opponent(owner));
    if (judged.verdict != Verdict::Unknown)
        judged.verdict = judged.verdict == Verdict::Yes ? Verdict::No : Verdict::Yes;
    return judged;
}

Judgement wins_race(
    const GoBoard& board, Stone winner, Stone first, BoardPoint black, BoardPoint white)
{
    if (board.at(black) != Stone::Black || board.at(white) != Stone::White)
        return { Verdict::Unknown, "the race needs a black and a white group" };
    BoardPoint loser_group = winner == Stone::Black ? white : black;
    BoardPoint winner_group = winner == Stone::Black ? black : white;
    Stone loser = opponent(winner);
    // The winner is the search's side. The score is 1 when the point `loser_group` no longer holds
    // the loser's colour, -1 when the winner's own group is gone, and 0 while both stand.
    GameSearch search(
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
            // Candidate moves are the empty liberties of either group. The side to move tries
            // first the liberties of the group it attacks: the loser's when the winner moves, the
            // winner's otherwise.
            return empty_points_near(now, both, to_move == winner ? loser_group : winner_group);
        });
    int liberties = static_cast<int>(board.liberties(black).size() + board.liberties(white).size());
    // The limit grows with the liberties counted on the starting board, 2 per liberty plus 8,
    // capped at 36: 3 and 4 liberties give 22, and 14 or more give 36.
    return search.run(board, first, std::min(2 * liberties + 8, 36));
}

} // namespace lessongen
