// Bounded byte and bit reader over SWF data.
#include "platform/flash/swf/Reader.h"

namespace platform::swf {

// On success nothing is consumed and the caller advances. On failure the position jumps to the
// end, so every later read fails too.
bool Reader::take_bytes(std::size_t count)
{
    align();
    if (count > remaining()) {
        m_pos = m_data.size();
        m_overrun = true;
        return false;
    }
    return true;
}

std::uint8_t Reader::u8()
{
    if (!take_bytes(1))
        return 0;
    return m_data[m_pos++];
}

std::uint16_t Reader::u16()
{
    if (!take_bytes(2))
        return 0;
    // Little-endian: bytes 0x34 0x12 give 0x1234.
    std::uint16_t value = m_data[m_pos] | (m_data[m_pos + 1] << 8);
    m_pos += 2;
    return value;
}

std::uint32_t Reader::u32()
{
    if (!take_bytes(4))
        return 0;
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | m_data[m_pos + i];
    m_pos += 4;
    return value;
}

std::string Reader::string()
{
    align();
    std::string text;
    while (m_pos < m_data.size()) {
        char c = static_cast<char>(m_data[m_pos++]);
        // The terminator is consumed but not stored.
        if (c == '\0')
            return text;
        text.push_back(c);
    }
    m_overrun = true;
    return text;
}

void Reader::skip(std::size_t count)
{
    if (take_bytes(count))
        m_pos += count;
}

Reader Reader::sub(std::size_t count)
{
    if (!take_bytes(count)) {
        Reader empty { {} };
        empty.m_overrun = true;
        return empty;
    }
    // The sub-reader views the same bytes, and this reader moves past them.
    Reader part { m_data.subspan(m_pos, count) };
    m_pos += count;
    return part;
}

std::uint32_t Reader::ub(unsigned bits)
{
    std::uint32_t value = 0;
    // Bits past 32 are not read. Reading is MSB first: with m_bit 0, the byte's bit 7 comes out
    // first.
    for (unsigned i = 0; i < bits && i < 32; ++i) {
        // Running out mid-field returns 0, and the bits already taken stay consumed.
        if (m_pos >= m_data.size()) {
            m_overrun = true;
            return 0;
        }
        unsigned bit = (m_data[m_pos] >> (7 - m_bit)) & 1u;
        value = (value << 1) | bit;
        if (++m_bit == 8) {
            m_bit = 0;
            ++m_pos;
        }
    }
    return value;
}

std::int32_t Reader::sb(unsigned bits)
{
    if (bits == 0)
        return 0;
    std::uint32_t raw = ub(bits);
    if (bits >= 32)
        return static_cast<std::int32_t>(raw);
    std::uint32_t sign = 1u << (bits - 1);
    // Sign extension: 4 bits reading 1110 give raw 14, sign 8 and mask ~15, so the result is -2.
    if (raw & sign)
        raw |= ~((sign << 1) - 1);
    return static_cast<std::int32_t>(raw);
}

} // namespace platform::swf
