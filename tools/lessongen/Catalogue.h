// Reads the lesson catalogue (lessons and knowledge-point frame ranges) with TinyXML.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lessongen {

struct KnowledgePoint {
    std::string title;
    int start_frame { 0 };
    int end_frame { 0 };
};

struct CatalogueLesson {
    int index { 0 };
    std::string title;
    std::vector<KnowledgePoint> points;

    int highest_end_frame() const;
};

struct Catalogue {
    std::vector<CatalogueLesson> lessons;

    const CatalogueLesson* lesson(int index) const;
};

// Parses the file; on failure returns nothing and sets `error` to a readable message.
[[nodiscard]] std::optional<Catalogue> read_catalogue(const std::string& path, std::string& error);

// "LessonOne" ... "LessonSixteen" for 0 ... 15, empty otherwise.
std::string lesson_file_stem(int index);

} // namespace lessongen
