// Lesson scripts: parsing the scene language and checking every move with the Go rules engine.
#pragma once

#include "GoBoard.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lessongen {

enum class MarkKind { Triangle, Cross, Circle, BlackArea, WhiteArea, Number };

struct Mark {
    MarkKind kind { MarkKind::Triangle };
    int number { 0 };
    bool operator==(const Mark&) const = default;
};

struct Arrow {
    BoardPoint from;
    BoardPoint to;
    bool operator==(const Arrow&) const = default;
};

// Everything one beat of a scene shows.
struct SceneState {
    int board_size { 0 }; // 0: no board on stage
    std::vector<Stone> stones; // board_size * board_size, row by row from the top
    std::map<BoardPoint, Mark> marks;
    std::vector<Arrow> arrows;
    std::string caption; // '|' starts a new line
    std::string banner; // big text in the middle of the stage, for scenes without a board
    std::vector<std::string> verse;
    int caption_line { 0 }; // the script line of the `say` that wrote the caption
    // The stone just played, ringed while its move holds (not when the point carries a mark).
    std::optional<BoardPoint> new_stone;
};

struct Beat {
    SceneState state;
    int hold_frames { 0 };
    int line { 0 };
    // The line of a move this beat shows under an older caption while the move's own caption
    // comes only after a `wait` (0: none).
    int move_before_its_caption { 0 };
};

// What the maker reports about a lesson's presentation (`--report`) and refuses under `--strict`.
enum class FindingKind { LateCaption, ReadingTime, LineBreak, MoveNumbers, AnswerShown };

struct Finding {
    FindingKind kind { FindingKind::LateCaption };
    int line { 0 };
    std::string what;
    bool operator==(const Finding&) const = default;
};

enum class SceneKind { Point, Gap };

struct Scene {
    SceneKind kind { SceneKind::Point };
    std::string title;
    int line { 0 };
    std::vector<Beat> beats;

    int scripted_frames() const;
};

struct LessonScript {
    std::string file;
    int lesson_number { 0 }; // as written after `lesson`: index + 1
    std::vector<Scene> scenes;
    std::vector<Finding> findings; // presentation problems found while reading the script

    const Scene* point_scene(const std::string& title) const;
    std::vector<const Scene*> gap_scenes() const;
};

constexpr int frames_per_second = 12;

// Parses and checks a script. `name` is used in messages ("lesson02.txt:17: ...").
[[nodiscard]] std::optional<LessonScript> parse_script(
    const std::string& text, const std::string& name, std::string& error);
[[nodiscard]] std::optional<LessonScript> load_script(const std::string& path, std::string& error);

} // namespace lessongen
