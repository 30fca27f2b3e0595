// Composes one lesson cartoon from its script and its catalogue entry.
#pragma once

#include "BitWriter.h"
#include "Catalogue.h"
#include "Script.h"
#include "SwfShape.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace lessongen {

// How one scene's beats fill the frames the catalogue gives it.
struct SceneFit {
    std::string title;
    int line { 0 }; // the scene's line in its script
    bool point { true }; // a knowledge point's scene, not a gap's
    int scripted { 0 }; // frames of its beats as written
    int range { 0 }; // frames it owns, its final-picture hold and title included
    int room { 0 }; // frames its beats fill
    double stretch { 0 }; // room / scripted (the other beats' factor when the last one is capped)
};

// The longest run of frames that show the same picture (frame 0 waits for the click).
struct StillRun {
    int frames { 0 };
    int first_frame { 0 };
    int first_line { 0 }; // the script lines of the first and the last beat that show it (0: none)
    int last_line { 0 };
};

struct LessonMovie {
    Bytes file;
    int total_frames { 0 };
    std::vector<SceneFit> scenes;
    StillRun longest_still;
    // Presentation problems, in script order: a move shown before its caption, a caption too
    // short to read, a bad line break, a gap in the move numbers.
    std::vector<Finding> findings;
};

// Outro card length; the movie has (highest end frame + this) frames.
constexpr int outro_frames = 36;
// The title card with the start button is frame 0 only: a click plays on at once.
constexpr int title_card_frames = 1;
// Every scene opens with its title, briefly: the heading beside the board names it afterwards.
constexpr int scene_title_frames = 15;
// A point's (or a gap's) final picture stays from its end frame for this many frames, so that a
// player that stops a little late still shows it.
constexpr int final_picture_frames = 13;
// Gaps between knowledge points shorter than this keep the last picture and need no scene.
constexpr int shortest_gap_scene = 48;
// The most a scene's beats may be stretched to fill its room (the report flags more), and the
// longest a picture may stay unchanged (8 s).
constexpr double longest_stretch = 1.3;
constexpr int longest_picture_frames = 96;

// A mark as drawn on a point of a board of `board_size` (for a move number: the disc that keeps
// the grid lines out of it on an empty point), centred on (0, 0), in twips; and the distance
// between the board's lines.
SwfShape board_mark_shape(MarkKind kind, int board_size, bool on_empty_point);
int32_t board_spacing(int board_size);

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

    // When set, every scene's scripted length and fitted length are written here (for authors),
    // and every presentation finding.
    void set_report(std::FILE* report) { m_report = report; }
    // Strict: a presentation finding fails the lesson like a wrong claim.
    void set_strict(bool strict) { m_strict = strict; }

private:
    std::FILE* m_report { nullptr };
    bool m_strict { false };
    std::string m_font_path;
    std::string m_scripts_folder;
};

} // namespace lessongen
