// MSB-first bit writer and the small SWF records built on it (RECT, MATRIX, CXFORMWITHALPHA).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace lessongen {

using Bytes = std::vector<uint8_t>;

class BitWriter {
public:
    void write_ub(uint32_t value, int bits);
    void write_sb(int32_t value, int bits);
    // Pads the partial byte with zero bits; the next byte-aligned field starts on a byte.
    void align();
    void write_u8(uint8_t value);
    void write_u16(uint16_t value);
    void write_u32(uint32_t value);
    void write_bytes(const Bytes& bytes);
    // Writes the text followed by a NUL.
    void write_string(std::string_view text);

    // Aligns, then hands out the bytes written so far.
    [[nodiscard]] Bytes take();

private:
    Bytes m_bytes;
    uint32_t m_current { 0 };
    int m_used { 0 };
};

// Smallest SB width that holds the value (0 needs 0 bits, otherwise sign bit included).
int signed_bits(int32_t value);
int unsigned_bits(uint32_t value);

struct Rect {
    int32_t x_min { 0 };
    int32_t x_max { 0 };
    int32_t y_min { 0 };
    int32_t y_max { 0 };
};

struct Rgba {
    uint8_t r { 0 };
    uint8_t g { 0 };
    uint8_t b { 0 };
    uint8_t a { 255 };
    bool operator==(const Rgba&) const = default;
};

// Translate plus optional uniform scale; enough for stones, marks and glyphs.
struct Matrix {
    int32_t translate_x { 0 };
    int32_t translate_y { 0 };
    int32_t scale_16_16 { 0x10000 };
    bool operator==(const Matrix&) const = default;
};

// Multiply and add terms in 8.8 (256 = 1.0), R, G, B, A.
struct ColorTransform {
    int16_t multiply[4] { 256, 256, 256, 256 };
    int16_t add[4] { 0, 0, 0, 0 };
    bool operator==(const ColorTransform&) const = default;
    bool is_identity() const { return *this == ColorTransform {}; }
};

void write_rect(BitWriter& writer, const Rect& rect);
void write_matrix(BitWriter& writer, const Matrix& matrix);
void write_color_transform(BitWriter& writer, const ColorTransform& transform);

} // namespace lessongen
