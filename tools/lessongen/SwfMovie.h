// Tag stream and file assembly: control tags, definitions, frames, and the FWS/CWS header.
#pragma once

#include "BitWriter.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace lessongen {

namespace tag {
    constexpr uint16_t End = 0;
    constexpr uint16_t ShowFrame = 1;
    constexpr uint16_t DefineShape = 2;
    constexpr uint16_t SetBackgroundColor = 9;
    constexpr uint16_t DoAction = 12;
    constexpr uint16_t DefineShape2 = 22;
    constexpr uint16_t PlaceObject2 = 26;
    constexpr uint16_t RemoveObject2 = 28;
    constexpr uint16_t DefineShape3 = 32;
    constexpr uint16_t DefineButton2 = 34;
    constexpr uint16_t FrameLabel = 43;
    constexpr uint16_t FileAttributes = 69;
} // namespace tag

namespace action {
    constexpr uint8_t Play = 0x06;
    constexpr uint8_t Stop = 0x07;
} // namespace action

enum class Compression { None, Zlib };

struct Placement {
    uint16_t depth { 0 };
    std::optional<uint16_t> character;
    std::optional<Matrix> matrix;
    std::optional<ColorTransform> color;
    bool move { false };
};

// The characters a button shows: at rest, under the pointer, pressed. The hit area is `up`'s.
struct ButtonFaces {
    uint16_t up { 0 };
    uint16_t over { 0 };
    uint16_t down { 0 };
};

// DefineButton2 payload: one record per state (one for all when the faces are one character),
// and Play on release inside.
Bytes play_button_payload(uint16_t id, ButtonFaces faces);

class SwfMovie {
public:
    enum class TagForm { Short, Long };

    void add_tag(uint16_t code, const Bytes& payload, TagForm form = TagForm::Short);

    void file_attributes(uint32_t flags);
    void set_background(Rgba color);
    void place(const Placement& placement);
    void remove(uint16_t depth);
    void frame_label(std::string_view label);
    // A DoAction holding the given one-byte actions.
    void do_actions(const Bytes& actions);
    // A button whose one character serves all four states; releasing inside runs Play.
    void define_play_button(uint16_t id, uint16_t character);
    // Appends the tags and frames of another stream.
    void append(const SwfMovie& other);
    void show_frame();

    uint32_t frame_count() const { return m_frames; }

    // Whole file: header with stage, 8.8 frame rate and frame count, tags, End.
    [[nodiscard]] Bytes finish(
        Compression compression, uint8_t version, const Rect& stage, uint16_t frame_rate_8_8) const;

private:
    Bytes m_tags;
    uint32_t m_frames { 0 };
};

} // namespace lessongen
