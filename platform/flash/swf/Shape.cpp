// DefineShape reader: style arrays, shape records, and regrouping of edges per style.
#include "platform/flash/swf/Shape.h"

#include "platform/flash/swf/Reader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <unordered_map>

namespace platform::swf {

namespace {

    // Each curved edge becomes this many straight pieces when `contains` tests a point against it.
    // Straight edges are never split.
    constexpr int k_curve_steps = 8;

    // Holds references so that `read_style_arrays` appends straight into the shape's own vectors.
    // Each new array lands after the earlier ones, which `m_fill_base` and `m_line_base` depend
    // on.
    struct StyleArrays {
        std::vector<FillStyle>& fills;
        std::vector<LineStyle>& lines;
    };

    // A count byte of 0xFF is an escape to a following 16-bit count, but only when the extension
    // is allowed. For example, FF 2C 01 gives 300 with the extension and 255 without it, in which
    // case the next two bytes are left unread.
    std::uint16_t read_count(Reader& reader, bool extended_allowed)
    {
        std::uint16_t count = reader.u8();
        if (count == 0xFF && extended_allowed)
            count = reader.u16();
        return count;
    }

    Rgba read_colour(Reader& reader, int version)
    {
        // Only version 3 (tag 32) colours carry an alpha byte in the data.
        return version >= 3 ? read_rgba(reader) : read_rgb(reader);
    }

    void read_gradient(Reader& reader, int version, FillStyle& style, bool focal)
    {
        // The gradient's 4-bit fields are read only after realigning the reader. The 4-bit count
        // limits a gradient to 15 stops.
        reader.align();
        reader.ub(4); // spread and interpolation modes: pad and normal RGB are assumed
        unsigned count = reader.ub(4);
        for (unsigned i = 0; i < count; ++i) {
            GradientStop stop;
            stop.ratio = reader.u8();
            stop.colour = read_colour(reader, version);
            style.stops.push_back(stop);
        }
        // The focal variant has an extra 16-bit focal value, which is read and discarded so that
        // later fields stay in step.
        if (focal)
            reader.u16();
        // A gradient's plain colour is its first stop. With no stops it keeps whatever colour the
        // style held.
        if (!style.stops.empty())
            style.colour = style.stops.front().colour;
    }

    FillStyle read_fill_style(Reader& reader, int version)
    {
        FillStyle style;
        std::uint8_t type = reader.u8();
        if (type == 0x00) {
            style.colour = read_colour(reader, version);
        } else if (type == 0x10 || type == 0x12 || type == 0x13) {
            style.kind = type == 0x10 ? FillKind::LinearGradient : FillKind::RadialGradient;
            style.matrix = read_matrix(reader);
            read_gradient(reader, version, style, type == 0x13);
        } else {
            // 0x40..0x43 bitmaps; anything else is malformed and caught by the caller's checks.
            style.kind = FillKind::Bitmap;
            style.colour = { 0, 0, 0, 0 };
            style.bitmap_id = reader.u16();
            style.matrix = read_matrix(reader);
        }
        return style;
    }

    void read_style_arrays(Reader& reader, int version, StyleArrays out)
    {
        // Fill counts accept the 16-bit escape from version 2 on, while line counts always accept
        // it. Both loops stop at the first overrun, so a large count over truncated data ends
        // early instead of pushing thousands of styles read past the end.
        std::uint16_t fill_count = read_count(reader, version >= 2);
        for (unsigned i = 0; i < fill_count && !reader.overrun(); ++i)
            out.fills.push_back(read_fill_style(reader, version));
        std::uint16_t line_count = read_count(reader, true);
        for (unsigned i = 0; i < line_count && !reader.overrun(); ++i) {
            LineStyle line;
            line.width = reader.u16();
            line.colour = read_colour(reader, version);
            out.lines.push_back(line);
        }
    }

    std::uint64_t point_key(TwipPoint p)
    {
        // Both coordinates go through uint32 so that negative values keep their own bits instead
        // of sign-extending into the other half. For example, (-1, 0) packs to 0xFFFFFFFF00000000.
        return (std::uint64_t(std::uint32_t(p.x)) << 32) | std::uint32_t(p.y);
    }

    // Reorders edges so that connected ones follow each other and closed contours come out whole.
    std::vector<Edge> chain_edges(std::vector<Edge> edges)
    {
        // Maps each start point to the edges that begin there. Entries are erased as they are
        // looked at, so the whole chaining does work linear in the number of edges.
        std::unordered_multimap<std::uint64_t, std::size_t> by_start;
        by_start.reserve(edges.size());
        for (std::size_t i = 0; i < edges.size(); ++i)
            by_start.emplace(point_key(edges[i].from), i);
        std::vector<bool> used(edges.size(), false);
        // Returns the index of an unused edge that starts at `at`, or -1 if none is left. It
        // returns -2 when the entry it erased belonged to an edge already used, such as the edge
        // the outer loop began a contour with, which is never removed from the map.
        auto take_next = [&](TwipPoint at) -> std::ptrdiff_t {
            auto [first, last] = by_start.equal_range(point_key(at));
            for (auto it = first; it != last; ++it) {
                std::size_t index = it->second;
                by_start.erase(it);
                if (!used[index])
                    return static_cast<std::ptrdiff_t>(index);
                return -2; // stale entry removed; caller retries
            }
            return -1;
        };
        std::vector<Edge> chained;
        chained.reserve(edges.size());
        // Contours are started in the original edge order. Each one follows `to` to a matching
        // `from` until it returns to its start (closed) or finds no continuation (open, so the
        // next edge begins a new sub-path).
        for (std::size_t i = 0; i < edges.size(); ++i) {
            if (used[i])
                continue;
            std::size_t current = i;
            TwipPoint start = edges[i].from;
            for (;;) {
                used[current] = true;
                chained.push_back(edges[current]);
                TwipPoint end = edges[current].to;
                if (end == start)
                    break;
                std::ptrdiff_t next = -2;
                while (next == -2)
                    next = take_next(end);
                if (next < 0)
                    break;
                current = static_cast<std::size_t>(next);
            }
        }
        return chained;
    }

    // Coordinates stay in twips; a hostile file may push them past the int32 range, where they
    // saturate instead of overflowing.
    std::int32_t saturate(std::int64_t value)
    {
        // For example, 2147483000 + 1000 computed in 64 bits becomes INT32_MAX rather than
        // wrapping to a negative value.
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
    }

    TwipPoint offset(TwipPoint p, std::int32_t dx, std::int32_t dy)
    {
        return { saturate(std::int64_t(p.x) + dx), saturate(std::int64_t(p.y) + dy) };
    }

    TwipPoint midpoint(TwipPoint a, TwipPoint b)
    {
        // The sum is taken in 64 bits so that two large coordinates cannot overflow. Division
        // truncates toward zero, so (1 + 2) / 2 gives 1 and (-1 + -2) / 2 gives -1.
        return { saturate((std::int64_t(a.x) + b.x) / 2), saturate((std::int64_t(a.y) + b.y) / 2) };
    }

    Edge reversed(const Edge& edge)
    {
        // Swapping the ends and keeping the control point traces the same curve in the opposite
        // direction.
        return { edge.to, edge.control, edge.from, edge.curved };
    }

    // State of the shape-record walk.
    class RecordWalker {
    public:
        // The budget is a reference to the caller's counter, so every edge read here lowers it for
        // the caller too, even when the read later fails.
        RecordWalker(Shape& shape, int version, std::size_t& budget)
            : m_shape(shape)
            , m_version(version)
            , m_budget(budget)
        {
        }

        // Reads records up to the end record. False with `m_error` set on failure.
        bool walk(Reader& reader);
        // Keyed by 0-based global fill index. The ordered map is what makes `Shape::fills` come
        // out in ascending style order.
        std::map<std::uint32_t, std::vector<Edge>> m_fill_edges;
        std::vector<StyledPath> m_lines;
        // Stays MalformedTag unless the walk stops on the edge budget.
        ErrorCode m_error { ErrorCode::MalformedTag };

    private:
        bool read_style_change(Reader& reader, unsigned flags);
        void read_edge(Reader& reader, bool straight);
        void add_edge(const Edge& edge);
        std::uint32_t map_fill(std::uint32_t index) const;
        std::uint32_t map_line(std::uint32_t index) const;

        Shape& m_shape;
        int m_version;
        std::size_t& m_budget;
        TwipPoint m_pen;
        unsigned m_fill_bits { 0 }, m_line_bits { 0 };
        // The number of styles that came before the current style array. Record style indices are
        // 1-based within the latest array, so this base turns them into global indices.
        std::size_t m_fill_base { 0 }, m_line_base { 0 };
        std::uint32_t m_fill0 { 0 }, m_fill1 { 0 }, m_line { 0 }; // 1-based global, 0 = none
    };

    std::uint32_t RecordWalker::map_fill(std::uint32_t index) const
    {
        // Index 0, or an index past the styles read so far, selects no style. For example, with a
        // base of 3 and 5 fill styles, index 2 maps to 5 (style 4 counted from 0) and index 3 maps
        // to 0.
        if (index == 0 || m_fill_base + index > m_shape.fill_styles.size())
            return 0;
        return static_cast<std::uint32_t>(m_fill_base + index);
    }

    std::uint32_t RecordWalker::map_line(std::uint32_t index) const
    {
        if (index == 0 || m_line_base + index > m_shape.line_styles.size())
            return 0;
        return static_cast<std::uint32_t>(m_line_base + index);
    }

    bool RecordWalker::walk(Reader& reader)
    {
        // These two widths give the bit sizes of the style indices in style-change records. A new
        // style array resets them.
        m_fill_bits = reader.ub(4);
        m_line_bits = reader.ub(4);
        while (!reader.overrun()) {
            bool is_edge = reader.flag();
            if (is_edge) {
                read_edge(reader, reader.flag());
                // The walk fails as soon as the shared counter reaches zero after an edge. A
                // starting budget of N therefore admits N - 1 edges, and a budget of 0 fails on
                // the first edge.
                if (m_budget == 0) {
                    m_error = ErrorCode::TooLarge;
                    return false;
                }
                continue;
            }
            unsigned flags = reader.ub(5);
            // Five zero flag bits form the end record. The walk succeeds only if that record
            // itself was read within the data.
            if (flags == 0)
                return !reader.overrun();
            if (!read_style_change(reader, flags))
                return false;
        }
        // The data ran out before an end record.
        return false;
    }

    bool RecordWalker::read_style_change(Reader& reader, unsigned flags)
    {
        // The fields must be read in flag order (move-to, fill0, fill1, line, new styles) because
        // they follow each other in the bit stream. The move-to coordinates are absolute, not
        // relative to the pen.
        if (flags & 0x01) {
            unsigned bits = reader.ub(5);
            m_pen.x = reader.sb(bits);
            m_pen.y = reader.sb(bits);
        }
        if (flags & 0x02)
            m_fill0 = map_fill(reader.ub(m_fill_bits));
        if (flags & 0x04)
            m_fill1 = map_fill(reader.ub(m_fill_bits));
        if (flags & 0x08)
            m_line = map_line(reader.ub(m_line_bits));
        // A new style array makes later indices refer to it. Selections read earlier in this same
        // record are cleared, and the index widths are read again.
        if (flags & 0x10) {
            m_fill_base = m_shape.fill_styles.size();
            m_line_base = m_shape.line_styles.size();
            read_style_arrays(reader, m_version, { m_shape.fill_styles, m_shape.line_styles });
            m_fill0 = m_fill1 = m_line = 0;
            m_fill_bits = reader.ub(4);
            m_line_bits = reader.ub(4);
        }
        return !reader.overrun();
    }

    void RecordWalker::read_edge(Reader& reader, bool straight)
    {
        // The stored width is 2 less than the real field width. The stored value 0 means 2-bit
        // deltas.
        unsigned bits = reader.ub(4) + 2;
        Edge edge;
        edge.from = m_pen;
        if (straight) {
            std::int32_t dx = 0, dy = 0;
            // The first flag marks a general line with both deltas. Otherwise the second flag
            // chooses a vertical line (dy only) or a horizontal line (dx only).
            if (reader.flag()) {
                dx = reader.sb(bits);
                dy = reader.sb(bits);
            } else if (reader.flag()) {
                dy = reader.sb(bits);
            } else {
                dx = reader.sb(bits);
            }
            edge.to = offset(m_pen, dx, dy);
            edge.control = midpoint(edge.from, edge.to);
        } else {
            std::int32_t cx = reader.sb(bits), cy = reader.sb(bits);
            std::int32_t ax = reader.sb(bits), ay = reader.sb(bits);
            edge.curved = true;
            edge.control = offset(m_pen, cx, cy);
            // The anchor delta is relative to the control point, not to the pen.
            edge.to = offset(edge.control, ax, ay);
        }
        m_pen = edge.to;
        // The pen still moves when the edge ran past the data, but such an edge is never stored.
        if (!reader.overrun())
            add_edge(edge);
    }

    void RecordWalker::add_edge(const Edge& edge)
    {
        // The decrement is guarded so that a counter already at zero cannot wrap around.
        if (m_budget > 0)
            --m_budget;
        // A fill0 edge has its style on the other side, so it is reversed. That way the contours
        // of both styles run in a direction that `chain_edges` can link.
        if (m_fill0)
            m_fill_edges[m_fill0 - 1].push_back(reversed(edge));
        if (m_fill1)
            m_fill_edges[m_fill1 - 1].push_back(edge);
        if (!m_line)
            return;
        // Consecutive edges with the same line style share one path. Going back to an earlier
        // style opens a new path, which keeps the drawing order.
        if (m_lines.empty() || m_lines.back().style != m_line - 1)
            m_lines.push_back({ m_line - 1, {} });
        m_lines.back().edges.push_back(edge);
    }

    // Points of one edge, flattened, excluding its start.
    template<typename Visit>
    void flatten(const Edge& edge, Visit visit)
    {
        if (!edge.curved) {
            visit(double(edge.to.x), double(edge.to.y));
            return;
        }
        // The quadratic Bezier is evaluated at t = 1/8 … 8/8. The last point equals `to` exactly.
        for (int i = 1; i <= k_curve_steps; ++i) {
            double t = double(i) / k_curve_steps, u = 1 - t;
            double x = u * u * edge.from.x + 2 * u * t * edge.control.x + t * t * edge.to.x;
            double y = u * u * edge.from.y + 2 * u * t * edge.control.y + t * t * edge.to.y;
            visit(x, y);
        }
    }

    bool path_contains(const StyledPath& path, double x, double y)
    {
        bool inside = false;
        for (const Edge& edge : path.edges) {
            double px = edge.from.x, py = edge.from.y;
            flatten(edge, [&](double qx, double qy) {
                // This is an even-odd ray cast to the right, where each crossing flips `inside`.
                // The half-open test counts a shared vertex once and skips horizontal pieces, so
                // the division by qy - py never divides by zero.
                if ((py > y) != (qy > y) && x < px + (y - py) * (qx - px) / (qy - py))
                    inside = !inside;
                px = qx;
                py = qy;
            });
        }
        return inside;
    }

    double distance_to_segment(double x, double y, double ax, double ay, double bx, double by)
    {
        double dx = bx - ax, dy = by - ay;
        double length2 = dx * dx + dy * dy;
        double t
            = length2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length2, 0.0, 1.0) : 0.0;
        return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
    }

    bool line_contains(const StyledPath& path, double half_width, double x, double y)
    {
        for (const Edge& edge : path.edges) {
            double px = edge.from.x, py = edge.from.y;
            bool hit = false;
            flatten(edge, [&](double qx, double qy) {
                // Once a piece is within reach, the rest of the edge is still visited but no
                // longer measured.
                hit = hit || distance_to_segment(x, y, px, py, qx, qy) <= half_width;
                px = qx;
                py = qy;
            });
            if (hit)
                return true;
        }
        return false;
    }

} // namespace

bool Shape::contains(double x, double y) const
{
    for (const StyledPath& path : fills) {
        if (path_contains(path, x, y))
            return true;
    }
    for (const StyledPath& path : lines) {
        // A line style index out of range counts as width 0. The half-width has a floor of 10
        // twips, so a width of 6 tests at 10 and a width of 40 at 20, and hairlines stay hittable.
        double half = path.style < line_styles.size() ? line_styles[path.style].width / 2.0 : 0.0;
        if (line_contains(path, std::max(half, 10.0), x, y))
            return true;
    }
    return false;
}

std::size_t Shape::edge_count() const
{
    std::size_t count = 0;
    for (const StyledPath& path : fills)
        count += path.edges.size();
    for (const StyledPath& path : lines)
        count += path.edges.size();
    return count;
}

Result<Shape> read_shape(Reader& reader, int tag_code, std::size_t& edge_budget)
{
    // Tag 2 reads as version 1 and tag 22 as version 2. Every other code reads as version 3, which
    // enables alpha colours.
    int version = tag_code == 2 ? 1 : tag_code == 22 ? 2 : 3;
    Shape shape;
    shape.id = reader.u16();
    shape.bounds = read_rect(reader);
    read_style_arrays(reader, version, { shape.fill_styles, shape.line_styles });
    RecordWalker walker(shape, version, edge_budget);
    // If the initial style arrays already overran, the walk is skipped and the error stays
    // MalformedTag.
    if (reader.overrun() || !walker.walk(reader))
        return Error { walker.m_error, "shape " + std::to_string(shape.id) + " is malformed" };
    for (auto& [style, edges] : walker.m_fill_edges)
        shape.fills.push_back({ style, chain_edges(std::move(edges)) });
    shape.lines = std::move(walker.m_lines);
    return shape;
}

} // namespace platform::swf
