// Colour, rectangle, matrix and colour-transform records.
#include "platform/flash/swf/Geometry.h"

#include "platform/flash/swf/Reader.h"

#include <algorithm>
#include <cmath>

namespace platform::swf {

void Matrix::apply(double x, double y, double& out_x, double& out_y) const
{
    out_x = a * x + c * y + tx;
    out_y = b * x + d * y + ty;
}

// The point passes through inner first. The inner translation is mapped by this linear part, and
// then this translation is added.
Matrix Matrix::multiplied(const Matrix& inner) const
{
    Matrix m;
    m.a = a * inner.a + c * inner.b;
    m.b = b * inner.a + d * inner.b;
    m.c = a * inner.c + c * inner.d;
    m.d = b * inner.c + d * inner.d;
    m.tx = a * inner.tx + c * inner.ty + tx;
    m.ty = b * inner.tx + d * inner.ty + ty;
    return m;
}

// A determinant that is not finite or is below 1e-12 in size (zero scale, NaN) returns false and
// leaves out unchanged. The translation is the negated inverse linear part applied to (tx, ty).
bool Matrix::invert(Matrix& out) const
{
    double det = a * d - b * c;
    if (!std::isfinite(det) || std::abs(det) < 1e-12)
        return false;
    out.a = d / det;
    out.b = -b / det;
    out.c = -c / det;
    out.d = a / det;
    out.tx = -(out.a * tx + out.c * ty);
    out.ty = -(out.b * tx + out.d * ty);
    return true;
}

namespace {

    std::uint8_t clamp_channel(int value)
    {
        return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
    }

    std::int16_t clamp_term(long value)
    {
        return static_cast<std::int16_t>(std::clamp(value, -32768L, 32767L));
    }

} // namespace

// Uses integer arithmetic, truncated toward zero. Channel 200 with mult 128 and add 10 gives
// 200·128/256 + 10 = 110. A negative mult clamps to 0, and a large add clamps to 255.
Rgba ColorTransform::apply(Rgba colour) const
{
    std::array<int, 4> in { colour.r, colour.g, colour.b, colour.a };
    std::array<std::uint8_t, 4> out {};
    for (int i = 0; i < 4; ++i)
        out[i] = clamp_channel(in[i] * mult[i] / 256 + add[i]);
    return { out[0], out[1], out[2], out[3] };
}

// The multipliers multiply, divided by 256. The inner add is scaled by this multiplier before this
// add is summed. Each term is clamped to the int16 range, so extreme chains saturate instead of
// wrapping.
ColorTransform ColorTransform::combined(const ColorTransform& inner) const
{
    ColorTransform result;
    for (int i = 0; i < 4; ++i) {
        result.mult[i] = clamp_term(long(mult[i]) * inner.mult[i] / 256);
        result.add[i] = clamp_term(long(inner.add[i]) * mult[i] / 256 + add[i]);
    }
    return result;
}

// A RECT is bit-packed. It starts on a byte boundary, has a 5-bit field width and then four signed
// fields, and the next record starts on a fresh byte.
TwipRect read_rect(Reader& reader)
{
    reader.align();
    unsigned bits = reader.ub(5);
    TwipRect rect;
    rect.x_min = reader.sb(bits);
    rect.x_max = reader.sb(bits);
    rect.y_min = reader.sb(bits);
    rect.y_max = reader.sb(bits);
    reader.align();
    return rect;
}

// Scale and rotate/skew are each optional, behind a flag, and keep identity values when absent.
// The translation always follows, with its own width.
Matrix read_matrix(Reader& reader)
{
    reader.align();
    Matrix m;
    if (reader.flag()) {
        unsigned bits = reader.ub(5);
        m.a = reader.fb(bits);
        m.d = reader.fb(bits);
    }
    if (reader.flag()) {
        unsigned bits = reader.ub(5);
        m.b = reader.fb(bits);
        m.c = reader.fb(bits);
    }
    unsigned bits = reader.ub(5);
    m.tx = reader.sb(bits);
    m.ty = reader.sb(bits);
    reader.align();
    return m;
}

// The flags come add first, then mult, but the mult values are stored before the add values.
// Without alpha, only three channels are read, so alpha keeps mult 256 and add 0.
ColorTransform read_color_transform(Reader& reader, bool with_alpha)
{
    reader.align();
    ColorTransform cx;
    bool has_add = reader.flag();
    bool has_mult = reader.flag();
    unsigned bits = reader.ub(4);
    int channels = with_alpha ? 4 : 3;
    for (int i = 0; has_mult && i < channels; ++i)
        cx.mult[i] = static_cast<std::int16_t>(reader.sb(bits));
    for (int i = 0; has_add && i < channels; ++i)
        cx.add[i] = static_cast<std::int16_t>(reader.sb(bits));
    reader.align();
    return cx;
}

Rgba read_rgb(Reader& reader)
{
    Rgba c;
    c.r = reader.u8();
    c.g = reader.u8();
    c.b = reader.u8();
    return c;
}

Rgba read_rgba(Reader& reader)
{
    Rgba c = read_rgb(reader);
    c.a = reader.u8();
    return c;
}

} // namespace platform::swf
