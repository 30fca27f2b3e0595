// Shape builder: fill and line styles plus StyleChange, Straight and Curved edge records.
#include "SwfShape.h"

#include <algorithm>
#include <cmath>

namespace lessongen {

// The index returned is the vector size after the push, so the first fill is 1. This keeps 0 free
// to mean "no fill" in the records.
int SwfShape::add_solid_fill(Rgba color)
{
    m_fills.push_back({ color });
    return static_cast<int>(m_fills.size());
}

int SwfShape::add_line_style(uint16_t width, Rgba color)
{
    m_lines.push_back({ width, color });
    // The widest line is kept so that bounds can grow by half its width.
    m_widest_line = std::max(m_widest_line, width);
    return static_cast<int>(m_lines.size());
}

// Consecutive style changes, such as set_fill0 followed by move_to, merge into one StyleChange
// record. A new record starts only after an edge. A second move_to before any edge overwrites the
// first.
SwfShape::Record& SwfShape::open_style_record()
{
    if (m_records.empty() || m_records.back().kind != Kind::Style)
        m_records.push_back({});
    return m_records.back();
}

void SwfShape::set_fill0(int index)
{
    auto& record = open_style_record();
    record.has_fill0 = true;
    record.fill0 = index;
}

void SwfShape::set_line(int index)
{
    auto& record = open_style_record();
    record.has_line = true;
    record.line = index;
}

void SwfShape::move_to(int32_t x, int32_t y)
{
    auto& record = open_style_record();
    record.has_move = true;
    record.a = x;
    record.b = y;
    m_x = x;
    m_y = y;
    include_point(x, y);
}

void SwfShape::line_to(int32_t x, int32_t y)
{
    // A zero-length line writes no record, so pen position and bounds stay unchanged.
    if (x == m_x && y == m_y)
        return;
    // Edges store deltas from the pen. For example, a pen at (100, 50) drawing to (100, 80) stores
    // a = 0, b = 30.
    m_records.push_back({ Kind::Straight, false, false, false, x - m_x, y - m_y });
    m_x = x;
    m_y = y;
    include_point(x, y);
}

void SwfShape::curve_to(int32_t control_x, int32_t control_y, int32_t x, int32_t y)
{
    if (x == m_x && y == m_y && control_x == m_x && control_y == m_y)
        return;
    // The control point is a delta from the pen, and the anchor is a delta from the control point,
    // not from the pen.
    m_records.push_back({ Kind::Curved, false, false, false, control_x - m_x, control_y - m_y,
        x - control_x, y - control_y });
    // The control point also enters the bounds, since a curve may bend toward it.
    include_point(control_x, control_y);
    m_x = x;
    m_y = y;
    include_point(x, y);
}

// The contour returns to its start point. With a zero width or height, the degenerate edges are
// dropped by line_to.
void SwfShape::add_rect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    move_to(x, y);
    line_to(x + width, y);
    line_to(x + width, y + height);
    line_to(x, y + height);
    line_to(x, y);
}

void SwfShape::add_polygon(const std::vector<std::pair<int32_t, int32_t>>& points)
{
    if (points.empty())
        return;
    move_to(points.front().first, points.front().second);
    for (size_t i = 1; i < points.size(); ++i)
        line_to(points[i].first, points[i].second);
    // This closing edge is dropped when the last point already equals the first.
    line_to(points.front().first, points.front().second);
}

void SwfShape::add_circle(int32_t center_x, int32_t center_y, int32_t radius)
{
    // Eight quadratic arcs of 45 degrees; the control point sits at radius / cos(22.5 degrees).
    constexpr double pi = 3.14159265358979323846;
    // A 45-degree arc needs its control point outside the circle. For a radius of 1000, cos(pi/8)
    // is about 0.924, giving a control radius of about 1082.
    double control_radius = radius / std::cos(pi / 8);
    auto at = [&](double angle, double r) {
        return std::pair<int32_t, int32_t> { center_x
                + static_cast<int32_t>(std::lround(r * std::cos(angle))),
            center_y + static_cast<int32_t>(std::lround(r * std::sin(angle))) };
    };
    auto start = at(0, radius);
    move_to(start.first, start.second);
    for (int i = 0; i < 8; ++i) {
        auto control = at((i + 0.5) * pi / 4, control_radius);
        // The last arc reuses the exact start point, so rounding cannot leave the contour open.
        auto end = i == 7 ? start : at((i + 1) * pi / 4, radius);
        curve_to(control.first, control.second, end.first, end.second);
    }
}

void SwfShape::include_point(int32_t x, int32_t y)
{
    // The first point seeds the bounds, so the default Rect never drags them toward the origin.
    if (!m_has_points) {
        m_edge_bounds = { x, x, y, y };
        m_has_points = true;
        return;
    }
    m_edge_bounds.x_min = std::min(m_edge_bounds.x_min, x);
    m_edge_bounds.x_max = std::max(m_edge_bounds.x_max, x);
    m_edge_bounds.y_min = std::min(m_edge_bounds.y_min, y);
    m_edge_bounds.y_max = std::max(m_edge_bounds.y_max, y);
}

Rect SwfShape::bounds() const
{
    // Strokes extend half their width past the edges. A widest line of 40 adds 20 on every side,
    // and integer division makes a width of 41 also add 20.
    int32_t half = m_widest_line / 2;
    return { m_edge_bounds.x_min - half, m_edge_bounds.x_max + half, m_edge_bounds.y_min - half,
        m_edge_bounds.y_max + half };
}

void SwfShape::write_styles(BitWriter& writer, int version) const
{
    auto write_count = [&](size_t count) {
        // Counts of 255 or more use the 0xFF escape followed by a u16 count, but only for version
        // 2 and up.
        if (count >= 0xFF && version >= 2) {
            writer.write_u8(0xFF);
            writer.write_u16(static_cast<uint16_t>(count));
            return;
        }
        writer.write_u8(static_cast<uint8_t>(count));
    };
    auto write_color = [&](Rgba color) {
        writer.write_u8(color.r);
        writer.write_u8(color.g);
        writer.write_u8(color.b);
        // Only version 3 carries alpha; earlier versions write RGB.
        if (version >= 3)
            writer.write_u8(color.a);
    };
    write_count(m_fills.size());
    for (const auto& fill : m_fills) {
        // Fill type 0x00 is a solid fill.
        writer.write_u8(0x00);
        write_color(fill.color);
    }
    write_count(m_lines.size());
    for (const auto& line : m_lines) {
        writer.write_u16(line.width);
        write_color(line.color);
    }
}

void SwfShape::write_record(
    BitWriter& writer, const Record& record, int fill_bits, int line_bits) const
{
    if (record.kind == Kind::Style) {
        // A leading 0 marks a non-edge record. The five flags then follow: NewStyles, LineStyle,
        // FillStyle1, FillStyle0 and MoveTo. Their fields are written move first, then fill 0,
        // then line.
        writer.write_ub(0, 1);
        writer.write_ub(0, 1); // NewStyles
        writer.write_ub(record.has_line ? 1 : 0, 1);
        writer.write_ub(0, 1); // FillStyle1
        writer.write_ub(record.has_fill0 ? 1 : 0, 1);
        writer.write_ub(record.has_move ? 1 : 0, 1);
        if (record.has_move) {
            // The move coordinates are absolute and share one width, held in a 5-bit field that is
            // at least 1.
            int bits = std::max({ 1, signed_bits(record.a), signed_bits(record.b) });
            writer.write_ub(static_cast<uint32_t>(bits), 5);
            writer.write_sb(record.a, bits);
            writer.write_sb(record.b, bits);
        }
        if (record.has_fill0)
            writer.write_ub(static_cast<uint32_t>(record.fill0), fill_bits);
        if (record.has_line)
            writer.write_ub(static_cast<uint32_t>(record.line), line_bits);
        return;
    }
    if (record.kind == Kind::Curved) {
        // The 4-bit field stores the width minus 2, so the minimum width is 2 and all four deltas
        // share it.
        int bits = std::max({ 2, signed_bits(record.a), signed_bits(record.b),
            signed_bits(record.c), signed_bits(record.d) });
        writer.write_ub(0b10, 2);
        writer.write_ub(static_cast<uint32_t>(bits - 2), 4);
        writer.write_sb(record.a, bits);
        writer.write_sb(record.b, bits);
        writer.write_sb(record.c, bits);
        writer.write_sb(record.d, bits);
        return;
    }
    writer.write_ub(0b11, 2);
    // A general line, flagged 1, is used only when both deltas are nonzero. Otherwise one
    // axis-aligned delta is enough. Both deltas cannot be zero here, since line_to drops
    // zero-length edges.
    if (record.a != 0 && record.b != 0) {
        int bits = std::max({ 2, signed_bits(record.a), signed_bits(record.b) });
        writer.write_ub(static_cast<uint32_t>(bits - 2), 4);
        writer.write_ub(1, 1);
        writer.write_sb(record.a, bits);
        writer.write_sb(record.b, bits);
        return;
    }
    // For example, a = 0 and b = 30 is written as vertical, with only the 30 stored.
    bool vertical = record.a == 0;
    int32_t delta = vertical ? record.b : record.a;
    int bits = std::max(2, signed_bits(delta));
    writer.write_ub(static_cast<uint32_t>(bits - 2), 4);
    writer.write_ub(0, 1);
    writer.write_ub(vertical ? 1 : 0, 1);
    writer.write_sb(delta, bits);
}

Bytes SwfShape::encode(int version, uint16_t id) const
{
    BitWriter writer;
    writer.write_u16(id);
    write_rect(writer, bounds());
    write_styles(writer, version);
    // The largest index used equals the style count, so the index widths come from the counts.
    // These widths must match those given to write_record.
    int fill_bits = unsigned_bits(static_cast<uint32_t>(m_fills.size()));
    int line_bits = unsigned_bits(static_cast<uint32_t>(m_lines.size()));
    writer.write_ub(static_cast<uint32_t>(fill_bits), 4);
    writer.write_ub(static_cast<uint32_t>(line_bits), 4);
    for (const auto& record : m_records)
        write_record(writer, record, fill_bits, line_bits);
    // Six zero bits read as a non-edge record with no flags set, which ends the shape.
    writer.write_ub(0, 6);
    return writer.take();
}

} // namespace lessongen
