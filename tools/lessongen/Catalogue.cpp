// Reads the lesson catalogue (lessons and knowledge-point frame ranges) with TinyXML.
#include "Catalogue.h"

#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace lessongen {

namespace {

    // Yields the attribute as an int only when the whole text parses: "12" gives 12, while "12a"
    // fails because the parse stops before the end, and a missing or empty attribute also fails.
    std::optional<int> read_int(const TiXmlElement& element, const char* name)
    {
        const char* text = element.Attribute(name);
        if (!text)
            return std::nullopt;
        int value = 0;
        const char* end = text + std::strlen(text);
        auto [rest, code] = std::from_chars(text, end, value);
        // The empty-text check makes an attribute written as "" count as missing rather than as
        // zero.
        if (code != std::errc {} || rest != end || text == end)
            return std::nullopt;
        return value;
    }

    // Builds messages such as "path:17: what", where the number is the row TinyXML recorded for
    // the element.
    std::string describe(
        const std::string& path, const TiXmlElement& element, const std::string& what)
    {
        return path + ":" + std::to_string(element.Row()) + ": " + what;
    }

} // namespace

// A lesson without knowledge points reports 0; otherwise the largest end frame among its points.
int CatalogueLesson::highest_end_frame() const
{
    int highest = 0;
    for (const auto& point : points)
        highest = std::max(highest, point.end_frame);
    return highest;
}

// Looks the lesson up by its stored index, not by its position in the vector; with duplicate
// indices the first wins, and an unknown index gives nullptr.
const CatalogueLesson* Catalogue::lesson(int index) const
{
    for (const auto& lesson : lessons) {
        if (lesson.index == index)
            return &lesson;
    }
    return nullptr;
}

std::optional<Catalogue> read_catalogue(const std::string& path, std::string& error)
{
    TiXmlDocument document;
    if (!document.LoadFile(path.c_str(), TIXML_ENCODING_UTF8)) {
        error = path + ": cannot read the catalogue (" + document.ErrorDesc() + ")";
        return std::nullopt;
    }
    const TiXmlElement* root = document.RootElement();
    if (!root) {
        error = path + ": the catalogue has no root element";
        return std::nullopt;
    }
    Catalogue catalogue;
    // Every child element of the root is read as a lesson, and every child of a lesson as a
    // knowledge point; tag names are not checked.
    for (auto* lesson = root->FirstChildElement(); lesson; lesson = lesson->NextSiblingElement()) {
        auto index = read_int(*lesson, "index");
        const char* title = lesson->Attribute("title");
        if (!index || !title) {
            // The first bad element stops the whole read, so no partial catalogue is ever
            // returned.
            error = describe(path, *lesson, "a lesson lacks a numeric index or a title");
            return std::nullopt;
        }
        CatalogueLesson entry { *index, title, {} };
        for (auto* point = lesson->FirstChildElement(); point;
             point = point->NextSiblingElement()) {
            auto start = read_int(*point, "startFrame");
            auto end = read_int(*point, "endFrame");
            const char* point_title = point->Attribute("title");
            // A range needs start ≥ 0 and end > start: 0..0 is rejected, 10..11 accepted; points
            // keep file order and are not checked for overlap.
            if (!start || !end || !point_title || *start < 0 || *end <= *start) {
                error = describe(
                    path, *point, "a knowledge point lacks a title or a valid frame range");
                return std::nullopt;
            }
            entry.points.push_back({ point_title, *start, *end });
        }
        catalogue.lessons.push_back(std::move(entry));
    }
    return catalogue;
}

std::string lesson_file_stem(int index)
{
    static constexpr std::array<const char*, 16> words { "One", "Two", "Three", "Four", "Five",
        "Six", "Seven", "Eight", "Nine", "Ten", "Eleven", "Twelve", "Thirteen", "Fourteen",
        "Fifteen", "Sixteen" };
    // Indices outside 0..15 give an empty stem.
    if (index < 0 || index >= static_cast<int>(words.size()))
        return {};
    return std::string("Lesson") + words[static_cast<size_t>(index)];
}

} // namespace lessongen
