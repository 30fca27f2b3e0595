// Go board diagram drawing: wood, grid, star points, shaded stones, marks and labels.
#include "Board.h"

#include <algorithm>
#include <cmath>

namespace picgen {

namespace {

    constexpr double s_margin = 0.75; // board border outside the outer lines, in line spacings

    Colour const s_wood_light = Colour::rgb(246, 214, 150);
    Colour const s_wood_dark = Colour::rgb(228, 184, 110);
    Colour const s_line = Colour::rgb(90, 60, 30);

    // Maps diagram columns and rows to canvas pixels. board is the wooden rectangle, including the
    // margin on all four sides.
    struct Grid {
        double left { 0 }; // x of column 0
        double top { 0 }; // y of row 0
        double spacing { 0 };
        Box board;
        double x(int column) const { return left + column * spacing; }
        double y(int row) const { return top + row * spacing; }
    };

    // The spacing is the largest that fits both directions. Example: a 9x9 diagram needs 8 + 1.5 =
    // 9.5 spacings each way. In a 380x475 area at the origin, spacing = min(40, 50) = 40 and the
    // board is 380x380. Its y is round(237.5 - 190) = 48, and column 0 sits at x = 0 + 0.75 * 40 =
    // 30.
    Grid fit_grid(Box const& area, Diagram const& diagram)
    {
        double columns = diagram.columns() - 1 + 2 * s_margin;
        double rows = diagram.rows() - 1 + 2 * s_margin;
        Grid grid;
        grid.spacing = std::min(area.width / columns, area.height / rows);
        grid.board = { 0, 0, columns * grid.spacing, rows * grid.spacing };
        // Only the board origin is rounded to whole pixels. The spacing is not rounded, so inner
        // lines can fall between pixels.
        grid.board.x = std::round(area.centre_x() - grid.board.width / 2);
        grid.board.y = std::round(area.centre_y() - grid.board.height / 2);
        grid.left = grid.board.x + s_margin * grid.spacing;
        grid.top = grid.board.y + s_margin * grid.spacing;
        return grid;
    }

    // The shadow is drawn first, 4 right and 5 down, so only its lower right rim shows past the
    // board. The gradient runs diagonally from light at top left to dark at bottom right.
    void draw_wood(Canvas const& canvas, Grid const& grid)
    {
        cairo_t* cr = canvas.cr();
        Box shadow = grid.board;
        shadow.x += 4;
        shadow.y += 5;
        canvas.rounded_box_path(shadow, grid.spacing * 0.35);
        canvas.set_colour(Colour::rgb(0, 0, 0, 0.18));
        cairo_fill(cr);
        cairo_pattern_t* wood = cairo_pattern_create_linear(grid.board.x, grid.board.y,
            grid.board.x + grid.board.width, grid.board.y + grid.board.height);
        cairo_pattern_add_color_stop_rgb(wood, 0, s_wood_light.r, s_wood_light.g, s_wood_light.b);
        cairo_pattern_add_color_stop_rgb(wood, 1, s_wood_dark.r, s_wood_dark.g, s_wood_dark.b);
        canvas.rounded_box_path(grid.board, grid.spacing * 0.35);
        cairo_set_source(cr, wood);
        // fill_preserve keeps the rounded path so the same outline can be stroked as the board's
        // border.
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(wood);
        canvas.set_colour(Colour::rgb(170, 120, 60));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }

    // A side that is not flagged as a real edge extends its lines by run into the margin. The
    // lines stop 2 pixels short of the board edge, because the board edge lies margin times
    // spacing beyond the outer line.
    void draw_lines(Canvas const& canvas, Grid const& grid, Diagram const& diagram)
    {
        cairo_t* cr = canvas.cr();
        double run = s_margin * grid.spacing - 2; // how far an open side runs on
        double left = grid.x(0) - ((diagram.edges & EdgeLeft) ? 0 : run);
        double right = grid.x(diagram.columns() - 1) + ((diagram.edges & EdgeRight) ? 0 : run);
        double top = grid.y(0) - ((diagram.edges & EdgeTop) ? 0 : run);
        double bottom = grid.y(diagram.rows() - 1) + ((diagram.edges & EdgeBottom) ? 0 : run);
        canvas.set_colour(s_line);
        // Square caps extend each stroke by half its width, so the thick edge lines meet at the
        // corners without a notch.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
        for (int column = 0; column < diagram.columns(); ++column) {
            bool edge = (column == 0 && (diagram.edges & EdgeLeft))
                || (column == diagram.columns() - 1 && (diagram.edges & EdgeRight));
            cairo_set_line_width(cr, edge ? 2.0 : 1.2);
            cairo_move_to(cr, grid.x(column), top);
            cairo_line_to(cr, grid.x(column), bottom);
            cairo_stroke(cr);
        }
        for (int row = 0; row < diagram.rows(); ++row) {
            bool edge = (row == 0 && (diagram.edges & EdgeTop))
                || (row == diagram.rows() - 1 && (diagram.edges & EdgeBottom));
            cairo_set_line_width(cr, edge ? 2.0 : 1.2);
            cairo_move_to(cr, left, grid.y(row));
            cairo_line_to(cr, right, grid.y(row));
            cairo_stroke(cr);
        }
    }

    // Picks the mark shape from the cell character. Any other character, including '.', draws
    // nothing. save and restore keep this function's line width, join and cap out of later
    // drawing.
    void draw_mark(Canvas const& canvas, char kind, double x, double y, double size)
    {
        cairo_t* cr = canvas.cr();
        cairo_save(cr);
        cairo_set_line_width(cr, std::max(2.0, size * 0.16));
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        double r = size * 0.38;
        switch (kind) {
        case 't':
            canvas.set_colour(Colour::rgb(230, 50, 50));
            cairo_move_to(cr, x, y - r);
            cairo_line_to(cr, x + r * 0.95, y + r * 0.65);
            cairo_line_to(cr, x - r * 0.95, y + r * 0.65);
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        case 'x':
            canvas.set_colour(Colour::rgb(30, 90, 220));
            cairo_set_line_width(cr, std::max(2.5, size * 0.2));
            cairo_move_to(cr, x - r * 0.8, y - r * 0.8);
            cairo_line_to(cr, x + r * 0.8, y + r * 0.8);
            cairo_move_to(cr, x + r * 0.8, y - r * 0.8);
            cairo_line_to(cr, x - r * 0.8, y + r * 0.8);
            cairo_stroke(cr);
            break;
        case 'c':
            canvas.set_colour(Colour::rgb(20, 160, 80));
            cairo_arc(cr, x, y, r * 0.85, 0, 2 * M_PI);
            cairo_stroke(cr);
            break;
        case 'v':
            canvas.set_colour(Colour::rgb(230, 40, 90));
            cairo_arc(cr, x, y, r * 0.85, 0, 2 * M_PI);
            cairo_stroke(cr);
            cairo_arc(cr, x, y, r * 0.3, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        case 's':
            canvas.set_colour(Colour::rgb(40, 40, 40, 0.75));
            cairo_rectangle(cr, x - r * 0.55, y - r * 0.55, r * 1.1, r * 1.1);
            cairo_fill(cr);
            break;
        default:
            break;
        }
        cairo_restore(cr);
    }

    // The dot grows with the spacing but is never smaller than 2 pixels in radius.
    void draw_star(Canvas const& canvas, double x, double y, double spacing)
    {
        canvas.set_colour(s_line);
        cairo_arc(canvas.cr(), x, y, std::max(2.0, spacing * 0.11), 0, 2 * M_PI);
        cairo_fill(canvas.cr());
    }

    // A stone radius of 0.47 spacing leaves a thin gap between neighbouring stones. Cells are
    // drawn row by row, so the offset shadow of a stone can be covered by stones drawn after it.
    void draw_cells(Canvas const& canvas, Grid const& grid, Diagram const& diagram)
    {
        double radius = grid.spacing * 0.47;
        for (int row = 0; row < diagram.rows(); ++row) {
            for (int column = 0; column < diagram.columns(); ++column) {
                double x = grid.x(column);
                double y = grid.y(row);
                // The switch binds cell in its condition so each case can test which colour was
                // meant. '.' falls to default, where draw_mark draws nothing.
                switch (char cell = diagram.at(column, row)) {
                case '+':
                    draw_star(canvas, x, y, grid.spacing);
                    break;
                case 'X':
                case 'O':
                    draw_stone(canvas, x, y, radius,
                        cell == 'X' ? StoneColour::Black : StoneColour::White);
                    break;
                case 'b':
                case 'w':
                    draw_stone(canvas, x, y, radius,
                        cell == 'b' ? StoneColour::Black : StoneColour::White, 0.5);
                    break;
                default:
                    draw_mark(canvas, cell, x, y, grid.spacing);
                    break;
                }
            }
        }
    }

    // Counts UTF-8 code points by skipping continuation bytes, whose top two bits are 10. Example:
    // two CJK characters take six bytes and count as 2.
    int character_count(std::string const& utf8)
    {
        return static_cast<int>(std::count_if(utf8.begin(), utf8.end(),
            [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    }

    // Two-character labels get a smaller size (0.5 against 0.58 of the spacing). Text is white on
    // black stones, solid or faint, and dark everywhere else. The box is 0.72 spacing square,
    // centred on the point, and text_in_box shrinks the text further if its ink still does not
    // fit.
    void draw_labels(Canvas const& canvas, Grid const& grid, Diagram const& diagram)
    {
        for (auto const& label : diagram.labels) {
            char cell = diagram.at(label.column, label.row);
            TextStyle style;
            style.size = grid.spacing * (character_count(label.text) > 1 ? 0.5 : 0.58);
            style.weight = Weight::Bold;
            style.fill = (cell == 'X' || cell == 'b') ? Colour::rgb(255, 255, 255)
                                                      : Colour::rgb(20, 20, 20);
            double side = grid.spacing * 0.72;
            Box box { grid.x(label.column) - side / 2, grid.y(label.row) - side / 2, side, side };
            canvas.text_in_box(label.text, style, box);
        }
    }

} // namespace

// Out-of-range positions read as '.'. The column is checked against the row's own length, so a
// short row or a label off the diagram reads as empty.
char Diagram::at(int column, int row) const
{
    if (row < 0 || row >= rows() || column < 0 || column >= static_cast<int>(cells[row].size()))
        return '.';
    return cells[row][column];
}

// The shadow is offset down and right, with its alpha scaled by the stone's alpha. The radial
// highlight starts above and left of centre. Both gradient stops carry alpha so a faint stone
// stays translucent all over, and the outline width never drops below 0.8.
void draw_stone(
    Canvas const& canvas, double x, double y, double radius, StoneColour colour, double alpha)
{
    cairo_t* cr = canvas.cr();
    canvas.set_colour(Colour::rgb(0, 0, 0, 0.25 * alpha));
    cairo_arc(cr, x + radius * 0.12, y + radius * 0.16, radius, 0, 2 * M_PI);
    cairo_fill(cr);
    bool black = colour == StoneColour::Black;
    Colour inner = black ? Colour::rgb(110, 110, 120) : Colour::rgb(255, 255, 255);
    Colour outer = black ? Colour::rgb(10, 10, 14) : Colour::rgb(205, 205, 200);
    cairo_pattern_t* shade = cairo_pattern_create_radial(
        x - radius * 0.35, y - radius * 0.4, radius * 0.1, x, y, radius);
    cairo_pattern_add_color_stop_rgba(shade, 0, inner.r, inner.g, inner.b, alpha);
    cairo_pattern_add_color_stop_rgba(shade, 1, outer.r, outer.g, outer.b, alpha);
    cairo_arc(cr, x, y, radius, 0, 2 * M_PI);
    cairo_set_source(cr, shade);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(shade);
    canvas.set_colour(black ? Colour::rgb(0, 0, 0, alpha) : Colour::rgb(150, 150, 145, alpha));
    cairo_set_line_width(cr, std::max(0.8, radius * 0.06));
    cairo_stroke(cr);
}

// A diagram with fewer than two columns or rows draws nothing. The drawing order puts lines over
// wood, cells over lines and labels last, so labels sit on top of stones. save and restore keep
// the line cap set in draw_lines from reaching the caller.
void draw_diagram(Canvas const& canvas, Box const& area, Diagram const& diagram)
{
    if (diagram.columns() < 2 || diagram.rows() < 2)
        return;
    Grid grid = fit_grid(area, diagram);
    cairo_save(canvas.cr());
    draw_wood(canvas, grid);
    draw_lines(canvas, grid, diagram);
    draw_cells(canvas, grid, diagram);
    draw_labels(canvas, grid, diagram);
    cairo_restore(canvas.cr());
}

} // namespace picgen
