// Composes one lesson cartoon from its script and its catalogue entry.
#include "Cartoon.h"

#include "SwfMovie.h"
#include "SwfShape.h"

namespace lessongen {

namespace {

    constexpr int32_t twips = 20;
    constexpr Rect stage { 0, 800 * twips, 0, 600 * twips };
    constexpr Rgba cream { 250, 240, 220, 255 };

} // namespace

CartoonMaker::CartoonMaker(std::string font_path, std::string scripts_folder)
    : m_font_path(std::move(font_path))
    , m_scripts_folder(std::move(scripts_folder))
{
}

std::optional<LessonMovie> CartoonMaker::make(const CatalogueLesson& lesson, std::string&)
{
    LessonMovie result;
    result.total_frames = lesson.highest_end_frame() + outro_frames;
    SwfMovie movie;
    movie.file_attributes(0);
    movie.set_background(cream);
    SwfShape face;
    face.set_fill0(face.add_solid_fill({ 60, 160, 80, 255 }));
    face.add_rect(-80 * twips, -30 * twips, 160 * twips, 60 * twips);
    face.set_fill0(face.add_solid_fill({ 255, 255, 255, 255 }));
    face.add_polygon(
        { { -12 * twips, -16 * twips }, { 16 * twips, 0 }, { -12 * twips, 16 * twips } });
    movie.add_tag(tag::DefineShape3, face.encode(3, 1));
    movie.define_play_button(2, 1);
    movie.place({ 2500, 2, Matrix { 400 * twips, 450 * twips }, std::nullopt, false });
    movie.do_actions({ action::Stop });
    movie.show_frame();
    for (int frame = 1; frame < result.total_frames - 1; ++frame) {
        if (frame == 36)
            movie.remove(2500);
        movie.show_frame();
    }
    movie.do_actions({ action::Stop });
    movie.show_frame();
    result.file = movie.finish(Compression::Zlib, 8, stage, 12 << 8);
    return result;
}

} // namespace lessongen
