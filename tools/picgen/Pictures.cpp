// The pictures: window band, tabs, buttons, frames, logo, thumbnails, splash, About picture,
// loading animation, progress-bar skin and icon. One friendly look on the window's green.
#include "Pictures.h"

#include "Board.h"
#include "Canvas.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace picgen {

namespace {

    Colour const s_body = Colour::argb(s_body_argb);
    Colour const s_border = Colour::argb(s_border_argb);
    Colour const s_deep_green = Colour::rgb(0, 120, 58);
    Colour const s_white = Colour::rgb(255, 255, 255);
    Rgba const s_hover_orange { 251, 182, 17, 255 };
    Rgba const s_select_red { 251, 17, 61, 255 };

    // HSL to RGB with hue in degrees and saturation and lightness in 0-1, returning channels in
    // 0-1 and an opaque alpha. channel(0), channel(8) and channel(4) give red, green and blue; for
    // example, hue 0, saturation 1 and lightness 0.5 give (1, 0, 0).
    Colour hsl(double hue, double saturation, double lightness)
    {
        auto channel = [&](double n) {
            double k = std::fmod(n + hue / 30.0, 12.0);
            double a = saturation * std::min(lightness, 1 - lightness);
            return lightness - a * std::max(-1.0, std::min({ k - 3, 9 - k, 1.0 }));
        };
        return { channel(0), channel(8), channel(4), 1 };
    }

    // Concentric one-pixel rings of falling strength around a transparent middle.
    void draw_ramp_frame(Image& image, int left, int top, int width, int height, Rgba colour,
        std::vector<uint8_t> const& alphas_outside_in)
    {
        // Ring i is inset by i pixels, so the first alpha goes to the outermost ring. Ring corners
        // are written twice, but set_pixel replaces pixels rather than blending them, so corners
        // end up with the same alpha as their edges.
        for (size_t ring = 0; ring < alphas_outside_in.size(); ++ring) {
            int inset = static_cast<int>(ring);
            Rgba c = colour;
            c.a = alphas_outside_in[ring];
            int x0 = left + inset;
            int y0 = top + inset;
            int w = width - 2 * inset;
            int h = height - 2 * inset;
            image.fill_rect(x0, y0, w, 1, c);
            image.fill_rect(x0, y0 + h - 1, w, 1, c);
            image.fill_rect(x0, y0, 1, h, c);
            image.fill_rect(x0 + w - 1, y0, 1, h, c);
        }
    }

    void draw_bubbles(Canvas const& canvas, Box const& area, int count, double alpha, unsigned seed)
    {
        // A tiny fixed generator keeps the pattern the same on every build.
        unsigned state = seed;
        // A linear congruential step whose bits 16-30 are scaled to 0-1. The same seed always
        // gives the same bubbles, and a different seed gives a different layout.
        auto next = [&state]() {
            state = state * 1103515245u + 12345u;
            return ((state >> 16) & 0x7FFF) / 32767.0;
        };
        for (int i = 0; i < count; ++i) {
            double x = area.x + next() * area.width;
            double y = area.y + next() * area.height;
            // Radius from 4 to 14 pixels; each bubble's alpha is between half and all of the
            // requested alpha.
            double r = 4 + next() * 10;
            canvas.set_colour(Colour::rgb(255, 255, 255, alpha * (0.5 + next() * 0.5)));
            cairo_arc(canvas.cr(), x, y, r, 0, 2 * M_PI);
            cairo_fill(canvas.cr());
        }
    }

    void draw_lettering(Canvas const& canvas, Box const& box, double size)
    {
        TextStyle style;
        style.size = size;
        style.weight = Weight::Bold;
        style.fill = s_white;
        style.outline = s_deep_green;
        // The outline is at least 3 pixels wide and grows with the size; at size 34 it is 4.25.
        style.outline_width = std::max(3.0, size / 8);
        canvas.text_in_box("Tovanel少儿围棋", style, box, Align::Left);
    }

    void draw_stone_pair(Canvas const& canvas, double x, double y, double radius)
    {
        draw_stone(canvas, x, y, radius, StoneColour::Black);
        // The white stone is offset about 1.37 radii from the black one, less than two radii, so
        // the two stones overlap.
        draw_stone(canvas, x + radius * 1.25, y + radius * 0.55, radius, StoneColour::White);
    }

    enum class ButtonState { Normal, Hover, Pressed };

    // Normal, and any state without its own case, is white.
    Colour button_colour(ButtonState state)
    {
        switch (state) {
        case ButtonState::Hover:
            return Colour::rgb(255, 226, 60);
        case ButtonState::Pressed:
            return Colour::rgb(205, 150, 0);
        default:
            return s_white;
        }
    }

    void draw_cross(Canvas const& canvas, double left, ButtonState state)
    {
        cairo_t* cr = canvas.cr();
        // A pressed cross moves one pixel right and down. Each frame is 16 pixels wide, and the
        // cross spans 4.5 to 11.5 within it.
        double shift = state == ButtonState::Pressed ? 1 : 0;
        auto path = [&] {
            cairo_move_to(cr, left + 4.5 + shift, 4.5 + shift);
            cairo_line_to(cr, left + 11.5 + shift, 11.5 + shift);
            cairo_move_to(cr, left + 11.5 + shift, 4.5 + shift);
            cairo_line_to(cr, left + 4.5 + shift, 11.5 + shift);
        };
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // The path is built again because cairo_stroke consumes it. The wide translucent green
        // stroke goes first, and the thinner coloured stroke on top turns it into an outline.
        path();
        canvas.set_colour(s_deep_green.with_alpha(0.55));
        cairo_set_line_width(cr, 4.2);
        cairo_stroke(cr);
        path();
        canvas.set_colour(button_colour(state));
        cairo_set_line_width(cr, 2.2);
        cairo_stroke(cr);
    }

    void draw_tab_half(Canvas const& canvas, double left, std::string_view label, bool latched)
    {
        cairo_t* cr = canvas.cr();
        // Each half is 155 pixels wide; drawing the shape 153 wide from left + 1 keeps both halves
        // inside their own area.
        Box shape { left + 1, 2, 153, 47 }; // a 2-px outline on whole pixels
        canvas.rounded_top_path(shape, 12);
        if (latched) {
            canvas.set_colour(s_white);
        } else {
            cairo_pattern_t* fill
                = cairo_pattern_create_linear(0, shape.y, 0, shape.y + shape.height);
            cairo_pattern_add_color_stop_rgb(fill, 0, 0.90, 0.99, 0.88);
            cairo_pattern_add_color_stop_rgb(fill, 1, 0.70, 0.94, 0.68);
            cairo_set_source(cr, fill);
            // Cairo keeps its own reference to the source pattern, so the pattern can be released
            // before the fill.
            cairo_pattern_destroy(fill);
        }
        cairo_fill(cr);
        canvas.rounded_top_path(shape, 12); // open at the bottom: the page continues below
        canvas.set_colour(s_border);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        TextStyle style;
        style.size = 21;
        style.weight = Weight::Bold;
        style.fill = latched ? Colour::rgb(0, 150, 70) : s_deep_green;
        canvas.text_in_box(label, style, { left + 10, 10, 135, 34 });
    }

    void draw_logo_frame(Canvas const& canvas, double left, int frame)
    {
        cairo_t* cr = canvas.cr();
        double cx = left + 40;
        double cy = 40;
        canvas.set_colour(Colour::rgb(0, 0, 0, 0.2));
        cairo_arc(cr, cx + 1.5, cy + 2, 36, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_t* wood = cairo_pattern_create_radial(cx - 12, cy - 14, 4, cx, cy, 37);
        cairo_pattern_add_color_stop_rgb(wood, 0, 0.99, 0.88, 0.64);
        cairo_pattern_add_color_stop_rgb(wood, 1, 0.88, 0.70, 0.42);
        cairo_arc(cr, cx, cy, 36, 0, 2 * M_PI);
        cairo_set_source(cr, wood);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(wood);
        canvas.set_colour(Colour::rgb(255, 255, 255));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_arc(cr, cx, cy, 34, 0, 2 * M_PI);
        // The clip to radius 34 keeps the grid lines inside the white rim. There are five lines
        // each way, 14 pixels apart, and save/restore removes the clip before the stones are
        // drawn.
        cairo_clip(cr);
        canvas.set_colour(Colour::rgb(120, 80, 40, 0.6));
        cairo_set_line_width(cr, 1.2);
        for (int i = -2; i <= 2; ++i) {
            cairo_move_to(cr, cx + i * 14, cy - 40);
            cairo_line_to(cr, cx + i * 14, cy + 40);
            cairo_move_to(cr, cx - 40, cy + i * 14);
            cairo_line_to(cr, cx + 40, cy + i * 14);
        }
        cairo_stroke(cr);
        cairo_restore(cr);
        // The stones turn 72 degrees per frame, so five frames make a full turn. In frame 0, black
        // sits 17 pixels straight above the centre and white the same distance below.
        double angle = (-90.0 + 72.0 * frame) * M_PI / 180.0;
        draw_stone(
            canvas, cx + 17 * std::cos(angle), cy + 17 * std::sin(angle), 12.5, StoneColour::Black);
        draw_stone(
            canvas, cx - 17 * std::cos(angle), cy - 17 * std::sin(angle), 12.5, StoneColour::White);
    }

    // Soft per-lesson colour: sixteen hues round the wheel, in a child-friendly order.
    double lesson_hue(int index)
    {
        // Each step is 67.5 degrees, which is 3/16 of a turn. Because 3 and 16 share no factor,
        // the sixteen indices give sixteen different hues 22.5 degrees apart: index 0 gives 20,
        // index 1 gives 87.5 and index 2 gives 155.
        return std::fmod(index * 67.5 + 20, 360.0);
    }

    void draw_thumbnail_background(Canvas const& canvas, int index)
    {
        double hue = lesson_hue(index);
        canvas.vertical_gradient({ 0, 0, 308, 414 }, hsl(hue, 0.75, 0.93), hsl(hue, 0.6, 0.85));
        // The bubble seed 7 + index gives each thumbnail its own pattern.
        draw_bubbles(canvas, { 0, 0, 308, 414 }, 18, 0.45, 7u + static_cast<unsigned>(index));
    }

    void draw_thumbnail_header(Canvas const& canvas, int index, std::string_view heading)
    {
        double hue = lesson_hue(index);
        Box header { 16, 14, 276, 78 };
        // The shadow is the header moved 4 pixels down and is filled first so the header covers
        // most of it.
        Box shadow = header;
        shadow.y += 4;
        canvas.rounded_box_path(shadow, 22);
        canvas.set_colour(Colour::rgb(0, 0, 0, 0.15));
        cairo_fill(canvas.cr());
        cairo_pattern_t* fill
            = cairo_pattern_create_linear(0, header.y, 0, header.y + header.height);
        Colour top = hsl(hue, 0.8, 0.62);
        Colour bottom = hsl(hue, 0.75, 0.48);
        cairo_pattern_add_color_stop_rgb(fill, 0, top.r, top.g, top.b);
        cairo_pattern_add_color_stop_rgb(fill, 1, bottom.r, bottom.g, bottom.b);
        canvas.rounded_box_path(header, 22);
        cairo_set_source(canvas.cr(), fill);
        cairo_fill_preserve(canvas.cr());
        cairo_pattern_destroy(fill);
        canvas.set_colour(s_white);
        cairo_set_line_width(canvas.cr(), 3);
        cairo_stroke(canvas.cr());
        TextStyle style;
        style.size = 50;
        style.weight = Weight::Bold;
        style.fill = s_white;
        style.outline = hsl(hue, 0.8, 0.3);
        style.outline_width = 6;
        canvas.text_in_box(heading, style, { header.x + 12, header.y + 8, header.width - 24, 62 });
    }

    void draw_thumbnail_subject(Canvas const& canvas, int index, std::string_view subject)
    {
        // A translucent white band along the bottom of the 414-pixel-high thumbnail, under the
        // subject text.
        Box band { 16, 368, 276, 38 };
        canvas.rounded_box_path(band, 19);
        canvas.set_colour(Colour::rgb(255, 255, 255, 0.8));
        cairo_fill(canvas.cr());
        TextStyle style;
        style.size = 27;
        style.weight = Weight::Bold;
        style.fill = hsl(lesson_hue(index), 0.7, 0.27);
        canvas.text_in_box(
            subject, style, { band.x + 12, band.y + 4, band.width - 24, band.height - 8 });
    }

    void draw_face(Canvas const& canvas, double x, double y, double radius)
    {
        cairo_t* cr = canvas.cr();
        draw_stone(canvas, x, y, radius, StoneColour::Black);
        for (int side : { -1, 1 }) {
            double ex = x + side * radius * 0.33;
            double ey = y - radius * 0.12;
            canvas.set_colour(s_white);
            cairo_save(cr);
            cairo_translate(cr, ex, ey);
            // Scaling only while the arc is added makes the eye an upright ellipse. Cairo keeps
            // paths in device space, so the fill after the restore still uses the scaled shape.
            cairo_scale(cr, 1, 1.25);
            cairo_arc(cr, 0, 0, radius * 0.17, 0, 2 * M_PI);
            cairo_restore(cr);
            cairo_fill(cr);
            canvas.set_colour(Colour::rgb(20, 20, 20));
            cairo_arc(cr, ex + radius * 0.03, ey + radius * 0.04, radius * 0.09, 0, 2 * M_PI);
            cairo_fill(cr);
            canvas.set_colour(s_white);
            cairo_arc(cr, ex + radius * 0.06, ey, radius * 0.03, 0, 2 * M_PI);
            cairo_fill(cr);
            canvas.set_colour(Colour::rgb(255, 120, 150, 0.75));
            // The cheeks sit lower and further out than the eyes. The cheek arc is inside the
            // loop, so each side gets one.
            cairo_arc(cr, x + side * radius * 0.58, y + radius * 0.22, radius * 0.12, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        canvas.set_colour(s_white);
        cairo_set_line_width(cr, radius * 0.07);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // With y pointing down, the arc from 0.2 pi to 0.8 pi runs along the lower side of the
        // centre, which makes a smile.
        cairo_arc(cr, x, y + radius * 0.12, radius * 0.3, M_PI * 0.2, M_PI * 0.8);
        cairo_stroke(cr);
    }

    void set_track(Image& image, int frame, int first, int last, Rgba colour)
    {
        // Rows 5 and 6 of one 18-pixel frame, columns first to last inclusive.
        for (int row = 5; row <= 6; ++row) {
            for (int column = first; column <= last; ++column)
                image.set_pixel(frame * 18 + column, row, colour);
        }
    }

} // namespace

Image draw_top_band()
{
    Canvas canvas(1140, 88);
    // The gradient ends in the body colour at row 66, and the solid fill below it continues that
    // colour to the bottom.
    canvas.vertical_gradient({ 0, 0, 1140, 66 }, Colour::rgb(22, 168, 82), s_body);
    canvas.fill_box({ 0, 66, 1140, 22 }, s_body);
    draw_bubbles(canvas, { 440, 4, 380, 34 }, 14, 0.25, 3u);
    draw_bubbles(canvas, { 950, 30, 130, 10 }, 4, 0.2, 5u);
    // Soft light across the top, as on a shiny ribbon.
    canvas.vertical_gradient(
        { 0, 0, 1140, 14 }, Colour::rgb(255, 255, 255, 0.28), Colour::rgb(255, 255, 255, 0));
    draw_stone_pair(canvas, 33, 20, 11);
    draw_lettering(canvas, { 64, 8, 356, 30 }, 34);
    return canvas.image();
}

Image draw_tab(std::string_view label)
{
    Canvas canvas(310, 48);
    // The left half is drawn unlatched and the right half latched.
    draw_tab_half(canvas, 0, label, false);
    draw_tab_half(canvas, 155, label, true);
    return canvas.image();
}

Image draw_wait_notice()
{
    Canvas canvas(445, 52);
    // The half-pixel offset lets the 3-pixel border fall on whole pixels inside the canvas.
    Box box { 1.5, 1.5, 442, 49 };
    canvas.rounded_box_path(box, 16);
    canvas.set_colour(Colour::rgb(255, 255, 255, 0.96));
    cairo_fill_preserve(canvas.cr());
    canvas.set_colour(s_border);
    cairo_set_line_width(canvas.cr(), 3);
    cairo_stroke(canvas.cr());
    draw_stone(canvas, 30, 26, 10, StoneColour::Black);
    draw_stone(canvas, 54, 26, 10, StoneColour::White);
    draw_stone(canvas, 78, 26, 10, StoneColour::Black, 0.45);
    TextStyle style;
    style.size = 23;
    style.weight = Weight::Bold;
    style.fill = s_deep_green;
    canvas.text_in_box("正在准备课程，请稍候……", style, { 98, 8, 330, 36 });
    return canvas.image();
}

Image draw_close_strip()
{
    Canvas canvas(64, 17);
    // Four 16-pixel frames fill the 64-pixel strip.
    std::array<ButtonState, 4> const states
        = { ButtonState::Normal, ButtonState::Hover, ButtonState::Pressed, ButtonState::Normal };
    for (size_t frame = 0; frame < states.size(); ++frame)
        draw_cross(canvas, 16.0 * static_cast<double>(frame), states[frame]);
    return canvas.image();
}

Image draw_minimize_strip()
{
    Image image(64, 5);
    std::array<ButtonState, 4> const states
        = { ButtonState::Normal, ButtonState::Hover, ButtonState::Pressed, ButtonState::Normal };
    for (size_t frame = 0; frame < states.size(); ++frame) {
        int left = 16 * static_cast<int>(frame);
        Colour c = button_colour(states[frame]);
        // Colour channels in 0-1 are rounded to bytes; for example, 1.0 becomes 255.
        Rgba bar { static_cast<uint8_t>(c.r * 255 + 0.5), static_cast<uint8_t>(c.g * 255 + 0.5),
            static_cast<uint8_t>(c.b * 255 + 0.5), 255 };
        // The outline uses the deep green with partial alpha. The bar, inset by one pixel, then
        // replaces the outline's pixels instead of blending with them.
        image.fill_rect(left + 2, 0, 12, 5, { 0, 120, 58, 140 }); // soft outline
        image.fill_rect(left + 3, 1, 10, 3, bar);
    }
    return image;
}

Image draw_tile_frame()
{
    Image image(636, 424);
    std::vector<uint8_t> const ramp = { 32, 64, 96, 128, 160, 192, 224, 255 };
    // Left half for the orange state and right half for the red state; each half is 318 pixels
    // wide and has eight rings.
    draw_ramp_frame(image, 0, 0, 318, 424, s_hover_orange, ramp);
    draw_ramp_frame(image, 318, 0, 318, 424, s_select_red, ramp);
    return image;
}

Image draw_logo_strip()
{
    Canvas canvas(400, 80);
    for (int frame = 0; frame < 5; ++frame)
        draw_logo_frame(canvas, 80.0 * frame, frame);
    return canvas.image();
}

Image draw_point_frame()
{
    Image image(326, 53);
    std::vector<uint8_t> const ramp = { 26, 77, 128, 179, 230, 255 };
    // The same layout as the tile frame, with 163-pixel halves and six rings.
    draw_ramp_frame(image, 0, 0, 163, 53, s_hover_orange, ramp);
    draw_ramp_frame(image, 163, 0, 163, 53, s_select_red, ramp);
    return image;
}

Image draw_thumbnail(int index, LessonTitle const& title)
{
    Canvas canvas(308, 414);
    // The drawing order matters: each later step paints over the earlier ones.
    draw_thumbnail_background(canvas, index);
    draw_thumbnail_header(canvas, index, title.heading);
    draw_diagram(canvas, { 14, 100, 280, 264 }, lesson_diagram(index));
    draw_thumbnail_subject(canvas, index, title.subject);
    return canvas.image();
}

Image draw_splash()
{
    Canvas canvas(600, 338);
    canvas.vertical_gradient({ 0, 0, 600, 338 }, Colour::rgb(206, 248, 196), s_body);
    draw_bubbles(canvas, { 0, 0, 600, 338 }, 30, 0.5, 11u);
    draw_stone_pair(canvas, 52, 58, 18);
    TextStyle title;
    title.size = 60;
    title.weight = Weight::Bold;
    title.fill = s_white;
    title.outline = s_deep_green;
    title.outline_width = 8;
    canvas.text_in_box("Tovanel", title, { 100, 30, 200, 64 });
    // Only the size changes, so the second line shares the first line's fill and outline.
    title.size = 64;
    canvas.text_in_box("少儿围棋", title, { 24, 110, 276, 78 });
    TextStyle line;
    line.size = 24;
    line.weight = Weight::Bold;
    line.fill = s_deep_green;
    canvas.text_in_box("一起来下围棋吧！", line, { 24, 206, 276, 34 });
    Diagram board { { ".........", ".........", "..+.X.+..", "...OX....", "...O+X...", "....O....",
                        "..X...+..", ".........", "........." },
        EdgeAll, {} };
    draw_diagram(canvas, { 316, 28, 264, 264 }, board);
    TextStyle version;
    version.size = 20;
    version.fill = Colour::rgb(0, 100, 48);
    canvas.text_in_box("v1.0.2", version, { 470, 300, 110, 30 });
    return canvas.image();
}

Image draw_about()
{
    Canvas canvas(370, 370);
    canvas.vertical_gradient({ 0, 0, 370, 370 }, Colour::rgb(214, 250, 206), s_body);
    Diagram corner { { "+......", ".X.O...", "..XO...", ".XO....", "..O.+..", ".......",
                         "......." },
        EdgeLeft | EdgeTop, {} };
    // Overwrites the top-left cell of the diagram before it is drawn.
    corner.cells[0][0] = '.';
    draw_diagram(canvas, { 14, 14, 300, 300 }, corner);
    // The face is drawn after the board, so it covers the board's lower right.
    draw_face(canvas, 262, 262, 84);
    return canvas.image();
}

std::vector<Image> draw_loading_frames()
{
    std::vector<Image> frames;
    for (int frame = 0; frame < 8; ++frame) {
        Canvas canvas(100, 100);
        canvas.fill_box({ 0, 0, 100, 100 }, s_white);
        // Eight stones sit 45 degrees apart on a radius of 33 around the centre, starting straight
        // up.
        for (int stone = 0; stone < 8; ++stone) {
            double angle = (-90.0 + 45.0 * stone) * M_PI / 180.0;
            double x = 50 + 33 * std::cos(angle);
            double y = 50 + 33 * std::sin(angle);
            // Adding 8 keeps the remainder non-negative. In frame 2, stone 2 gives 0, stone 1
            // gives 1, stone 0 gives 2 and stone 7 gives 3, so stone 7 is drawn white.
            int behind = (frame - stone + 8) % 8; // 0: the highlighted stone
            if (behind >= 3) {
                draw_stone(canvas, x, y, 10, StoneColour::White);
                continue;
            }
            std::array<double, 3> const strength = { 1.0, 0.55, 0.3 };
            // The highlighted stone is drawn larger. The two stones behind it get 0.55 and 0.3 as
            // the extra argument.
            draw_stone(canvas, x, y, behind == 0 ? 12 : 10, StoneColour::Black,
                strength[static_cast<size_t>(behind)]);
        }
        canvas.set_colour(s_border);
        cairo_arc(canvas.cr(), 50, 50, 7, 0, 2 * M_PI);
        cairo_fill(canvas.cr());
        frames.push_back(canvas.image());
    }
    return frames;
}

Image draw_progress_skin()
{
    Rgba const blue { 0, 120, 215, 255 };
    Rgba const knob { 120, 190, 255, 255 };
    Rgba const grey { 90, 90, 90, 255 };
    Image image(90, 13);
    // The strip holds five 18-pixel frames on opaque black. Frame 0 has blue in columns 9-17,
    // frame 1 is fully blue, frame 2 has no track, frame 3 is fully grey, and frame 4 has grey in
    // columns 0-9.
    image.fill_rect(0, 0, 90, 13, { 0, 0, 0, 255 });
    set_track(image, 0, 9, 17, blue);
    set_track(image, 1, 0, 17, blue);
    set_track(image, 3, 0, 17, grey);
    set_track(image, 4, 0, 9, grey);
    // The knob: a disc over rows 0-11 centred on column 9, edge pixels blended into black.
    for (int row = 0; row <= 11; ++row) {
        for (int column = 0; column < 18; ++column) {
            double dx = column + 0.5 - 9.0;
            double dy = row + 0.5 - 6.0;
            // The radius is 6 with half a pixel of soft edge. Pixel (3, 5) is 5.52 from the
            // centre, so its cover is 0.98; corner pixels far outside the radius get zero and are
            // skipped.
            double cover = std::clamp(6.0 - std::sqrt(dx * dx + dy * dy) + 0.5, 0.0, 1.0);
            if (cover <= 0)
                continue;
            auto scale = [cover](uint8_t v) { return static_cast<uint8_t>(v * cover + 0.5); };
            // The knob's colour is scaled toward black instead of made transparent, because the
            // background is black and alpha stays 255. It is placed in frame 2, starting at column
            // 36.
            image.set_pixel(36 + column, row, { scale(knob.r), scale(knob.g), scale(knob.b), 255 });
        }
    }
    return image;
}

Image draw_icon()
{
    Canvas canvas(48, 48);
    Box tile { 1, 1, 46, 46 };
    canvas.rounded_box_path(tile, 10);
    canvas.set_colour(Colour::rgb(238, 196, 120));
    cairo_fill_preserve(canvas.cr());
    canvas.set_colour(s_border);
    cairo_set_line_width(canvas.cr(), 2);
    cairo_stroke(canvas.cr());
    canvas.set_colour(Colour::rgb(120, 80, 40, 0.8));
    cairo_set_line_width(canvas.cr(), 1);
    // Half-pixel coordinates keep the one-pixel grid lines on whole pixels. There are three lines
    // each way, each running from 4 to 44.
    for (double at : { 12.5, 24.5, 36.5 }) {
        cairo_move_to(canvas.cr(), at, 4);
        cairo_line_to(canvas.cr(), at, 44);
        cairo_move_to(canvas.cr(), 4, at);
        cairo_line_to(canvas.cr(), 44, at);
    }
    cairo_stroke(canvas.cr());
    draw_stone(canvas, 18, 18, 11.5, StoneColour::Black);
    draw_stone(canvas, 30, 30, 11.5, StoneColour::White);
    return canvas.image();
}

} // namespace picgen
