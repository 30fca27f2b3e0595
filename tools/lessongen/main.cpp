// lessongen: writes the sixteen lesson cartoons from the lesson scripts and the catalogue.
#include "Cartoon.h"
#include "Catalogue.h"
#include "SwfSummary.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Parsed command line; parse_options succeeds only when catalogue, scripts and output are
// non-empty, and font keeps the default main sets unless --font is given.
struct Options {
    std::string catalogue;
    std::string scripts;
    std::string font;
    std::string output;
    bool report { false };
    bool strict { false }; // presentation findings fail the build
};

// Switches are recognised only before the first key, and everything after them must be key/value
// pairs. Example: "lessongen --report --catalogue c.xml --scripts s --out o" drops one switch,
// which leaves argc at 7, so the pairs at 1-2, 3-4 and 5-6 are read and 7 % 2 == 1 passes.
bool parse_options(int argc, char** argv, Options& options)
{
    // Leading switches: --report, --strict.
    while (argc > 1 && (std::string(argv[1]) == "--report" || std::string(argv[1]) == "--strict")) {
        (std::string(argv[1]) == "--report" ? options.report : options.strict) = true;
        ++argv;
        --argc;
    }
    // A trailing key with no value is never read by this loop; the odd-argc test below rejects it.
    // A repeated key keeps its last value, and an unknown key fails at once.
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
    // An odd argc means the arguments after the program name came in complete pairs.
    return argc % 2 == 1 && !options.catalogue.empty() && !options.scripts.empty()
        && !options.output.empty();
}

// Writes beside the target as path plus ".tmp" and renames it over the target, so a failed write
// never leaves a half-written file at path.
bool write_file(const std::filesystem::path& path, const lessongen::Bytes& bytes)
{
    auto temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
        // A failed open or write leaves the stream false, and the temporary is removed so no stray
        // .tmp file stays.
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

// An empty problem string means success. The SWF is parsed first; if it parses, it is checked
// against each point's expected end frame and the total frame count, and otherwise the parse error
// is reported.
bool self_check(const lessongen::Bytes& file, const std::vector<int>& ends, int total_frames,
    const std::string& stem)
{
    std::string error;
    auto summary = lessongen::summarize_swf(file, error);
    std::string problem
        = summary ? lessongen::check_lesson_movie(*summary, ends, total_frames) : error;
    if (problem.empty())
        return true;
    std::fprintf(
        stderr, "lessongen: %s.swf fails its self-check: %s\n", stem.c_str(), problem.c_str());
    return false;
}

} // namespace

// Exit codes: 2 for a bad command line, 1 for any catalogue, build, check or write failure, and 0
// only when every lesson was written and verified.
int main(int argc, char** argv)
{
    Options options;
    options.font = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    if (!parse_options(argc, argv, options)) {
        std::fprintf(stderr,
            "usage: lessongen [--report] [--strict] --catalogue catalogue.xml --scripts lessons/ "
            "--out dir "
            "[--font "
            "file]\n");
        return 2;
    }
    std::string error;
    auto catalogue = lessongen::read_catalogue(options.catalogue, error);
    if (!catalogue) {
        std::fprintf(stderr, "lessongen: %s\n", error.c_str());
        return 1;
    }
    // Every lesson is built and checked in memory first, so a bad script writes nothing.
    lessongen::CartoonMaker maker(options.font, options.scripts);
    if (options.report)
        maker.set_report(stdout);
    maker.set_strict(options.strict);
    std::vector<std::pair<std::filesystem::path, lessongen::LessonMovie>> movies;
    std::vector<std::vector<int>> end_frames;
    bool failed = false;
    for (const auto& lesson : catalogue->lessons) {
        auto stem = lessongen::lesson_file_stem(lesson.index);
        // An empty stem means the index is outside 0 to 15. The run stops here because the output
        // file name cannot be formed.
        if (stem.empty()) {
            std::fprintf(stderr, "lessongen: %s: lesson index %d is not 0 to 15\n",
                options.catalogue.c_str(), lesson.index);
            return 1;
        }
        auto movie = maker.make(lesson, error);
        if (!movie) {
            // Go on with the other lessons, so that one run names every lesson's first error.
            std::fprintf(stderr, "lessongen: %s\n", error.c_str());
            failed = true;
            continue;
        }
        std::vector<int> ends;
        for (const auto& point : lesson.points)
            ends.push_back(point.end_frame);
        // A failed self-check ends the run at once, unlike a build error. Nothing has been written
        // to disk at this point.
        if (!self_check(movie->file, ends, movie->total_frames, stem))
            return 1;
        // movies and end_frames are pushed together, so index i in the write loop pairs each movie
        // with its own end frames.
        movies.push_back(
            { std::filesystem::path(options.output) / (stem + ".swf"), std::move(*movie) });
        end_frames.push_back(std::move(ends));
    }
    // One failed build stops all output, including the lessons that did build.
    if (failed)
        return 1;
    std::error_code code;
    // A failure here is not reported on its own; it shows up when write_file cannot create its
    // temporary.
    std::filesystem::create_directories(options.output, code);
    for (size_t i = 0; i < movies.size(); ++i) {
        const auto& [path, movie] = movies[i];
        if (!write_file(path, movie.file)) {
            std::fprintf(stderr, "lessongen: cannot write %s\n", path.c_str());
            return 1;
        }
        // Read the file back from disk and check it once more.
        std::ifstream in(path, std::ios::binary);
        lessongen::Bytes written(
            (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!self_check(written, end_frames[i], movie.total_frames, path.stem().string())) {
            std::filesystem::remove(path, code);
            return 1;
        }
    }
    return 0;
}
