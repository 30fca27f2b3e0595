// lessongen_preview: draws one frame of a written cartoon to a PNG, for looking at the lessons.
// It understands exactly what lessongen writes: solid-fill shapes, buttons, place/remove.
#include "SwfSummary.h"

#include <cairo.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using lessongen::Bytes;

// Reads bit fields most significant bit first, and byte fields little-endian after aligning to a
// byte. Reading past the end yields zero bits instead of failing.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    uint32_t ub(int bits)
    {
        uint32_t value = 0;
        for (int i = 0; i < bits; ++i) {
            size_t byte = m_bit / 8;
            uint32_t bit = byte < m_size ? (m_data[byte] >> (7 - m_bit % 8)) & 1u : 0u;
            value = (value << 1) | bit;
            ++m_bit;
        }
        return value;
    }
    int32_t sb(int bits)
    {
        uint32_t raw = ub(bits);
        // Sign-extends a `bits`-wide field: with 3 bits, raw 0b101 has its top bit set, so all
        // higher bits are set and it reads as -3.
        if (bits > 0 && (raw >> (bits - 1)) & 1u)
            raw |= bits >= 32 ? 0 : ~0u << bits;
        return static_cast<int32_t>(raw);
    }
    // Rounds up to the next byte boundary; it does nothing when already aligned.
    void align() { m_bit = (m_bit + 7) / 8 * 8; }
    uint8_t u8()
    {
        align();
        return static_cast<uint8_t>(ub(8));
    }
    uint16_t u16()
    {
        uint16_t low = u8();
        return static_cast<uint16_t>(low | (u8() << 8));
    }
    uint32_t u32()
    {
        uint32_t low = u16();
        return low | (static_cast<uint32_t>(u16()) << 16);
    }
    // A partly read byte counts as consumed. skip_bytes moves forward from there, so on a fresh
    // reader it seeks to an absolute offset.
    size_t byte_offset() const { return (m_bit + 7) / 8; }
    void skip_bytes(size_t count) { m_bit = (byte_offset() + count) * 8; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_bit { 0 };
};

struct Matrix {
    double scale { 1 };
    double x { 0 };
    double y { 0 };
};

// Keeps only the horizontal scale (16.16 fixed point) and the translation in twips. The vertical
// scale and the rotate terms are read and discarded, so shapes are drawn with uniform scale and no
// rotation.
Matrix read_matrix(BitReader& r)
{
    r.align();
    Matrix m;
    if (r.ub(1)) {
        int bits = static_cast<int>(r.ub(5));
        m.scale = r.sb(bits) / 65536.0;
        r.sb(bits);
    }
    if (r.ub(1)) {
        int bits = static_cast<int>(r.ub(5));
        r.sb(bits);
        r.sb(bits);
    }
    int bits = static_cast<int>(r.ub(5));
    m.x = r.sb(bits);
    m.y = r.sb(bits);
    r.align();
    return m;
}

// A move, or an edge ending at (x, y), in absolute shape twips; curves are quadratic with control
// point (cx, cy).
struct Segment {
    bool move;
    bool curve;
    double cx, cy, x, y;
};

struct StyledPath {
    uint8_t r, g, b, a;
    std::vector<Segment> segments;
};

struct Shape {
    std::vector<StyledPath> fills;
};

// Skips the character id and bounds, keeps each fill's RGBA colour (dropping its type byte), skips
// each 6-byte line style, then walks the shape records. Only edges drawn with fill style 0 are
// kept, in that fill's path; fill-1 and line-style indices are read and ignored.
Shape read_shape(const uint8_t* data, size_t size)
{
    BitReader r(data, size);
    r.u16();
    int bits = static_cast<int>(r.ub(5));
    for (int i = 0; i < 4; ++i)
        r.sb(bits);
    r.align();
    Shape shape;
    size_t fills = r.u8();
    // A count of 0xFF escapes to a 16-bit count.
    if (fills == 0xFF)
        fills = r.u16();
    for (size_t i = 0; i < fills; ++i) {
        r.u8();
        StyledPath path { r.u8(), r.u8(), r.u8(), r.u8(), {} };
        shape.fills.push_back(path);
    }
    size_t lines = r.u8();
    if (lines == 0xFF)
        lines = r.u16();
    for (size_t i = 0; i < lines; ++i) {
        r.u16();
        r.u32();
    }
    int fill_bits = static_cast<int>(r.ub(4));
    int line_bits = static_cast<int>(r.ub(4));
    int fill0 = 0;
    double x = 0, y = 0;
    bool need_move = true;
    // Edges reach this while the pen is still at their start, since x and y advance only after the
    // call, so the move inserted after a style change or pen move opens the subpath there. Edges
    // with fill 0 unset, or with an index past the fill table, are dropped.
    auto add = [&](Segment s) {
        if (fill0 <= 0 || fill0 > static_cast<int>(shape.fills.size()))
            return;
        auto& segments = shape.fills[static_cast<size_t>(fill0 - 1)].segments;
        if (need_move)
            segments.push_back({ true, false, 0, 0, s.move ? s.x : x, s.move ? s.y : y });
        need_move = false;
        if (!s.move)
            segments.push_back(s);
    };
    while (true) {
        if (r.ub(1) == 0) {
            // Style-change record: bit 1 moves the pen, bit 2 sets fill 0, bit 4 sets fill 1, bit
            // 8 sets the line style; all five flags clear ends the shape.
            uint32_t flags = r.ub(5);
            if (flags == 0)
                break;
            if (flags & 1) {
                int move_bits = static_cast<int>(r.ub(5));
                x = r.sb(move_bits);
                y = r.sb(move_bits);
                need_move = true;
            }
            if (flags & 2) {
                fill0 = static_cast<int>(r.ub(fill_bits));
                need_move = true;
            }
            if (flags & 4)
                r.ub(fill_bits);
            if (flags & 8)
                r.ub(line_bits);
            continue;
        }
        bool straight = r.ub(1);
        // Edge deltas use 2 more bits than the 4-bit field states. A straight edge carries both
        // deltas, or a flag picks dy alone or dx alone.
        int edge_bits = static_cast<int>(r.ub(4)) + 2;
        if (straight) {
            double dx = 0, dy = 0;
            if (r.ub(1)) {
                dx = r.sb(edge_bits);
                dy = r.sb(edge_bits);
            } else if (r.ub(1)) {
                dy = r.sb(edge_bits);
            } else {
                dx = r.sb(edge_bits);
            }
            add({ false, false, 0, 0, x + dx, y + dy });
            x += dx;
            y += dy;
            continue;
        }
        // A curve stores its control point relative to the pen and its anchor relative to the
        // control point.
        double cx = x + r.sb(edge_bits);
        double cy = y + r.sb(edge_bits);
        double ax = cx + r.sb(edge_bits);
        double ay = cy + r.sb(edge_bits);
        add({ false, true, cx, cy, ax, ay });
        x = ax;
        y = ay;
    }
    return shape;
}

// Dividing by 20 turns twips into pixels, and the placement's scale is applied on top. Each fill
// is filled on its own with the even-odd rule, so nested subpaths of one colour leave holes.
void draw_shape(cairo_t* cr, const Shape& shape, const Matrix& m)
{
    cairo_save(cr);
    cairo_translate(cr, m.x / 20.0, m.y / 20.0);
    cairo_scale(cr, m.scale / 20.0, m.scale / 20.0);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    for (const auto& fill : shape.fills) {
        cairo_new_path(cr);
        double px = 0, py = 0;
        for (const auto& s : fill.segments) {
            if (s.move) {
                cairo_move_to(cr, s.x, s.y);
            } else if (s.curve) {
                // Raises the quadratic to a cubic: each cubic control point lies two thirds of the
                // way from an end point towards the quadratic control point.
                cairo_curve_to(cr, px + 2.0 / 3 * (s.cx - px), py + 2.0 / 3 * (s.cy - py),
                    s.x + 2.0 / 3 * (s.cx - s.x), s.y + 2.0 / 3 * (s.cy - s.y), s.x, s.y);
            } else {
                cairo_line_to(cr, s.x, s.y);
            }
            px = s.x;
            py = s.y;
        }
        cairo_set_source_rgba(cr, fill.r / 255.0, fill.g / 255.0, fill.b / 255.0, fill.a / 255.0);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: lessongen_preview movie.swf frame out.png\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 8) {
        std::fprintf(stderr, "lessongen_preview: cannot read %s\n", argv[1]);
        return 1;
    }
    // Bytes 4 to 7 hold the total file length, including the 8-byte header, so the inflated body
    // is that length less 8.
    uint32_t length
        = file[4] | (file[5] << 8) | (file[6] << 16) | (static_cast<uint32_t>(file[7]) << 24);
    Bytes body(length - 8);
    uLongf size = static_cast<uLongf>(body.size());
    // Only the zlib-compressed form, marked by 'C', is read.
    if (file[0] != 'C'
        || uncompress(body.data(), &size, file.data() + 8, static_cast<uLong>(file.size() - 8))
            != Z_OK) {
        std::fprintf(stderr, "lessongen_preview: not a CWS file\n");
        return 1;
    }
    long wanted = std::atol(argv[2]);
    BitReader r(body.data(), body.size());
    // Skips the frame rectangle and the two 16-bit fields after it, leaving the reader at the
    // first tag.
    int bits = static_cast<int>(r.ub(5));
    for (int i = 0; i < 4; ++i)
        r.sb(bits);
    r.align();
    r.u16();
    r.u16();
    std::map<uint16_t, Shape> shapes;
    std::map<uint16_t, std::pair<uint16_t, Matrix>> display;
    long frame = 0;
    while (r.byte_offset() + 2 <= body.size()) {
        uint16_t header = r.u16();
        // The upper 10 bits are the tag code and the lower 6 the length; a length of 0x3F means a
        // 32-bit length follows.
        uint16_t code = header >> 6;
        uint32_t tag_length = header & 0x3F;
        if (tag_length == 0x3F)
            tag_length = r.u32();
        size_t start = r.byte_offset();
        const uint8_t* payload = body.data() + start;
        if (code == 0)
            break;
        if (code == 32) {
            uint16_t id = static_cast<uint16_t>(payload[0] | (payload[1] << 8));
            shapes[id] = read_shape(payload, tag_length);
        } else if (code == 34) {
            uint16_t id = static_cast<uint16_t>(payload[0] | (payload[1] << 8));
            // A button is drawn as the shape whose id sits at bytes 6 and 7 of its tag; if that id
            // is unknown, an empty shape is copied.
            uint16_t face = static_cast<uint16_t>(payload[6] | (payload[7] << 8));
            shapes[id] = shapes[face];
        } else if (code == 26) {
            BitReader p(payload, tag_length);
            uint8_t flags = p.u8();
            uint16_t depth = p.u16();
            // Creates or updates the entry at this depth; a tag without the character or matrix
            // flag keeps the earlier value.
            auto& entry = display[depth];
            if (flags & 2)
                entry.first = p.u16();
            if (flags & 4)
                entry.second = read_matrix(p);
        } else if (code == 28) {
            display.erase(static_cast<uint16_t>(payload[0] | (payload[1] << 8)));
        } else if (code == 1) {
            // Stops at the frame end numbered `wanted`, counting from 0, so the display holds what
            // that frame shows. For a shorter movie the loop runs to the end and `frame` ends at
            // the number of frames.
            if (frame == wanted)
                break;
            ++frame;
        }
        r.skip_bytes(0);
        r = BitReader(body.data(), body.size());
        // Each tag is skipped by its stated length from the start of its payload, however much of
        // it was parsed.
        r.skip_bytes(start + tag_length);
    }
    // A fixed 800 by 600 canvas, filled with a light background before drawing.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 800, 600);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 250 / 255.0, 240 / 255.0, 220 / 255.0);
    cairo_paint(cr);
    // The map iterates by increasing depth, so higher depths are painted over lower ones.
    for (const auto& [depth, entry] : display) {
        auto found = shapes.find(entry.first);
        if (found != shapes.end())
            draw_shape(cr, found->second, entry.second);
    }
    cairo_surface_write_to_png(surface, argv[3]);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    std::printf("frame %ld, %zu objects\n", frame, display.size());
    // Setting this variable also prints each depth's character id and translation in twips.
    if (std::getenv("LESSONGEN_PREVIEW_LIST")) {
        for (const auto& [depth, entry] : display)
            std::printf("depth %u character %u at %.0f,%.0f\n", depth, entry.first, entry.second.x,
                entry.second.y);
    }
    return 0;
}
