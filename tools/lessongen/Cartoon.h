// Composes one lesson cartoon from its script and its catalogue entry.
#pragma once

#include "BitWriter.h"
#include "Catalogue.h"
#include "Script.h"

#include <cstdio>
#include <optional>
#include <string>

namespace lessongen {

struct LessonMovie {
    Bytes file;
    int total_frames { 0 };
};

// Outro card length; the movie has (highest end frame + this) frames.
constexpr int outro_frames = 36;
// Title card at the start of every lesson, with the start button.
constexpr int title_card_frames = 36;
// Every scene opens with a still stage, then its title, before the first beat.
constexpr int scene_still_frames = 12;
constexpr int scene_title_frames = 48;
// Gaps between knowledge points shorter than this stay a still stage and need no scene.
constexpr int shortest_gap_scene = 48;
// A scene whose room exceeds this many times its scripted length plays its beats twice.
constexpr int replay_threshold = 3;
// The most a scene's beats may be stretched to fill its room (the report flags more).
constexpr double longest_stretch = 1.3;

// The script file of a lesson: lessons/lesson01.txt for index 0.
std::string script_file_name(int lesson_index);

class CartoonMaker {
public:
    CartoonMaker(std::string font_path, std::string scripts_folder);

    // Reads the lesson's script and builds the movie; on failure returns nothing and sets `error`.
    [[nodiscard]] std::optional<LessonMovie> make(
        const CatalogueLesson& lesson, std::string& error);
    // Builds the movie from a parsed script.
    [[nodiscard]] std::optional<LessonMovie> make(
        const CatalogueLesson& lesson, const LessonScript& script, std::string& error);

    // When set, every scene's scripted length and fitted length are written here (for authors).
    void set_report(std::FILE* report) { m_report = report; }

private:
    std::FILE* m_report { nullptr };
    std::string m_font_path;
    std::string m_scripts_folder;
};

} // namespace lessongen
