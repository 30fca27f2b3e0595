// A tiny SWF writer for tests: bit packing, records and tags, shapes, buttons and whole movies,
// so each test builds exactly the movie it needs.
#pragma once

#include "platform/flash/swf/Geometry.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace swf_test {

using Bytes = std::vector<std::uint8_t>;
using platform::swf::ColorTransform;
using platform::swf::Matrix;
using platform::swf::Rgba;
using platform::swf::TwipRect;

class BitWriter {
public:
    void ub(std::uint32_t value, unsigned bits);
    void sb(std::int32_t value, unsigned bits) { ub(static_cast<std::uint32_t>(value), bits); }
    void align();
    void u8(std::uint8_t value);
    void u16(std::uint16_t value);
    void u32(std::uint32_t value);
    void bytes(const Bytes& data);
    void string(const std::string& text);
    const Bytes& data();

private:
    Bytes m_data;
    unsigned m_bit { 0 };
};

// Smallest SB width holding every value (at least 1).
unsigned signed_bits(std::initializer_list<std::int32_t> values);
unsigned unsigned_bits(std::uint32_t value);

void write_rect(BitWriter& out, const TwipRect& rect);
void write_matrix(BitWriter& out, const Matrix& m);
void write_colour_transform(BitWriter& out, const ColorTransform& cx);
Matrix translate(double x, double y);

// One tag record; long form when the body needs it or `force_long`.
Bytes tag(int code, const Bytes& body, bool force_long = false);

class ShapeWriter {
public:
    explicit ShapeWriter(std::uint16_t id, int tag_code = 32)
        : m_id(id)
        , m_code(tag_code)
    {
    }
    // Style indices returned are 1-based, as the records use them.
    unsigned add_fill(Rgba colour);
    // Linear gradient from `from` at the gradient square's left edge to `to` at its right edge;
    // `matrix` maps the square (-16384..16384 twips) into shape space.
    unsigned add_linear_gradient(const Matrix& matrix, Rgba from, Rgba to);
    unsigned add_line(std::uint16_t width, Rgba colour);
    void set_styles(unsigned fill0, unsigned fill1, unsigned line);
    // A style-change record with new style arrays: later add_fill/add_line calls fill them, and
    // their indices count from 1 again.
    void begin_new_styles();
    void move_to(std::int32_t x, std::int32_t y);
    void line_to(std::int32_t x, std::int32_t y);
    void curve_to(std::int32_t cx, std::int32_t cy, std::int32_t x, std::int32_t y);
    // Axis-aligned rectangle outline as four straight edges from (x0, y0).
    void rectangle(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
    Bytes tag_bytes() const;

private:
    struct Record {
        enum class Kind { Styles, Move, Line, Curve, NewStyles } kind;
        std::int32_t a { 0 }, b { 0 }, c { 0 }, d { 0 };
    };
    struct Fill {
        Rgba colour;
        std::optional<Matrix> gradient;
        Rgba to;
    };
    struct StyleGroup {
        std::vector<Fill> fills;
        std::vector<std::pair<std::uint16_t, Rgba>> lines;
    };
    // Writes a group's arrays and its NumFillBits/NumLineBits; returns the two widths.
    std::pair<unsigned, unsigned> write_styles(BitWriter& out, const StyleGroup& group) const;
    void write_record(
        BitWriter& out, const Record& r, unsigned fill_bits, unsigned line_bits) const;

    std::uint16_t m_id;
    int m_code;
    std::vector<StyleGroup> m_groups = std::vector<StyleGroup>(1);
    std::vector<Record> m_records;
    std::int32_t m_x { 0 }, m_y { 0 };
};

struct ButtonRecordSpec {
    std::uint8_t states { 0x0F };
    std::uint16_t character { 0 };
    std::uint16_t depth { 1 };
    Matrix matrix;
    ColorTransform colour;
};

struct ButtonConditionSpec {
    std::uint8_t transitions { 0x08 };
    Bytes actions; // action records, without the final 0
};

Bytes button2_tag(std::uint16_t id, const std::vector<ButtonRecordSpec>& records,
    const std::vector<ButtonConditionSpec>& conditions);

// Action record bytes.
Bytes action_play();
Bytes action_stop();
Bytes action_goto(std::uint16_t frame);

class MovieWriter {
public:
    TwipRect stage { 0, 11000, 0, 8000 };
    std::uint8_t version { 8 };
    std::uint16_t frame_rate_8_8 { 12 << 8 };
    std::optional<std::uint16_t> frame_count; // default: the ShowFrame count

    void add(const Bytes& tag_record);
    void background(Rgba colour);
    void place(std::uint16_t depth, std::uint16_t character, std::optional<Matrix> matrix = {},
        std::optional<ColorTransform> colour = {});
    // PlaceObject2 with Move set; `character` replaces the object's character when given.
    void move(std::uint16_t depth, std::optional<Matrix> matrix,
        std::optional<std::uint16_t> character = {}, std::optional<ColorTransform> colour = {});
    // A clip layer: the shape masks the objects at depths up to `clip_depth`.
    void place_clip(std::uint16_t depth, std::uint16_t character, std::uint16_t clip_depth);
    void remove(std::uint16_t depth);
    void actions(const Bytes& records);
    void label(const std::string& name);
    void show_frame();
    // The whole file; "CWS" with the body deflated when `compressed`.
    Bytes bytes(bool compressed = false) const;

private:
    Bytes m_tags;
    std::uint16_t m_show_frames { 0 };
};

Rgba rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b);

} // namespace swf_test
