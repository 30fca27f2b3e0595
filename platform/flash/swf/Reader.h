// Bounded little-endian byte and MSB-first bit reader over SWF data. Reading past the end never
// touches memory outside the span: it yields zeros and sets a sticky overrun flag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform::swf {

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data)
        : m_data(data)
    {
    }

    // Byte-aligned fields; each first drops any partly read byte.
    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::int16_t s16() { return static_cast<std::int16_t>(u16()); }
    // NUL-terminated text; without a terminator the rest is taken and overrun is set.
    std::string string();
    void skip(std::size_t count);
    // Takes the next `count` bytes as a reader of their own.
    Reader sub(std::size_t count);

    // Bit fields, MSB first, across byte boundaries. `bits` may be 0..32.
    std::uint32_t ub(unsigned bits);
    std::int32_t sb(unsigned bits);
    // 16.16 fixed point of `bits` bits.
    double fb(unsigned bits) { return sb(bits) / 65536.0; }
    bool flag() { return ub(1) != 0; }
    // Drops the rest of a partly read byte.
    void align()
    {
        if (m_bit != 0) {
            m_bit = 0;
            ++m_pos;
        }
    }

    std::size_t position() const { return m_pos; }
    std::size_t remaining() const { return m_pos < m_data.size() ? m_data.size() - m_pos : 0; }
    bool at_end() const { return remaining() == 0; }
    bool overrun() const { return m_overrun; }
    std::span<const std::uint8_t> rest() const { return m_data.subspan(m_pos); }

private:
    bool take_bytes(std::size_t count);

    std::span<const std::uint8_t> m_data;
    std::size_t m_pos { 0 };
    unsigned m_bit { 0 }; // bits already read from m_data[m_pos], 0..7
    bool m_overrun { false };
};

} // namespace platform::swf
