// Shape builder: fill and line styles plus StyleChange, Straight and Curved edge records.
#pragma once

#include "BitWriter.h"

#include <cstdint>
#include <vector>

namespace lessongen {

class SwfShape {
public:
    // Style indices are 1-based, as the records use them; 0 means none.
    int add_solid_fill(Rgba color);
    int add_line_style(uint16_t width, Rgba color);

    void set_fill0(int index);
    void set_line(int index);
    void move_to(int32_t x, int32_t y);
    void line_to(int32_t x, int32_t y);
    void curve_to(int32_t control_x, int32_t control_y, int32_t x, int32_t y);

    // Closed contours in the current fill style.
    void add_rect(int32_t x, int32_t y, int32_t width, int32_t height);
    void add_polygon(const std::vector<std::pair<int32_t, int32_t>>& points);
    void add_circle(int32_t center_x, int32_t center_y, int32_t radius);

    bool empty() const { return m_records.empty(); }
    Rect bounds() const;

    // Payload of DefineShape (version 1), DefineShape2 (2) or DefineShape3 (3), id first.
    [[nodiscard]] Bytes encode(int version, uint16_t id) const;

private:
    enum class Kind { Style, Straight, Curved };
    struct Record {
        Kind kind { Kind::Style };
        bool has_move { false };
        bool has_fill0 { false };
        bool has_line { false };
        int32_t a { 0 }, b { 0 }, c { 0 }, d { 0 };
        int fill0 { 0 };
        int line { 0 };
    };
    struct FillStyle {
        Rgba color;
    };
    struct LineStyle {
        uint16_t width { 0 };
        Rgba color;
    };

    Record& open_style_record();
    void include_point(int32_t x, int32_t y);
    void write_styles(BitWriter& writer, int version) const;
    void write_record(BitWriter& writer, const Record& record, int fill_bits, int line_bits) const;

    std::vector<FillStyle> m_fills;
    std::vector<LineStyle> m_lines;
    std::vector<Record> m_records;
    int32_t m_x { 0 };
    int32_t m_y { 0 };
    bool m_has_points { false };
    Rect m_edge_bounds;
    uint16_t m_widest_line { 0 };
};

} // namespace lessongen
