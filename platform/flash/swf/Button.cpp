// DefineButton2 reader.
#include "platform/flash/swf/Button.h"

#include "platform/flash/swf/Reader.h"

#include <algorithm>

namespace platform::swf {

namespace {

    // Bits of a record's first byte.
    constexpr std::uint8_t k_has_filter_list = 0x10;
    constexpr std::uint8_t k_has_blend_mode = 0x20;

    // Skips one filter of a record's filter list by its documented size.
    void skip_filter(Reader& reader)
    {
        std::uint8_t id = reader.u8();
        switch (id) {
        case 0:
            reader.skip(23);
            break; // drop shadow
        case 1:
            reader.skip(9);
            break; // blur
        case 2:
            reader.skip(15);
            break; // glow
        case 3:
            reader.skip(27);
            break; // bevel
        case 4: // gradient glow
        case 7: { // gradient bevel
            std::uint8_t colours = reader.u8();
            // After the colour count; three colours skip 34 bytes.
            reader.skip(colours * 5u + 19u);
            break;
        }
        case 5: { // convolution
            std::uint8_t columns = reader.u8(), rows = reader.u8();
            // After the two size bytes; a 3 x 3 matrix skips 8 + 36 + 5 = 49 bytes.
            reader.skip(8u + 4u * columns * rows + 5u);
            break;
        }
        case 6:
            reader.skip(80);
            break; // colour matrix
        default:
            // Asks for one byte more than remains, so the reader runs past its end; read_record
            // then fails and read_button2 reports the button malformed.
            reader.skip(reader.remaining() + 1);
            break; // unknown: give up on the record list
        }
    }

    bool read_record(Reader& reader, ButtonRecord& record)
    {
        std::uint8_t flags = reader.u8();
        // A zero flags byte ends the record list.
        if (flags == 0)
            return false;
        record.states = flags & 0x0F;
        record.character = reader.u16();
        record.depth = reader.u16();
        record.matrix = read_matrix(reader);
        record.colour = read_color_transform(reader, true);
        if (flags & k_has_filter_list) {
            std::uint8_t count = reader.u8();
            for (unsigned i = 0; i < count && !reader.overrun(); ++i)
                skip_filter(reader);
        }
        if (flags & k_has_blend_mode)
            reader.u8();
        // A record cut short by the end of the data is not kept.
        return !reader.overrun();
    }

    ButtonCondition read_condition(Reader& reader)
    {
        ButtonCondition condition;
        condition.transitions = reader.u8();
        std::uint8_t second = reader.u8();
        // The key code is the top seven bits, the idle flag bit 0: 0x0B gives key 5 and flag 1.
        condition.key_code = second >> 1;
        condition.over_down_to_idle = second & 1;
        condition.actions = read_actions(reader);
        return condition;
    }

    void read_conditions(Reader& reader, Button& button)
    {
        while (!reader.at_end()) {
            // Each condition begins with a size that counts its own two bytes, so size 10 leaves
            // an 8-byte body. Size 0 marks the last condition, read from the rest of the reader.
            std::uint16_t size = reader.u16();
            if (size == 0) {
                button.conditions.push_back(read_condition(reader));
                return;
            }
            // A size of 1 cannot cover its own field; the list ends there.
            if (size < 2)
                return;
            Reader body = reader.sub(size - 2u);
            if (reader.overrun())
                return;
            button.conditions.push_back(read_condition(body));
        }
    }

} // namespace

Result<Button> read_button2(Reader& reader)
{
    Button button;
    button.id = reader.u16();
    button.track_as_menu = reader.u8() & 1;
    // The action offset counts from the start of its own field: a field at 3 with offset 20 puts
    // the conditions at 23.
    std::size_t offset_field = reader.position();
    std::uint16_t action_offset = reader.u16();
    // The record is reset each pass so no field carries over from the one before.
    for (ButtonRecord record; read_record(reader, record); record = {})
        button.records.push_back(record);
    if (reader.overrun())
        return Error { ErrorCode::MalformedTag,
            "button " + std::to_string(button.id) + " is malformed" };
    // Stable, so records at equal depths keep their file order while the list runs from lowest
    // depth up.
    std::stable_sort(button.records.begin(), button.records.end(),
        [](const ButtonRecord& a, const ButtonRecord& b) { return a.depth < b.depth; });
    // Offset 0 means the button has no conditions.
    if (action_offset != 0) {
        std::size_t skip_to = offset_field + action_offset;
        // An offset landing inside the records already read is rejected; bytes between the records
        // and the conditions are skipped.
        if (skip_to < reader.position())
            return Error { ErrorCode::MalformedTag, "button action offset points backwards" };
        reader.skip(skip_to - reader.position());
        read_conditions(reader, button);
    }
    return button;
}

} // namespace platform::swf
