// Value types of SWF records: colours, rectangles and points in twips, the placement matrix and
// the colour transform, with their readers.
#pragma once

#include <array>
#include <cstdint>

namespace platform::swf {

class Reader;

inline constexpr int k_twips_per_pixel = 20;

struct Rgba {
    std::uint8_t r { 0 }, g { 0 }, b { 0 }, a { 255 };
    bool operator==(const Rgba&) const = default;
};

struct TwipPoint {
    std::int32_t x { 0 }, y { 0 };
    bool operator==(const TwipPoint&) const = default;
};

// RECT record; the stage is (0, width, 0, height) in twips.
struct TwipRect {
    std::int32_t x_min { 0 }, x_max { 0 }, y_min { 0 }, y_max { 0 };
    std::int32_t width() const { return x_max - x_min; }
    std::int32_t height() const { return y_max - y_min; }
    bool operator==(const TwipRect&) const = default;
};

// Affine map of a placement: x' = a·x + c·y + tx, y' = b·x + d·y + ty (translation in twips).
struct Matrix {
    double a { 1 }, b { 0 }, c { 0 }, d { 1 }, tx { 0 }, ty { 0 };

    void apply(double x, double y, double& out_x, double& out_y) const;
    // This map after `inner`: result(p) = this(inner(p)).
    Matrix multiplied(const Matrix& inner) const;
    // False when the matrix cannot be inverted (zero scale).
    bool invert(Matrix& out) const;
    bool operator==(const Matrix&) const = default;
};

// Colour transform with alpha: c' = clamp(c·mult/256 + add), per channel R, G, B, A.
struct ColorTransform {
    std::array<std::int16_t, 4> mult { 256, 256, 256, 256 };
    std::array<std::int16_t, 4> add { 0, 0, 0, 0 };

    Rgba apply(Rgba colour) const;
    // This transform after `inner`.
    ColorTransform combined(const ColorTransform& inner) const;
    bool is_identity() const { return *this == ColorTransform {}; }
    bool operator==(const ColorTransform&) const = default;
};

TwipRect read_rect(Reader& reader);
Matrix read_matrix(Reader& reader);
// CXFORMWITHALPHA when `with_alpha`, else CXFORM (alpha left untouched).
ColorTransform read_color_transform(Reader& reader, bool with_alpha);
Rgba read_rgb(Reader& reader);
Rgba read_rgba(Reader& reader);

} // namespace platform::swf
