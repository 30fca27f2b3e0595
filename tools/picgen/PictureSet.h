// The list of picture files the program links in, and writing them all into one folder.
#pragma once

#include "Encoders.h"
#include "Lessons.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace picgen {

struct PictureFile {
    std::string name; // e.g. "png_134.png": kind, resource id, extension
    std::function<std::optional<Bytes>(std::vector<LessonTitle> const& titles)> encode;
};

// Every file, in a fixed order.
std::vector<PictureFile> picture_files();

// Draws, encodes and writes every file into the folder (created if missing). On failure the files
// written so far are removed again. Returns an empty string on success, otherwise the reason.
[[nodiscard]] std::string write_pictures(
    std::filesystem::path const& folder, std::vector<LessonTitle> const& titles);

} // namespace picgen
