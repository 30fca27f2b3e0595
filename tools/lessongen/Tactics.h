// Tactical reading of one group: ladders, captures, and whether a problem's answer is the only one.
#pragma once

#include "GoBoard.h"
#include "Reading.h"

#include <string>

namespace lessongen {

// Does the ladder on the group at `group` capture it? With one liberty its owner moves first
// (extends, or captures a chasing stone that is in atari); with two the attacker starts with an
// atari on either liberty. The group escapes on reaching three liberties. Unknown for a group
// with more than two liberties, or a chase longer than the reader follows.
Judgement ladder_captures(const GoBoard& board, BoardPoint group);

// Can the group at `group` be captured when `first` moves first? Read as a chase: the attacker
// plays on the group's liberties or saves a chasing chain in atari; the defender extends,
// captures a chasing chain in atari or ataris one with two liberties (a chasing chain touches
// the group or one of its liberties); the group escapes on reaching three liberties. (A net is
// judged by playing its first move and reading the chase.)
Judgement captures_in_play(
    const GoBoard& board, BoardPoint group, Stone first, long* shared_budget = nullptr);

enum class Goal { Kill, Save };

struct OnlyAnswer {
    Verdict verdict { Verdict::Unknown }; // Yes: the answer reaches the goal and no other move does
    std::string why; // for No and Unknown
};

// Is `answer`, played by `color`, the one move near the group at `group` that kills it (or
// saves it)? Groups with a small eye space are read by the reader of life and death, which plays
// inside the eye space, and the other moves tried are its empty points; other groups are read by
// `captures_in_play`, and the other moves tried are the empty points at most two steps from the
// group's stones. All the readings of one question share a bound on the positions they visit.
OnlyAnswer only_answer(
    const GoBoard& board, Stone color, BoardPoint answer, Goal goal, BoardPoint group);

} // namespace lessongen
