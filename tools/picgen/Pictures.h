// Drawing of every picture the program carries. Each function returns the finished picture at its
// final size; the file format is chosen by PictureSet.
#pragma once

#include "Image.h"
#include "Lessons.h"

#include <string_view>
#include <vector>

namespace picgen {

// Colours the window paints around the pictures.
constexpr uint32_t s_body_argb = 0xFF88E785;
constexpr uint32_t s_border_argb = 0xFF00C261;

Image draw_top_band(); // 1140 x 88
Image draw_tab(std::string_view label); // 310 x 48: normal half, latched half
Image draw_wait_notice(); // 445 x 52
Image draw_close_strip(); // 64 x 17: normal, hover, pressed, normal
Image draw_minimize_strip(); // 64 x 5: normal, hover, pressed, normal
Image draw_tile_frame(); // 636 x 424: hover half, selection half
Image draw_logo_strip(); // 400 x 80: five turning frames
Image draw_point_frame(); // 326 x 53: hover half, selection half
Image draw_thumbnail(int index, LessonTitle const& title); // 308 x 414
Image draw_splash(); // 600 x 338, opaque
Image draw_about(); // 370 x 370, opaque
std::vector<Image> draw_loading_frames(); // 8 x (100 x 100), opaque
Image draw_progress_skin(); // 90 x 13, opaque
Image draw_icon(); // 48 x 48

} // namespace picgen
