// What each lesson thumbnail shows: the lesson's heading and subject from the catalogue, and a
// board diagram of the lesson's key shape.
#pragma once

#include "Board.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace picgen {

constexpr int s_lesson_count = 16;

struct LessonTitle {
    std::string heading; // "第一课"
    std::string subject; // "什么是围棋"
};

// Splits a catalogue title at its full-width colon; without one the heading is made from the index.
LessonTitle split_lesson_title(int index, std::string_view title);

// Lesson titles from catalogue text, indexed by the Lesson elements' index attribute. Every index
// 0-15 must be present; a later duplicate replaces an earlier one. Nothing when the text lacks one.
[[nodiscard]] std::optional<std::vector<LessonTitle>> parse_lesson_titles(
    std::string_view xml, std::string* error);
[[nodiscard]] std::optional<std::vector<LessonTitle>> read_lesson_titles(
    std::filesystem::path const& catalogue, std::string* error);

// The board diagram for lesson 0-15; an empty board for any other index.
Diagram lesson_diagram(int index);

} // namespace picgen
