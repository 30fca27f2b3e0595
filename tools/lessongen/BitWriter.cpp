// MSB-first bit writer and the small SWF records built on it.
#include "BitWriter.h"

#include <algorithm>
#include <cstdlib>

namespace lessongen {

// Bits go in most significant first and collect in m_current until eight are held; then the byte
// is appended. Bits of `value` above the lowest `bits` are dropped, and 0 bits writes nothing. For
// example, write_ub(5, 3) adds 1, 0, 1.
void BitWriter::write_ub(uint32_t value, int bits)
{
    for (int bit = bits - 1; bit >= 0; --bit) {
        m_current = (m_current << 1) | ((value >> bit) & 1u);
        if (++m_used == 8) {
            m_bytes.push_back(static_cast<uint8_t>(m_current));
            m_current = 0;
            m_used = 0;
        }
    }
}

// Writes the low `bits` bits of the two's complement form, so the width must include the sign bit.
// For example, -1 in 2 bits is 11, the width signed_bits gives it.
void BitWriter::write_sb(int32_t value, int bits)
{
    write_ub(static_cast<uint32_t>(value), bits);
}

void BitWriter::align()
{
    if (m_used == 0)
        return;
    // With 3 bits used, 5 zero bits complete the byte and reset the count to 0.
    write_ub(0, 8 - m_used);
}

void BitWriter::write_u8(uint8_t value)
{
    align();
    m_bytes.push_back(value);
}

// Writes low byte first, so 0x1234 becomes 34 12. write_u8 aligns before each byte.
void BitWriter::write_u16(uint16_t value)
{
    write_u8(static_cast<uint8_t>(value & 0xFF));
    write_u8(static_cast<uint8_t>(value >> 8));
}

void BitWriter::write_u32(uint32_t value)
{
    write_u16(static_cast<uint16_t>(value & 0xFFFF));
    write_u16(static_cast<uint16_t>(value >> 16));
}

void BitWriter::write_bytes(const Bytes& bytes)
{
    align();
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

void BitWriter::write_string(std::string_view text)
{
    align();
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    m_bytes.push_back(0);
}

Bytes BitWriter::take()
{
    align();
    return std::move(m_bytes);
}

int signed_bits(int32_t value)
{
    if (value == 0)
        return 0;
    // For a negative value, ~value is its magnitude minus one. For -4 that is 3: two bits plus the
    // sign makes 3 bits, which holds -4..3. A value of 5 needs 4 bits.
    uint32_t magnitude = value < 0 ? static_cast<uint32_t>(~value) : static_cast<uint32_t>(value);
    return unsigned_bits(magnitude) + 1;
}

int unsigned_bits(uint32_t value)
{
    int bits = 0;
    while (value != 0) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

void write_rect(BitWriter& writer, const Rect& rect)
{
    // One width serves all four fields and must fit the 5-bit count, so it can be at most 31. The
    // stage (0, 16000, 0, 12000) needs 15 bits: 5 + 60 bits, padded to 9 bytes.
    int bits = std::max({ signed_bits(rect.x_min), signed_bits(rect.x_max), signed_bits(rect.y_min),
        signed_bits(rect.y_max) });
    writer.align();
    writer.write_ub(static_cast<uint32_t>(bits), 5);
    writer.write_sb(rect.x_min, bits);
    writer.write_sb(rect.x_max, bits);
    writer.write_sb(rect.y_min, bits);
    writer.write_sb(rect.y_max, bits);
    writer.align();
}

void write_matrix(BitWriter& writer, const Matrix& matrix)
{
    writer.align();
    bool has_scale = matrix.scale_16_16 != 0x10000;
    writer.write_ub(has_scale ? 1 : 0, 1);
    if (has_scale) {
        int bits = signed_bits(matrix.scale_16_16);
        writer.write_ub(static_cast<uint32_t>(bits), 5);
        writer.write_sb(matrix.scale_16_16, bits);
        // The same value is written twice, as x and y, so scaling is always uniform. The rotate
        // flag after it is always 0.
        writer.write_sb(matrix.scale_16_16, bits);
    }
    writer.write_ub(0, 1);
    int bits = std::max(signed_bits(matrix.translate_x), signed_bits(matrix.translate_y));
    // When both translations are 0 the width is 0 and no translate values follow.
    writer.write_ub(static_cast<uint32_t>(bits), 5);
    writer.write_sb(matrix.translate_x, bits);
    writer.write_sb(matrix.translate_y, bits);
    writer.align();
}

void write_color_transform(BitWriter& writer, const ColorTransform& transform)
{
    writer.align();
    bool has_multiply = false;
    bool has_add = false;
    int bits = 1;
    for (int i = 0; i < 4; ++i) {
        has_multiply = has_multiply || transform.multiply[i] != 256;
        has_add = has_add || transform.add[i] != 0;
        // The width covers every term, whether or not its block is written, and starts at 1. A
        // multiply of 256 alone needs 10 bits. The width must fit the 4-bit count.
        bits
            = std::max({ bits, signed_bits(transform.multiply[i]), signed_bits(transform.add[i]) });
    }
    // The add flag goes before the multiply flag, but the multiply terms are written before the
    // add terms.
    writer.write_ub(has_add ? 1 : 0, 1);
    writer.write_ub(has_multiply ? 1 : 0, 1);
    writer.write_ub(static_cast<uint32_t>(bits), 4);
    for (int i = 0; has_multiply && i < 4; ++i)
        writer.write_sb(transform.multiply[i], bits);
    for (int i = 0; has_add && i < 4; ++i)
        writer.write_sb(transform.add[i], bits);
    writer.align();
}

} // namespace lessongen
