// picgen: draws every picture of the program into a folder.
// Usage: picgen --catalogue res/catalogue.xml --out <folder>
#include "Lessons.h"
#include "PictureSet.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: picgen --catalogue <catalogue.xml> --out <folder>\n");
    // Exit status 2 marks bad usage; main returns 1 when reading the catalogue or writing pictures
    // fails.
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string catalogue;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        // Each option takes the following argument as its value, so a trailing option without one
        // is rejected; a repeated option keeps its last value.
        if (i + 1 >= argc)
            return usage();
        if (argument == "--catalogue")
            catalogue = argv[++i];
        else if (argument == "--out")
            folder = argv[++i];
        else
            return usage();
    }
    if (catalogue.empty() || folder.empty())
        return usage();
    std::string error;
    auto titles = picgen::read_lesson_titles(catalogue, &error);
    if (!titles) {
        std::fprintf(stderr, "picgen: %s\n", error.c_str());
        return 1;
    }
    // An empty message from write_pictures means success; any text is the failure to report.
    if (std::string failure = picgen::write_pictures(folder, *titles); !failure.empty()) {
        std::fprintf(stderr, "picgen: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}
