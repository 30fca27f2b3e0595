// Go board diagrams: a window onto a board, its stones, marks and labels, drawn with Cairo.
#pragma once

#include "Canvas.h"

#include <string>
#include <vector>

namespace picgen {

// Cell characters of a diagram row:
//   '.' empty   '+' star point   'X' black   'O' white   'b'/'w' faint black/white (a suggested
//   move) 't' triangle (a liberty)   'x' cross (a forbidden point)   'c' circle (an eye)   's'
//   square (area)
struct Label {
    int column { 0 };
    int row { 0 };
    std::string text; // UTF-8, one or two characters
};

enum EdgeFlags : unsigned {
    EdgeLeft = 1,
    EdgeTop = 2,
    EdgeRight = 4,
    EdgeBottom = 8,
    EdgeAll = 15,
};

struct Diagram {
    std::vector<std::string> cells; // rows top to bottom, all of one length
    unsigned edges { EdgeAll }; // which sides are the real board edge; the others run on
    std::vector<Label> labels;

    int columns() const { return cells.empty() ? 0 : static_cast<int>(cells[0].size()); }
    int rows() const { return static_cast<int>(cells.size()); }
    char at(int column, int row) const;
};

enum class StoneColour { Black, White };

// A shaded stone; alpha below 1 gives a faint, suggested stone.
void draw_stone(Canvas const& canvas, double x, double y, double radius, StoneColour colour,
    double alpha = 1.0);

// Draws the wooden board and the diagram centred in the area, as large as fits.
void draw_diagram(Canvas const& canvas, Box const& area, Diagram const& diagram);

} // namespace picgen
