// Buttons of DefineButton2: the characters shown in each state, the hit area, and the actions
// run on state transitions.
#pragma once

#include "platform/flash/swf/Action.h"
#include "platform/flash/swf/Geometry.h"
#include "platform/flash/swf/Result.h"

#include <cstdint>
#include <vector>

namespace platform::swf {

class Reader;

// The state bits of a button record (one record may serve several states).
enum ButtonStateBit : std::uint8_t {
    k_button_up = 0x01,
    k_button_over = 0x02,
    k_button_down = 0x04,
    k_button_hit_test = 0x08,
};

// Transition bits of a condition's first flag byte.
enum ButtonTransition : std::uint8_t {
    k_idle_to_over_up = 0x01,
    k_over_up_to_idle = 0x02,
    k_over_up_to_over_down = 0x04,
    k_over_down_to_over_up = 0x08, // release inside: the usual "on release"
    k_over_down_to_out_down = 0x10,
    k_out_down_to_over_down = 0x20,
    k_out_down_to_idle = 0x40,
    k_idle_to_over_down = 0x80,
};

struct ButtonRecord {
    std::uint8_t states { 0 }; // ButtonStateBit set
    std::uint16_t character { 0 };
    std::uint16_t depth { 0 };
    Matrix matrix;
    ColorTransform colour;
};

struct ButtonCondition {
    std::uint8_t transitions { 0 }; // ButtonTransition set
    bool over_down_to_idle { false };
    std::uint8_t key_code { 0 };
    std::vector<Action> actions;
};

struct Button {
    std::uint16_t id { 0 };
    bool track_as_menu { false };
    std::vector<ButtonRecord> records; // ascending depth
    std::vector<ButtonCondition> conditions;
};

// Reads a DefineButton2 body (tag 34).
Result<Button> read_button2(Reader& reader);

} // namespace platform::swf
