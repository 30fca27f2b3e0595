// Action record reader.
#include "platform/flash/swf/Action.h"

#include "platform/flash/swf/Reader.h"

namespace platform::swf {

// Stops at the end of the reader or at a zero code. A payload that would run past the end also
// stops the loop, and the actions read so far are kept.
std::vector<Action> read_actions(Reader& reader)
{
    std::vector<Action> actions;
    while (!reader.at_end()) {
        std::uint8_t code = reader.u8();
        if (code == 0)
            break;
        // Only codes 0x80 and above carry a 16-bit payload length; a lower code such as Play
        // (0x06) has none.
        std::uint16_t length = code >= 0x80 ? reader.u16() : 0;
        Reader payload = reader.sub(length);
        if (reader.overrun())
            break;
        // Unknown codes, and a GotoFrame with under two payload bytes, add nothing.
        if (code == k_action_play)
            actions.push_back({ Action::Kind::Play, 0 });
        else if (code == k_action_stop)
            actions.push_back({ Action::Kind::Stop, 0 });
        else if (code == k_action_goto_frame && length >= 2)
            actions.push_back({ Action::Kind::GotoFrame, payload.u16() });
    }
    return actions;
}

} // namespace platform::swf
