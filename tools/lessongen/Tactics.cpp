// Tactical reading of one group: ladders, captures, and whether a problem's answer is the only one.
#include "Tactics.h"

#include "LifeAndDeath.h"

#include <algorithm>
#include <cstdlib>

namespace lessongen {

namespace {

    // A chased group is out once it has three liberties.
    constexpr size_t escape_liberties = 3;
    // Moves a chase is followed for (a ladder across a 19 x 19 board takes about 70), and
    // positions one reading may visit.
    constexpr int longest_chase = 120;
    constexpr long reading_budget = 100'000;
    // Positions all the readings of one `only` question may visit together.
    constexpr long question_budget = 1'000'000;
    // The other moves tried for an open group: empty points this many steps from its stones.
    constexpr int region_steps = 2;

    void add_new(std::vector<BoardPoint>& list, const std::vector<BoardPoint>& more)
    {
        for (auto point : more) {
            if (std::find(list.begin(), list.end(), point) == list.end())
                list.push_back(point);
        }
    }

    // The liberties of the chains of `color` that have at most `most` of them and touch the group
    // (or, when `wide`, one of its liberties: a net's stones).
    std::vector<BoardPoint> short_chain_liberties(
        const GoBoard& board, BoardPoint group, Stone color, size_t most, bool wide)
    {
        auto chains = neighbour_chains(board, group, color);
        for (auto liberty : wide ? board.liberties(group) : std::vector<BoardPoint> {}) {
            for_each_neighbour(board.size(), liberty, [&](BoardPoint next) {
                if (board.at(next) != color)
                    return;
                auto chain = board.group(next);
                auto first = *std::min_element(chain.begin(), chain.end());
                if (std::find(chains.begin(), chains.end(), first) == chains.end())
                    chains.push_back(first);
            });
        }
        std::vector<BoardPoint> result;
        for (auto chain : chains) {
            auto liberties = board.liberties(chain);
            if (liberties.size() <= most)
                add_new(result, liberties);
        }
        return result;
    }

    // The chase of the group at `group`: the attacker wins when it leaves the board, the
    // defender when it has three liberties. The attacker plays on the group's liberties; the
    // defender extends and captures a chasing chain in atari. In a `fight` the chasing chains
    // include those next to the group's liberties (a net), the attacker may also save one in
    // atari and the defender may atari one.
    Judgement read_chase(
        const GoBoard& board, BoardPoint group, Stone first, bool fight, long* shared_budget)
    {
        Stone owner = board.at(group);
        Stone attacker = opponent(owner);
        GameSearch search(
            attacker,
            [group, owner](const GoBoard& now) {
                if (now.at(group) != owner)
                    return 1;
                return now.liberties(group).size() >= escape_liberties ? -1 : 0;
            },
            [group, attacker, fight](const GoBoard& now, Stone to_move) {
                auto moves = now.liberties(group);
                if (to_move != attacker)
                    add_new(
                        moves, short_chain_liberties(now, group, attacker, fight ? 2 : 1, fight));
                else if (fight)
                    add_new(moves, short_chain_liberties(now, group, attacker, 1, true));
                return moves;
            },
            false, reading_budget, shared_budget);
        return search.run(board, first, longest_chase);
    }

    // The empty points at most `steps` steps (along the lines) from a stone of the group.
    std::vector<BoardPoint> points_near(const GoBoard& board, BoardPoint group, int steps)
    {
        auto stones = board.group(group);
        std::vector<BoardPoint> result;
        for (int row = 0; row < board.size(); ++row) {
            for (int column = 0; column < board.size(); ++column) {
                BoardPoint point { column, row };
                bool near = std::any_of(stones.begin(), stones.end(), [&](BoardPoint stone) {
                    return std::abs(stone.column - column) + std::abs(stone.row - row) <= steps;
                });
                if (near && board.at(point) == Stone::Empty)
                    result.push_back(point);
            }
        }
        return result;
    }

} // namespace

Judgement ladder_captures(const GoBoard& board, BoardPoint group)
{
    Stone owner = board.at(group);
    if (owner == Stone::Empty)
        return { Verdict::Unknown, "there is no stone" };
    auto liberties = board.liberties(group).size();
    if (liberties > 2)
        return { Verdict::Unknown,
            "the group has " + std::to_string(liberties)
                + " liberties; a ladder starts from one or two" };
    auto judged
        = read_chase(board, group, liberties == 1 ? owner : opponent(owner), false, nullptr);
    if (judged.verdict == Verdict::Unknown)
        judged.why = "the ladder is too long or too branched for the engine to read";
    return judged;
}

Judgement captures_in_play(const GoBoard& board, BoardPoint group, Stone first, long* shared_budget)
{
    Stone owner = board.at(group);
    if (owner == Stone::Empty)
        return { Verdict::Unknown, "there is no stone" };
    return read_chase(board, group, first, true, shared_budget);
}

OnlyAnswer only_answer(
    const GoBoard& board, Stone color, BoardPoint answer, Goal goal, BoardPoint group)
{
    Stone owner = board.at(group);
    if (owner == Stone::Empty)
        return { Verdict::Unknown, "there is no stone at the group's point" };
    if ((goal == Goal::Kill) != (color != owner))
        return { Verdict::Unknown,
            goal == Goal::Kill ? "a group is killed by the opponent's move"
                               : "a group is saved by its owner's move" };
    auto space = small_eye_space(board, group);
    bool enclosed = !space.empty();
    long budget = question_budget;
    // Does `move` reach the goal? Unknown when the reader cannot tell.
    auto reaches = [&](BoardPoint move) -> Judgement {
        GoBoard next = board;
        if (!next.play(color, move).legal())
            return { Verdict::No, {} };
        if (next.at(group) != owner)
            return { goal == Goal::Kill ? Verdict::Yes : Verdict::No, {} };
        Stone reply = opponent(color);
        auto captured = enclosed ? can_capture(next, group, reply, &budget)
                                 : captures_in_play(next, group, reply, &budget);
        if (captured.verdict == Verdict::Unknown)
            return captured;
        bool killed = captured.verdict == Verdict::Yes;
        return { killed == (goal == Goal::Kill) ? Verdict::Yes : Verdict::No, {} };
    };
    int size = board.size();
    const char* verb = goal == Goal::Kill ? "kill" : "save";
    auto judged = reaches(answer);
    if (judged.verdict == Verdict::Unknown)
        return { Verdict::Unknown, point_name(answer, size) + ": " + judged.why };
    if (judged.verdict == Verdict::No)
        return { Verdict::No,
            point_name(answer, size) + " does not " + verb + " the group"
                + (board.judge(color, answer).legal() ? "" : " (the move is illegal)") };
    std::vector<BoardPoint> others;
    for (auto move : enclosed ? space : points_near(board, group, region_steps)) {
        if (move == answer)
            continue;
        auto other = reaches(move);
        if (other.verdict == Verdict::Unknown)
            return { Verdict::Unknown, point_name(move, size) + ": " + other.why };
        if (other.verdict == Verdict::Yes)
            others.push_back(move);
    }
    if (others.empty())
        return { Verdict::Yes, {} };
    return { Verdict::No,
        point_names(others, size) + (others.size() > 1 ? " " : " also ") + verb
            + (others.size() > 1 ? " it too" : "s it") };
}

} // namespace lessongen
