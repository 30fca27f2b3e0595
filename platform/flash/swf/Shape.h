// Shapes of DefineShape, DefineShape2 and DefineShape3: fill and line styles, and the edges
// regrouped per style so that a renderer can fill each style with the even-odd rule.
#pragma once

#include "platform/flash/swf/Geometry.h"
#include "platform/flash/swf/Result.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::swf {

class Reader;

enum class FillKind : std::uint8_t { Solid, LinearGradient, RadialGradient, Bitmap };

struct GradientStop {
    std::uint8_t ratio { 0 }; // 0..255 along the gradient
    Rgba colour;
};

struct FillStyle {
    FillKind kind { FillKind::Solid };
    Rgba colour; // solid colour; for other kinds a stand-in colour
    Matrix matrix; // gradient square or bitmap to shape space
    std::vector<GradientStop> stops; // gradients only
    std::uint16_t bitmap_id { 0 }; // bitmaps only (not drawn)
};

struct LineStyle {
    std::uint16_t width { 0 }; // twips
    Rgba colour;
};

// One edge in shape space (twips). A straight edge has control == midpoint of from and to.
struct Edge {
    TwipPoint from, control, to;
    bool curved { false };
};

// The edges of one style. Connected edges follow each other; a new sub-path starts wherever an
// edge's `from` differs from the previous edge's `to`. Fill paths hold closed contours where the
// data allows (FillStyle0 edges are reversed so that both sides chain).
struct StyledPath {
    std::uint32_t style { 0 }; // 0-based index into fill_styles or line_styles
    std::vector<Edge> edges;
};

struct Shape {
    std::uint16_t id { 0 };
    TwipRect bounds;
    std::vector<FillStyle> fill_styles;
    std::vector<LineStyle> line_styles;
    std::vector<StyledPath> fills; // ascending style index
    std::vector<StyledPath> lines; // in drawing order

    // True when the point (shape twips) lies in a fill (even-odd) or on a line.
    bool contains(double x, double y) const;
    std::size_t edge_count() const;
};

// Reads a DefineShape body (tag 2, 22 or 32). `edge_budget` is decreased by the edges read; the
// read fails with TooLarge when it runs out.
Result<Shape> read_shape(Reader& reader, int tag_code, std::size_t& edge_budget);

} // namespace platform::swf
