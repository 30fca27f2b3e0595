// Life, death and capturing races of one group, judged by small bounded searches on the board.
#pragma once

#include "GoBoard.h"
#include "Reading.h"

#include <string>

namespace lessongen {

// Benson's test: the group holding `stone` lives even if its owner never plays again.
bool unconditionally_alive(const GoBoard& board, BoardPoint stone);

// Can the group at `group` be captured when `first` moves first? The search plays only in the
// group's own eye space (the empty regions it touches, which must be small) and treats the
// surrounding stones as safe; a group that lives by Benson's test is never captured.
Judgement can_capture(
    const GoBoard& board, BoardPoint group, Stone first, long* shared_budget = nullptr);

// The empty points of the group's eye space when it holds at most 12 (the space the reader of
// life and death plays in); empty when the group reaches open board.
std::vector<BoardPoint> small_eye_space(const GoBoard& board, BoardPoint group);

// Does the group live even if the opponent moves first? Judged only when it lives by Benson's
// test or when its eye space is enclosed by its own colour (Unknown otherwise, with the reason).
Judgement lives(const GoBoard& board, BoardPoint group);

// Does `winner` capture the other group of the race between the black group at `black` and the
// white group at `white` when `first` moves first? Both sides play only on the two groups'
// liberties; a race that neither side wins (seki) has no winner.
Judgement wins_race(
    const GoBoard& board, Stone winner, Stone first, BoardPoint black, BoardPoint white);

} // namespace lessongen
