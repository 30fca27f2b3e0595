// Tag stream and file assembly: control tags, definitions, frames, and the FWS/CWS header.
#include "SwfMovie.h"

#include <zlib.h>

#include <stdexcept>

namespace lessongen {

// Each tag header is a u16 holding the code in its upper ten bits and the length in its lower six.
// The value 0x3F in the low bits means a u32 length follows. For example, SetBackgroundColor (9)
// with a 3-byte payload gets the short header (9 << 6) | 3 = 0x243.
void SwfMovie::add_tag(uint16_t code, const Bytes& payload, TagForm form)
{
    BitWriter writer;
    // Strict less-than, because 0x3F in the low bits means a long length. A 63-byte payload must
    // therefore take the long form, and so must any payload when TagForm::Long is asked for.
    if (payload.size() < 0x3F && form == TagForm::Short) {
        writer.write_u16(static_cast<uint16_t>((code << 6) | payload.size()));
    } else {
        writer.write_u16(static_cast<uint16_t>((code << 6) | 0x3F));
        writer.write_u32(static_cast<uint32_t>(payload.size()));
    }
    writer.write_bytes(payload);
    auto bytes = writer.take();
    // Tags are kept as finished bytes in call order, so the order of calls is the order of the
    // file.
    m_tags.insert(m_tags.end(), bytes.begin(), bytes.end());
}

void SwfMovie::file_attributes(uint32_t flags)
{
    BitWriter writer;
    writer.write_u32(flags);
    add_tag(tag::FileAttributes, writer.take());
}

void SwfMovie::set_background(Rgba color)
{
    // The payload is three bytes, so the alpha of `color` is not written.
    add_tag(tag::SetBackgroundColor, { color.r, color.g, color.b });
}

void SwfMovie::place(const Placement& placement)
{
    BitWriter writer;
    // Flag bits: 0x01 modifies the object already at `depth`, 0x02 gives a character, 0x04 a
    // matrix and 0x08 a color transform. The optional fields below follow in the order of their
    // bits, lowest first.
    uint8_t flags = 0;
    if (placement.color)
        flags |= 0x08;
    if (placement.matrix)
        flags |= 0x04;
    if (placement.character)
        flags |= 0x02;
    if (placement.move)
        flags |= 0x01;
    writer.write_u8(flags);
    writer.write_u16(placement.depth);
    if (placement.character)
        writer.write_u16(*placement.character);
    if (placement.matrix)
        write_matrix(writer, *placement.matrix);
    if (placement.color)
        write_color_transform(writer, *placement.color);
    add_tag(tag::PlaceObject2, writer.take());
}

void SwfMovie::remove(uint16_t depth)
{
    BitWriter writer;
    writer.write_u16(depth);
    add_tag(tag::RemoveObject2, writer.take());
}

void SwfMovie::frame_label(std::string_view label)
{
    BitWriter writer;
    writer.write_string(label);
    add_tag(tag::FrameLabel, writer.take());
}

void SwfMovie::do_actions(const Bytes& actions)
{
    Bytes payload = actions;
    // The zero byte ends the action list, so callers pass only the actions themselves.
    payload.push_back(0);
    add_tag(tag::DoAction, payload);
}

void SwfMovie::define_play_button(uint16_t id, uint16_t character)
{
    add_tag(tag::DefineButton2, play_button_payload(id, { character, character, character }));
}

// The frame count is added along with the tags, so the count that finish writes still matches the
// ShowFrame tags in the stream.
void SwfMovie::append(const SwfMovie& other)
{
    m_tags.insert(m_tags.end(), other.m_tags.begin(), other.m_tags.end());
    m_frames += other.m_frames;
}

Bytes play_button_payload(uint16_t id, ButtonFaces faces)
{
    BitWriter writer;
    writer.write_u16(id);
    // The records below share this layout: state bits, character id, depth, then an identity
    // matrix and a neutral color transform.
    writer.write_u8(0); // not a menu button
    BitWriter records;
    auto record = [&](uint8_t states, uint16_t character, uint16_t depth) {
        records.write_u8(states);
        records.write_u16(character);
        records.write_u16(depth);
        write_matrix(records, Matrix {});
        write_color_transform(records, ColorTransform {});
    };
    // When all three faces are one character, a single record carries all four state bits.
    // Otherwise `up` also carries the hit-test bit (0x09) and each face sits at its own depth, 1
    // to 3.
    if (faces.up == faces.over && faces.up == faces.down) {
        record(0x0F, faces.up, 1); // hit test, down, over, up
    } else {
        record(0x09, faces.up, 1); // hit test, up
        record(0x02, faces.over, 2);
        record(0x04, faces.down, 3);
    }
    Bytes record_bytes = records.take();
    // ActionOffset counts from its own first byte: 2 + the records + their end byte.
    writer.write_u16(static_cast<uint16_t>(2 + record_bytes.size() + 1));
    writer.write_bytes(record_bytes);
    writer.write_u8(0); // end of records
    // An offset of 0 marks this condition as the last one.
    writer.write_u16(0); // last condition
    writer.write_u8(0x08); // release inside
    writer.write_u8(0x00);
    // Play, then a zero byte ending this condition's action list.
    writer.write_u8(action::Play);
    writer.write_u8(0);
    return writer.take();
}

void SwfMovie::show_frame()
{
    add_tag(tag::ShowFrame, {});
    // m_frames feeds the frame count in the header that finish writes.
    ++m_frames;
}

Bytes SwfMovie::finish(
    Compression compression, uint8_t version, const Rect& stage, uint16_t frame_rate_8_8) const
{
    BitWriter body;
    write_rect(body, stage);
    body.write_u16(frame_rate_8_8);
    // The header field is 16 bits, so the frame count is truncated to its low 16 bits.
    body.write_u16(static_cast<uint16_t>(m_frames));
    body.write_bytes(m_tags);
    body.write_u16(0); // End
    Bytes tail = body.take();

    BitWriter header;
    header.write_u8(compression == Compression::Zlib ? 'C' : 'F');
    header.write_u8('W');
    header.write_u8('S');
    header.write_u8(version);
    // The length counts the 8 header bytes plus the uncompressed body, even when the body is
    // zlib-compressed.
    header.write_u32(static_cast<uint32_t>(8 + tail.size()));
    Bytes file = header.take();
    if (compression == Compression::None) {
        file.insert(file.end(), tail.begin(), tail.end());
        return file;
    }
    // compressBound gives a worst-case buffer size. compress2 at level 9 then replaces packed_size
    // with the real compressed length.
    uLongf packed_size = compressBound(static_cast<uLong>(tail.size()));
    Bytes packed(packed_size);
    if (compress2(packed.data(), &packed_size, tail.data(), static_cast<uLong>(tail.size()), 9)
        != Z_OK)
        throw std::runtime_error("zlib could not compress the movie");
    // Only the bytes compress2 actually produced are appended, not the whole worst-case buffer.
    file.insert(file.end(), packed.begin(), packed.begin() + static_cast<long>(packed_size));
    return file;
}

} // namespace lessongen
