// Life, death and capturing races of one group, judged by small bounded searches on the board.
#pragma once

#include "GoBoard.h"

#include <string>

namespace lessongen {

// Benson's test: the group holding `stone` lives even if its owner never plays again.
bool unconditionally_alive(const GoBoard& board, BoardPoint stone);

enum class Verdict { Yes, No, Unknown };

struct Judgement {
    Verdict verdict { Verdict::Unknown };
    std::string why; // for Unknown: what kept the search from deciding
};

// Can the group at `group` be captured when `first` moves first? The search plays only in the
// group's own eye space (the empty regions it touches, which must be small) and treats the
// surrounding stones as safe; a group that lives by Benson's test is never captured.
Judgement can_capture(const GoBoard& board, BoardPoint group, Stone first);

// Does `winner` capture the other group of the race between the black group at `black` and the
// white group at `white` when `first` moves first? Both sides play only on the two groups'
// liberties; a race that neither side wins (seki) has no winner.
Judgement wins_race(
    const GoBoard& board, Stone winner, Stone first, BoardPoint black, BoardPoint white);

} // namespace lessongen
