// Reads back a written movie far enough to check it: header, frames, actions, buttons, labels.
#include "SwfSummary.h"

#include "SwfMovie.h"

#include <zlib.h>

#include <cstring>

namespace lessongen {

namespace {

    // Reads little-endian integers from a byte buffer it does not own, so the buffer must outlive
    // the cursor. A read past the end gives 0 instead of failing, so callers use has() to notice a
    // short file.
    class Cursor {
    public:
        explicit Cursor(const Bytes& bytes)
            : m_bytes(bytes)
        {
        }
        bool has(size_t count) const { return m_offset + count <= m_bytes.size(); }
        uint8_t u8() { return has(1) ? m_bytes[m_offset++] : 0; }
        // Low byte first: the bytes 0x34 0x12 give 0x1234.
        uint16_t u16()
        {
            uint16_t low = u8();
            return static_cast<uint16_t>(low | (u8() << 8));
        }
        uint32_t u32()
        {
            uint32_t low = u16();
            // Two u16 reads, low half first, so four bytes are read in file order.
            return low | (static_cast<uint32_t>(u16()) << 16);
        }
        size_t offset() const { return m_offset; }
        void seek(size_t offset) { m_offset = offset; }
        const uint8_t* at(size_t offset) const { return m_bytes.data() + offset; }
        size_t size() const { return m_bytes.size(); }

        // Reads an SWF RECT. A 5-bit field width comes first, then four signed fields of that
        // width, packed most significant bit first from the current byte. The offset then moves on
        // to the next whole byte. With 15-bit fields the record takes 5 + 60 = 65 bits, so it uses
        // 9 bytes.
        Rect rect()
        {
            uint32_t bits_used = 0;
            auto read = [&](int count) {
                uint32_t value = 0;
                for (int i = 0; i < count; ++i) {
                    // bits_used counts from the start of the record, and any bit beyond the buffer
                    // reads as 0.
                    size_t byte = m_offset + bits_used / 8;
                    int bit = 7 - static_cast<int>(bits_used % 8);
                    value
                        = (value << 1) | (byte < m_bytes.size() ? (m_bytes[byte] >> bit) & 1u : 0u);
                    ++bits_used;
                }
                return value;
            };
            int bits = static_cast<int>(read(5));
            auto signed_value = [&] {
                uint32_t raw = read(bits);
                // Sign-extends a two's complement field: with 4 bits, raw 0b1110 has its top bit
                // set and becomes -2.
                if (bits > 0 && (raw >> (bits - 1)) & 1u)
                    raw |= ~0u << bits;
                return static_cast<int32_t>(raw);
            };
            Rect rect;
            rect.x_min = signed_value();
            rect.x_max = signed_value();
            rect.y_min = signed_value();
            rect.y_max = signed_value();
            // Rounds up to whole bytes: 65 bits move the offset by 9.
            m_offset += (bits_used + 7) / 8;
            return rect;
        }

    private:
        const Bytes& m_bytes;
        size_t m_offset { 0 };
    };

    // Scans DoAction records for the action code `wanted`. It stops at a 0 code, which ends the
    // list, or at the end of the payload. Codes of 0x80 and above have a two-byte little-endian
    // length after them, so the scan skips 3 + length bytes; lower codes take one byte. A record
    // with code 0x96 and length bytes 05 00 is skipped as 8 bytes.
    bool actions_hold(const uint8_t* data, size_t length, uint8_t wanted)
    {
        size_t i = 0;
        while (i < length && data[i] != 0) {
            if (data[i] == wanted)
                return true;
            if (data[i] >= 0x80) {
                if (i + 3 > length)
                    return false;
                i += 3 + (data[i + 1] | (data[i + 2] << 8));
                continue;
            }
            ++i;
        }
        return false;
    }

    // Gives the file as it is when uncompressed. The 8 header bytes are kept, and for a CWS file
    // everything after them must inflate to exactly file_length - 8 bytes. Any other inflated size
    // is refused. In both the FWS and CWS cases the result must be exactly file_length bytes long.
    std::optional<Bytes> inflate_body(const Bytes& file, uint32_t file_length, std::string& error)
    {
        Bytes body(file.begin(), file.begin() + 8);
        if (file[0] == 'F') {
            body = file;
        } else {
            Bytes inflated(file_length - 8);
            uLongf size = static_cast<uLongf>(inflated.size());
            if (uncompress(
                    inflated.data(), &size, file.data() + 8, static_cast<uLong>(file.size() - 8))
                    != Z_OK
                || size != inflated.size()) {
                error = "the zlib stream does not inflate to the header's file length";
                return std::nullopt;
            }
            body.insert(body.end(), inflated.begin(), inflated.end());
        }
        if (body.size() != file_length) {
            error = "the file length in the header does not match the contents";
            return std::nullopt;
        }
        return body;
    }

} // namespace

std::optional<SwfSummary> summarize_swf(const Bytes& file, std::string& error)
{
    // A signature of FWS marks an uncompressed file and CWS a zlib-compressed one. A version byte
    // and a four-byte little-endian length of the uncompressed file follow it.
    if (file.size() < 8 || (file[0] != 'F' && file[0] != 'C') || file[1] != 'W' || file[2] != 'S') {
        error = "not a FWS or CWS file";
        return std::nullopt;
    }
    SwfSummary summary;
    std::memcpy(summary.signature, file.data(), 3);
    summary.version = file[3];
    summary.file_length
        = file[4] | (file[5] << 8) | (file[6] << 16) | (static_cast<uint32_t>(file[7]) << 24);
    // The length is bounded before inflate_body allocates file_length - 8 bytes from it.
    if (summary.file_length < 8 || summary.file_length > (1u << 28)) {
        error = "implausible file length";
        return std::nullopt;
    }
    auto body = inflate_body(file, summary.file_length, error);
    if (!body)
        return std::nullopt;
    Cursor cursor(*body);
    // The frame rectangle starts right after the 8 header bytes, and the frame rate and the frame
    // count follow it.
    cursor.seek(8);
    summary.stage = cursor.rect();
    // The rate is 8.8 fixed point: 0x0C00 is 12 frames per second.
    summary.frame_rate_8_8 = cursor.u16();
    summary.header_frames = cursor.u16();
    bool ended = false;
    while (!ended) {
        if (!cursor.has(2)) {
            error = "the tag stream ends without an End tag";
            return std::nullopt;
        }
        // A tag header keeps the code in its upper 10 bits and the length in its lower 6. A length
        // of 0x3F means a 32-bit length follows. For example, 0x0040 is code 1 with length 0.
        uint16_t code_and_length = cursor.u16();
        uint16_t code = code_and_length >> 6;
        uint32_t length = code_and_length & 0x3F;
        if (length == 0x3F)
            length = cursor.u32();
        if (!cursor.has(length)) {
            error = "tag " + std::to_string(code) + " runs past the end of the file";
            return std::nullopt;
        }
        // first_tag starts at 0xFFFF, so only the first tag's code is kept.
        if (summary.first_tag == 0xFFFF)
            summary.first_tag = code;
        ++summary.tag_counts[code];
        const uint8_t* payload = cursor.at(cursor.offset());
        // A tag belongs to the frame whose ShowFrame comes after it, counting from 0, so anything
        // before the first ShowFrame is frame 0.
        uint32_t frame = summary.show_frames;
        // Each tag takes one branch, so a DoAction holding both Stop and Play counts only as a
        // Stop frame. A repeated label keeps the frame of its last FrameLabel. A label name is
        // read up to its terminating zero but never past the tag's length.
        if (code == tag::End)
            ended = true;
        else if (code == tag::ShowFrame)
            ++summary.show_frames;
        else if (code == tag::DoAction && actions_hold(payload, length, action::Stop))
            summary.frames_with_stop.insert(frame);
        else if (code == tag::DoAction && actions_hold(payload, length, action::Play))
            summary.frames_with_play.insert(frame);
        else if (code == tag::DefineButton2)
            summary.frames_with_button.insert(frame);
        else if (code == tag::FrameLabel)
            summary.labels[std::string(reinterpret_cast<const char*>(payload),
                strnlen(reinterpret_cast<const char*>(payload), length))]
                = frame;
        // Moves to the next tag by the declared length, however much of the payload was read.
        cursor.seek(cursor.offset() + length);
    }
    return summary;
}

std::string check_lesson_movie(
    const SwfSummary& summary, const std::vector<int>& point_end_frames, int expected_frames)
{
    // The checks run in order and the first failure's message is returned. The header count is
    // matched against the ShowFrame tags before either is compared with the plan.
    if (summary.header_frames != summary.show_frames)
        return "header frame count " + std::to_string(summary.header_frames) + " differs from "
            + std::to_string(summary.show_frames) + " ShowFrame tags";
    if (static_cast<int>(summary.header_frames) != expected_frames)
        return "frame count " + std::to_string(summary.header_frames) + " differs from the planned "
            + std::to_string(expected_frames);
    if (summary.first_tag != tag::FileAttributes)
        return "FileAttributes is not the first tag";
    // Frames count from 0, so a point may end no later than frame header_frames - 1.
    for (int end : point_end_frames) {
        if (end > static_cast<int>(summary.header_frames) - 1)
            return "a knowledge point ends at frame " + std::to_string(end)
                + ", past the last frame";
    }
    uint32_t last = summary.header_frames - 1;
    if (!summary.frames_with_button.contains(0))
        return "frame 0 holds no start button";
    if (!summary.frames_with_stop.contains(0) || !summary.frames_with_stop.contains(last))
        return "frame 0 and the last frame must both hold a Stop action";
    // Once Stop is known to sit on frame 0 and on the last frame, any third frame holding Stop
    // makes the set larger than 2.
    if (summary.frames_with_stop.size() != 2)
        return "a Stop action sits on a frame other than the first and the last";
    return {};
}

} // namespace lessongen
