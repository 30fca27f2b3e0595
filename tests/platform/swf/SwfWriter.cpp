// Test-side SWF writer.
#include "SwfWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <tuple>

namespace swf_test {

// Writes the low `bits` bits of value, most significant first, opening a zero byte whenever the
// previous one is full. For example, ub(5, 3) on a fresh writer gives 0b10100000 with three bits
// used.
void BitWriter::ub(std::uint32_t value, unsigned bits)
{
    for (unsigned i = bits; i-- > 0;) {
        if (m_bit == 0)
            m_data.push_back(0);
        if ((value >> i) & 1u)
            m_data.back() |= static_cast<std::uint8_t>(0x80u >> m_bit);
        m_bit = (m_bit + 1) % 8;
    }
}

// Only the bit cursor resets. A partly filled byte keeps its zero padding, and the next ub opens a
// fresh byte.
void BitWriter::align()
{
    m_bit = 0;
}

void BitWriter::u8(std::uint8_t value)
{
    align();
    m_data.push_back(value);
}

// Little-endian: 0x1234 is written as 0x34 then 0x12.
void BitWriter::u16(std::uint16_t value)
{
    u8(value & 0xFF);
    u8(value >> 8);
}

// The low half goes first, so the whole value is little-endian.
void BitWriter::u32(std::uint32_t value)
{
    u16(value & 0xFFFF);
    u16(value >> 16);
}

void BitWriter::bytes(const Bytes& data)
{
    align();
    m_data.insert(m_data.end(), data.begin(), data.end());
}

// Writes the bytes of text, then a terminating zero byte.
void BitWriter::string(const std::string& text)
{
    for (char c : text)
        u8(static_cast<std::uint8_t>(c));
    u8(0);
}

// Aligns first so any trailing partial byte counts as complete. The returned reference belongs to
// this writer.
const Bytes& BitWriter::data()
{
    align();
    return m_data;
}

// Gives the smallest two's-complement width that holds every value, never below 1. A negative v
// needs the bits of -v - 1 plus a sign bit: 3 needs 3 bits (011), -4 has magnitude 3 and needs 3
// bits (100), and 0 or -1 need 1 bit. The 64-bit magnitude keeps INT32_MIN from overflowing.
unsigned signed_bits(std::initializer_list<std::int32_t> values)
{
    unsigned bits = 1;
    for (std::int32_t v : values) {
        std::int64_t magnitude = v < 0 ? -std::int64_t(v) - 1 : v;
        unsigned needed = 1;
        while (magnitude >> (needed - 1))
            ++needed;
        bits = std::max(bits, needed);
    }
    return bits;
}

// Unsigned width with no minimum: 0 gives 0, 1 gives 1, 2 gives 2, 4 gives 3.
unsigned unsigned_bits(std::uint32_t value)
{
    unsigned bits = 0;
    while (value >> bits)
        ++bits;
    return bits;
}

// Writes a 5-bit width, then four signed values at that width, byte-aligned on both sides.
void write_rect(BitWriter& out, const TwipRect& r)
{
    out.align();
    unsigned bits = signed_bits({ r.x_min, r.x_max, r.y_min, r.y_max });
    out.ub(bits, 5);
    for (std::int32_t v : { r.x_min, r.x_max, r.y_min, r.y_max })
        out.sb(v, bits);
    out.align();
}

namespace {

    // Converts to 16.16 fixed point with rounding: 1.0 gives 65536, and 4000 / 32768 gives 8000.
    std::int32_t fixed(double value)
    {
        return static_cast<std::int32_t>(std::lround(value * 65536.0));
    }

    // One 5-bit width, set by the wider of the two values, covers both.
    void write_pair(BitWriter& out, std::int32_t first, std::int32_t second)
    {
        unsigned bits = signed_bits({ first, second });
        out.ub(bits, 5);
        out.sb(first, bits);
        out.sb(second, bits);
    }

} // namespace

void write_matrix(BitWriter& out, const Matrix& m)
{
    out.align();
    // The scale and rotation pairs are written only when they differ from 1 and 0, and a flag bit
    // tells the reader which pairs follow.
    bool scale = m.a != 1 || m.d != 1;
    out.ub(scale, 1);
    if (scale)
        write_pair(out, fixed(m.a), fixed(m.d));
    bool rotate = m.b != 0 || m.c != 0;
    out.ub(rotate, 1);
    if (rotate)
        write_pair(out, fixed(m.b), fixed(m.c));
    // The translation is always written, truncated to whole twips. For (0, 0), a 5-bit width of 0
    // stands for two zero-width values.
    auto tx = static_cast<std::int32_t>(m.tx), ty = static_cast<std::int32_t>(m.ty);
    if (tx == 0 && ty == 0)
        out.ub(0, 5);
    else
        write_pair(out, tx, ty);
    out.align();
}

void write_colour_transform(BitWriter& out, const ColorTransform& cx)
{
    out.align();
    // Each half is written only when it differs from a default-constructed transform's, and its
    // flag tells the reader.
    bool add = cx.add != ColorTransform {}.add;
    bool mult = cx.mult != ColorTransform {}.mult;
    unsigned bits = 1;
    for (int i = 0; i < 4; ++i)
        bits = std::max({ bits, signed_bits({ mult ? cx.mult[i] : 0, add ? cx.add[i] : 0 }) });
    out.ub(add, 1);
    out.ub(mult, 1);
    out.ub(bits, 4);
    for (int i = 0; mult && i < 4; ++i)
        out.sb(cx.mult[i], bits);
    for (int i = 0; add && i < 4; ++i)
        out.sb(cx.add[i], bits);
    out.align();
}

Matrix translate(double x, double y)
{
    Matrix m;
    m.tx = x;
    m.ty = y;
    return m;
}

// Bodies under 63 bytes get a short header: code << 6 | length in one 16-bit word, so show_frame's
// empty body gives 0x0040. Otherwise the length field holds 0x3F and a 32-bit length follows;
// force_long picks that form for short bodies too.
Bytes tag(int code, const Bytes& body, bool force_long)
{
    BitWriter out;
    if (body.size() < 63 && !force_long) {
        out.u16(static_cast<std::uint16_t>((code << 6) | body.size()));
    } else {
        out.u16(static_cast<std::uint16_t>((code << 6) | 0x3F));
        out.u32(static_cast<std::uint32_t>(body.size()));
    }
    out.bytes(body);
    return out.data();
}

// Style indices are 1-based within the current group, which leaves 0 free for "none" in
// set_styles.
unsigned ShapeWriter::add_fill(Rgba colour)
{
    m_groups.back().fills.push_back({ colour, std::nullopt, {} });
    return static_cast<unsigned>(m_groups.back().fills.size());
}

unsigned ShapeWriter::add_linear_gradient(const Matrix& matrix, Rgba from, Rgba to)
{
    // A gradient uses colour as its first stop and keeps the second in `to`. Having a matrix is
    // what marks the fill as a gradient.
    m_groups.back().fills.push_back({ from, matrix, to });
    return static_cast<unsigned>(m_groups.back().fills.size());
}

unsigned ShapeWriter::add_line(std::uint16_t width, Rgba colour)
{
    m_groups.back().lines.emplace_back(width, colour);
    return static_cast<unsigned>(m_groups.back().lines.size());
}

// Records only the indices. They are written with the bit widths of the style group in force at
// that point.
void ShapeWriter::set_styles(unsigned fill0, unsigned fill1, unsigned line)
{
    m_records.push_back(
        { Record::Kind::Styles, std::int32_t(fill0), std::int32_t(fill1), std::int32_t(line) });
}

void ShapeWriter::begin_new_styles()
{
    // Stores the new group's index so tag_bytes can write the group at this spot. Later add_*
    // calls go into this group.
    m_records.push_back({ Record::Kind::NewStyles, std::int32_t(m_groups.size()) });
    m_groups.emplace_back();
}

void ShapeWriter::move_to(std::int32_t x, std::int32_t y)
{
    m_records.push_back({ Record::Kind::Move, x, y });
    m_x = x;
    m_y = y;
}

// Edges store deltas from the pen; from (0, 0), line_to(2000, 0) records (2000, 0).
void ShapeWriter::line_to(std::int32_t x, std::int32_t y)
{
    m_records.push_back({ Record::Kind::Line, x - m_x, y - m_y });
    m_x = x;
    m_y = y;
}

void ShapeWriter::curve_to(std::int32_t cx, std::int32_t cy, std::int32_t x, std::int32_t y)
{
    // The control point is stored relative to the pen, and the end point relative to the control
    // point.
    m_records.push_back({ Record::Kind::Curve, cx - m_x, cy - m_y, x - cx, y - cy });
    m_x = x;
    m_y = y;
}

// Draws four edges back to the start, clockwise on screen (y down) when x0 < x1 and y0 < y1.
void ShapeWriter::rectangle(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1)
{
    move_to(x0, y0);
    line_to(x1, y0);
    line_to(x1, y1);
    line_to(x0, y1);
    line_to(x0, y0);
}

std::pair<unsigned, unsigned> ShapeWriter::write_styles(
    BitWriter& out, const StyleGroup& group) const
{
    // Tag code 32 writes colours with alpha. Other codes write RGB only and drop c.a.
    bool rgba = m_code == 32;
    auto colour = [&](Rgba c) {
        out.u8(c.r);
        out.u8(c.g);
        out.u8(c.b);
        if (rgba)
            out.u8(c.a);
    };
    // The fill and line counts are single bytes.
    out.u8(static_cast<std::uint8_t>(group.fills.size()));
    for (const Fill& fill : group.fills) {
        if (!fill.gradient) {
            out.u8(0x00);
            colour(fill.colour);
            continue;
        }
        // 0x10 selects a linear gradient, followed by its matrix and stop list.
        out.u8(0x10);
        write_matrix(out, *fill.gradient);
        out.u8(2); // pad spread, RGB interpolation, two stops
        // Two stops, at ratios 0 and 255, holding the first colour and `to`.
        out.u8(0);
        colour(fill.colour);
        out.u8(255);
        colour(fill.to);
    }
    out.u8(static_cast<std::uint8_t>(group.lines.size()));
    for (auto [width, c] : group.lines) {
        out.u16(width);
        colour(c);
    }
    // Index widths follow from the counts: 2 fills need 2 bits, 1 line needs 1 bit, and none needs
    // 0. These widths stay in force until the next new-styles record.
    unsigned fill_bits = unsigned_bits(static_cast<std::uint32_t>(group.fills.size()));
    unsigned line_bits = unsigned_bits(static_cast<std::uint32_t>(group.lines.size()));
    out.ub(fill_bits, 4);
    out.ub(line_bits, 4);
    return { fill_bits, line_bits };
}

void ShapeWriter::write_record(
    BitWriter& out, const Record& r, unsigned fill_bits, unsigned line_bits) const
{
    switch (r.kind) {
    case Record::Kind::Styles:
        // A non-edge record with the line, fill-1 and fill-0 change bits set, so all three styles
        // are written each time and 0 clears a slot.
        out.ub(0b001110, 6);
        out.ub(r.a, fill_bits);
        out.ub(r.b, fill_bits);
        out.ub(r.c, line_bits);
        break;
    case Record::Kind::Move:
        // Only the move bit is set; the absolute target follows as a pair.
        out.ub(0b000001, 6);
        write_pair(out, r.a, r.b);
        break;
    case Record::Kind::Line: {
        // Edge widths are stored minus 2 in 4 bits, so at least 2 bits are used. For (2000, 0),
        // 2000 needs 12 bits, stored as 10.
        unsigned bits = std::max(2u, signed_bits({ r.a, r.b }));
        out.ub(0b11, 2);
        out.ub(bits - 2, 4);
        // A general line carries both deltas. Otherwise one flag says vertical (dx is 0) and only
        // that delta is written, so (0, 0) is written as a vertical 0.
        if (r.a != 0 && r.b != 0) {
            out.ub(1, 1);
            out.sb(r.a, bits);
            out.sb(r.b, bits);
        } else {
            out.ub(0, 1);
            out.ub(r.a == 0, 1);
            out.sb(r.a == 0 ? r.b : r.a, bits);
        }
        break;
    }
    case Record::Kind::NewStyles:
        break; // written by tag_bytes(), which tracks the bit widths
    case Record::Kind::Curve: {
        unsigned bits = std::max(2u, signed_bits({ r.a, r.b, r.c, r.d }));
        // A curved edge: four deltas at one shared width.
        out.ub(0b10, 2);
        out.ub(bits - 2, 4);
        for (std::int32_t v : { r.a, r.b, r.c, r.d })
            out.sb(v, bits);
        break;
    }
    }
}

Bytes ShapeWriter::tag_bytes() const
{
    BitWriter out;
    out.u16(m_id);
    // The bounds are fixed at 0..20000 twips on each axis, whatever the shape holds.
    write_rect(out, { 0, 20000, 0, 20000 });
    auto [fill_bits, line_bits] = write_styles(out, m_groups.front());
    for (const Record& r : m_records) {
        if (r.kind != Record::Kind::NewStyles) {
            write_record(out, r, fill_bits, line_bits);
            continue;
        }
        // Only the new-styles bit is set. The new arrays follow, and their widths govern the
        // records after them.
        out.ub(0b010000, 6);
        std::tie(fill_bits, line_bits) = write_styles(out, m_groups[r.a]);
    }
    // Six zero bits end the shape records.
    out.ub(0, 6);
    return tag(m_code, out.data());
}

Bytes button2_tag(std::uint16_t id, const std::vector<ButtonRecordSpec>& records,
    const std::vector<ButtonConditionSpec>& conditions)
{
    BitWriter list;
    for (const ButtonRecordSpec& r : records) {
        list.u8(r.states);
        list.u16(r.character);
        list.u16(r.depth);
        write_matrix(list, r.matrix);
        write_colour_transform(list, r.colour);
    }
    // A zero byte ends the record list.
    list.u8(0);
    BitWriter out;
    out.u16(id);
    // Flags byte, all bits clear.
    out.u8(0);
    // The offset counts from this 2-byte field to the first condition, so it is the list size + 2;
    // 0 means there are no conditions.
    out.u16(conditions.empty() ? 0 : static_cast<std::uint16_t>(list.data().size() + 2));
    out.bytes(list.data());
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        const ButtonConditionSpec& c = conditions[i];
        bool last = i + 1 == conditions.size();
        // The offset to the next condition covers its own 2 bytes, the 2 condition bytes, the
        // actions and the end byte: 4 + actions + 1. A value of 0 marks the last condition.
        out.u16(last ? 0 : static_cast<std::uint16_t>(4 + c.actions.size() + 1));
        // The transition flags fill the low byte of the little-endian 16-bit condition, and the
        // high byte is 0.
        out.u8(c.transitions);
        out.u8(0);
        out.bytes(c.actions);
        out.u8(0);
    }
    return tag(34, out.data());
}

Bytes action_play()
{
    return { 0x06 };
}

Bytes action_stop()
{
    return { 0x07 };
}

Bytes action_goto(std::uint16_t frame)
{
    // Action codes from 0x80 carry a 16-bit length, here 2, followed by the frame number in
    // little-endian order.
    return { 0x81, 0x02, 0x00, static_cast<std::uint8_t>(frame & 0xFF),
        static_cast<std::uint8_t>(frame >> 8) };
}

void MovieWriter::add(const Bytes& tag_record)
{
    m_tags.insert(m_tags.end(), tag_record.begin(), tag_record.end());
}

void MovieWriter::background(Rgba c)
{
    // RGB only; no alpha is written for the background.
    add(tag(9, { c.r, c.g, c.b }));
}

void MovieWriter::place(std::uint16_t depth, std::uint16_t character, std::optional<Matrix> matrix,
    std::optional<ColorTransform> colour)
{
    BitWriter out;
    // 0x02 says a character follows, 0x04 a matrix and 0x08 a colour transform. Without 0x01 this
    // is a new placement, not a change.
    out.u8(static_cast<std::uint8_t>(0x02 | (matrix ? 0x04 : 0) | (colour ? 0x08 : 0)));
    out.u16(depth);
    out.u16(character);
    if (matrix)
        write_matrix(out, *matrix);
    if (colour)
        write_colour_transform(out, *colour);
    add(tag(26, out.data()));
}

void MovieWriter::move(std::uint16_t depth, std::optional<Matrix> matrix,
    std::optional<std::uint16_t> character, std::optional<ColorTransform> colour)
{
    BitWriter out;
    // 0x01 changes whatever sits at this depth; a character is written only when one is given to
    // replace it.
    out.u8(static_cast<std::uint8_t>(
        0x01 | (character ? 0x02 : 0) | (matrix ? 0x04 : 0) | (colour ? 0x08 : 0)));
    out.u16(depth);
    if (character)
        out.u16(*character);
    if (matrix)
        write_matrix(out, *matrix);
    if (colour)
        write_colour_transform(out, *colour);
    add(tag(26, out.data()));
}

void MovieWriter::place_clip(std::uint16_t depth, std::uint16_t character, std::uint16_t clip_depth)
{
    BitWriter out;
    // 0x40 adds a clip depth, written straight after the character because no matrix or colour
    // precedes it.
    out.u8(0x40 | 0x02);
    out.u16(depth);
    out.u16(character);
    out.u16(clip_depth);
    add(tag(26, out.data()));
}

void MovieWriter::remove(std::uint16_t depth)
{
    add(tag(
        28, { static_cast<std::uint8_t>(depth & 0xFF), static_cast<std::uint8_t>(depth >> 8) }));
}

void MovieWriter::actions(const Bytes& records)
{
    Bytes body = records;
    // A zero byte ends the action list.
    body.push_back(0);
    add(tag(12, body));
}

void MovieWriter::label(const std::string& name)
{
    BitWriter out;
    out.string(name);
    add(tag(43, out.data()));
}

void MovieWriter::show_frame()
{
    add(tag(1, {}));
    // Counted so that bytes() can fill in the frame count when frame_count is unset.
    ++m_show_frames;
}

Bytes MovieWriter::bytes(bool compressed) const
{
    BitWriter body;
    write_rect(body, stage);
    body.u16(frame_rate_8_8);
    // A set frame_count replaces the number of show_frame calls in the header.
    body.u16(frame_count.value_or(m_show_frames));
    body.bytes(m_tags);
    // The end tag follows the last frame.
    body.bytes(tag(0, {}));
    const Bytes& plain = body.data();
    BitWriter out;
    // 'F' marks a plain movie and 'C' a zlib-compressed one, followed by 'W', 'S' and the version
    // byte.
    out.bytes({ static_cast<std::uint8_t>(compressed ? 'C' : 'F'), 'W', 'S', version });
    // The length counts the uncompressed body plus this 8-byte header, even when the body is
    // compressed.
    out.u32(static_cast<std::uint32_t>(plain.size() + 8));
    if (!compressed) {
        out.bytes(plain);
        return out.data();
    }
    // Only the body after the 8-byte header is deflated, at level 9. compress2 shrinks packed_size
    // to the real output length.
    uLongf packed_size = compressBound(plain.size());
    Bytes packed(packed_size);
    // A compression failure throws rather than returning a partial movie.
    if (compress2(packed.data(), &packed_size, plain.data(), plain.size(), 9) != Z_OK)
        throw std::runtime_error("deflate failed");
    packed.resize(packed_size);
    out.bytes(packed);
    return out.data();
}

Rgba rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // Alpha is 255, so every rgb colour is opaque.
    return { r, g, b, 255 };
}

} // namespace swf_test
