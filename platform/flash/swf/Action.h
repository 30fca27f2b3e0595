// The frame and button actions the player runs: Play, Stop and GotoFrame. Other action records
// are skipped by their length.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::swf {

class Reader;

struct Action {
    enum class Kind : std::uint8_t { Play, Stop, GotoFrame };
    Kind kind { Kind::Stop };
    std::uint16_t frame { 0 }; // GotoFrame target, 0-based
    bool operator==(const Action&) const = default;
};

inline constexpr std::uint8_t k_action_play = 0x06;
inline constexpr std::uint8_t k_action_stop = 0x07;
inline constexpr std::uint8_t k_action_goto_frame = 0x81;

// Reads action records up to the terminating 0 or the end of the reader, keeping the known ones.
std::vector<Action> read_actions(Reader& reader);

} // namespace platform::swf
