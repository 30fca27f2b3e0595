// lessongen: writes the sixteen lesson cartoons from the lesson scripts and the catalogue.
#include "Cartoon.h"
#include "Catalogue.h"
#include "SwfSummary.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Options {
    std::string catalogue;
    std::string scripts;
    std::string font;
    std::string output;
};

bool parse_options(int argc, char** argv, Options& options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i];
        std::string value = argv[i + 1];
        if (key == "--catalogue")
            options.catalogue = value;
        else if (key == "--scripts")
            options.scripts = value;
        else if (key == "--font")
            options.font = value;
        else if (key == "--out")
            options.output = value;
        else
            return false;
    }
    return argc % 2 == 1 && !options.catalogue.empty() && !options.scripts.empty()
        && !options.output.empty();
}

bool write_file(const std::filesystem::path& path, const lessongen::Bytes& bytes)
{
    auto temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code code;
    std::filesystem::rename(temporary, path, code);
    if (code) {
        std::filesystem::remove(temporary, code);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    options.font = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    if (!parse_options(argc, argv, options)) {
        std::fprintf(stderr,
            "usage: lessongen --catalogue catalogue.xml --scripts lessons/ --out dir [--font "
            "file]\n");
        return 2;
    }
    std::string error;
    auto catalogue = lessongen::read_catalogue(options.catalogue, error);
    if (!catalogue) {
        std::fprintf(stderr, "lessongen: %s\n", error.c_str());
        return 1;
    }
    std::error_code code;
    std::filesystem::create_directories(options.output, code);
    lessongen::CartoonMaker maker(options.font, options.scripts);
    for (const auto& lesson : catalogue->lessons) {
        auto movie = maker.make(lesson, error);
        if (!movie) {
            std::fprintf(stderr, "lessongen: %s\n", error.c_str());
            return 1;
        }
        auto summary = lessongen::summarize_swf(movie->file, error);
        std::vector<int> ends;
        for (const auto& point : lesson.points)
            ends.push_back(point.end_frame);
        std::string problem
            = summary ? lessongen::check_lesson_movie(*summary, ends, movie->total_frames) : error;
        auto stem = lessongen::lesson_file_stem(lesson.index);
        if (!problem.empty()) {
            std::fprintf(stderr, "lessongen: %s.swf fails its self-check: %s\n", stem.c_str(),
                problem.c_str());
            return 1;
        }
        auto path = std::filesystem::path(options.output) / (stem + ".swf");
        if (!write_file(path, movie->file)) {
            std::fprintf(stderr, "lessongen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
