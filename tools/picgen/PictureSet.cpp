// Picture file table: which drawing goes into which file and format.
#include "PictureSet.h"

#include "Pictures.h"

#include <system_error>

namespace picgen {

namespace {

    // Quality shared by both JPEG files in the table.
    constexpr int s_jpeg_quality = 92;
    // Delay for each frame of the loading GIF; 10 means a tenth of a second.
    constexpr int s_loading_delay = 10; // hundredths of a second

    using Titles = std::vector<LessonTitle>;

    // The drawing function runs only when encode is called, not when the table is built, and it
    // ignores the titles.
    PictureFile png(std::string name, std::function<Image()> draw)
    {
        return { std::move(name), [draw](Titles const&) { return encode_png(draw()); } };
    }

    PictureFile jpeg(std::string name, std::function<Image()> draw)
    {
        return { std::move(name),
            [draw](Titles const&) { return encode_jpeg(draw(), s_jpeg_quality); } };
    }

    // The file name is 6000 plus the index, so index 3 gives "png_6003.png". When there are too
    // few titles the encoder returns nothing, and write_pictures reports this as an encoding
    // failure.
    PictureFile thumbnail(int index)
    {
        return { "png_" + std::to_string(6000 + index) + ".png",
            [index](Titles const& titles) -> std::optional<Bytes> {
                if (static_cast<size_t>(index) >= titles.size())
                    return std::nullopt;
                return encode_png(draw_thumbnail(index, titles[static_cast<size_t>(index)]));
            } };
    }

    // Errors are ignored here because this cleanup runs on a path that is already failing, and a
    // file that is already gone is not a problem.
    void remove_files(std::vector<std::filesystem::path> const& paths)
    {
        for (auto const& path : paths) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    }

} // namespace

std::vector<PictureFile> picture_files()
{
    // Fourteen fixed files come first, with the sixteen lesson thumbnails after them.
    std::vector<PictureFile> files = {
        png("png_134.png", draw_top_band),
        png("png_139.png", [] { return draw_tab("知识点"); }),
        png("png_140.png", [] { return draw_tab("动画课程"); }),
        png("png_141.png", draw_wait_notice),
        png("png_142.png", draw_close_strip),
        png("png_151.png", draw_tile_frame),
        png("png_155.png", draw_logo_strip),
        png("png_157.png", draw_point_frame),
        png("png_161.png", draw_minimize_strip),
        jpeg("jpg_149.jpg", draw_splash),
        jpeg("jpg_154.jpg", draw_about),
        { "gif_153.gif",
            [](Titles const&) { return encode_gif(draw_loading_frames(), s_loading_delay); } },
        { "bmp_133.bmp", [](Titles const&) { return encode_bmp24(draw_progress_skin()); } },
        png("icon_128.png", draw_icon),
    };
    for (int index = 0; index < s_lesson_count; ++index)
        files.push_back(thumbnail(index));
    return files;
}

std::string write_pictures(std::filesystem::path const& folder, Titles const& titles)
{
    std::error_code error;
    // An existing folder is not an error for create_directories.
    std::filesystem::create_directories(folder, error);
    if (error)
        return "cannot create " + folder.string() + ": " + error.message();
    std::vector<std::filesystem::path> written;
    // Each file is drawn, encoded and saved before the next one is drawn, so only one encoded file
    // is held in memory at a time.
    for (auto const& file : picture_files()) {
        std::optional<Bytes> bytes = file.encode(titles);
        if (!bytes) {
            // Only files saved by this call are removed. The file that failed to encode was never
            // written.
            remove_files(written);
            return "cannot encode " + file.name;
        }
        std::filesystem::path path = folder / file.name;
        if (std::string failure = save_bytes(path, *bytes); !failure.empty()) {
            // save_bytes leaves no file for the failed path, so removing the earlier ones leaves
            // nothing from this run.
            remove_files(written);
            return failure;
        }
        written.push_back(path);
    }
    return {};
}

} // namespace picgen
