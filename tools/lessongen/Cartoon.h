// Composes one lesson cartoon from its script and its catalogue entry.
#pragma once

#include "BitWriter.h"
#include "Catalogue.h"

#include <optional>
#include <string>

namespace lessongen {

struct LessonMovie {
    Bytes file;
    int total_frames { 0 };
};

class CartoonMaker {
public:
    CartoonMaker(std::string font_path, std::string scripts_folder);

    // Builds the movie; on failure returns nothing and sets `error` (file, line, what is wrong).
    [[nodiscard]] std::optional<LessonMovie> make(
        const CatalogueLesson& lesson, std::string& error);

private:
    std::string m_font_path;
    std::string m_scripts_folder;
};

// Outro card length; the movie has (highest end frame + this) frames.
constexpr int outro_frames = 36;

} // namespace lessongen
