// A loaded SWF movie: header, character dictionary (shapes, buttons), per-frame actions and
// labels, and the timeline. Loading takes the whole file from memory; nothing refers back to it.
//
// [X] FWS and CWS (zlib) files; LZMA (ZWS) is refused with UnsupportedCompression
// [X] DefineShape/2/3, DefineButton2, PlaceObject/2/3, RemoveObject/2, ShowFrame, End
// [X] SetBackgroundColor, DoAction (Play, Stop, GotoFrame), FrameLabel; other tags skipped
// [ ] Bitmaps, fonts, text, sounds, sprites, DefineShape4, DefineButton (v1): skipped
// [ ] PlaceObject3's filters, blend modes and bitmap caching: ignored
#pragma once

#include "platform/flash/swf/Action.h"
#include "platform/flash/swf/Button.h"
#include "platform/flash/swf/Geometry.h"
#include "platform/flash/swf/Result.h"
#include "platform/flash/swf/Shape.h"
#include "platform/flash/swf/Timeline.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::swf {

// Limits that keep a hostile file from taking unbounded memory or time.
inline constexpr std::size_t k_max_file_bytes = 64u << 20; // inflated size, header included
inline constexpr std::size_t k_max_edges = 8u << 20; // shape edges in all shapes
inline constexpr std::size_t k_max_control_ops = 4u << 20; // place and remove tags

struct Header {
    bool compressed { false }; // "CWS"
    std::uint8_t version { 0 };
    std::uint32_t file_length { 0 }; // uncompressed length, header included
    TwipRect stage;
    std::uint16_t frame_rate_8_8 { 0 }; // as stored: high byte integer part, low byte fraction
    std::uint16_t frame_count { 0 }; // as stored
};

// Everything a frame holds besides its display list changes.
struct FrameInfo {
    std::vector<Action> actions; // DoAction records of the frame, in tag order
    std::string label; // FrameLabel, empty if none
};

class Movie {
public:
    // Parses a whole SWF file. Malformed input gives an Error, never a crash or a hang.
    [[nodiscard]] static Result<std::shared_ptr<const Movie>> load(
        std::span<const std::uint8_t> bytes);
    // Reads the file fully into memory, then loads it; the file may be deleted right after.
    [[nodiscard]] static Result<std::shared_ptr<const Movie>> load_file(
        const std::filesystem::path& path);

    const Header& header() const { return m_header; }
    // The header's frame count (at least 1): what the control reports as TotalFrames.
    int frame_count() const { return m_timeline.frame_count(); }
    // Frames per second from the 8.8 field; 0 when the header says 0 (the caller picks a rate).
    double frame_rate() const { return m_header.frame_rate_8_8 / 256.0; }
    const TwipRect& stage_twips() const { return m_header.stage; }
    // SetBackgroundColor, white if the movie has none.
    Rgba background() const { return m_background; }

    // Characters by id; nullptr when the id is not a shape (or not a button).
    const Shape* shape(std::uint16_t id) const;
    const Button* button(std::uint16_t id) const;

    const Timeline& timeline() const { return m_timeline; }
    // Empty for frames outside the range.
    std::span<const Action> frame_actions(int frame) const;
    std::string_view frame_label(int frame) const;
    std::optional<int> find_label(std::string_view label) const;
    // Number of ShowFrame tags in the file (may differ from the header's count).
    int show_frame_count() const { return m_show_frames; }

private:
    friend class MovieBuilder;
    Movie() = default;

    Header m_header;
    Rgba m_background { 255, 255, 255, 255 };
    std::unordered_map<std::uint16_t, Shape> m_shapes;
    std::unordered_map<std::uint16_t, Button> m_buttons;
    std::vector<FrameInfo> m_frames;
    Timeline m_timeline;
    int m_show_frames { 0 };
};

// Reads a whole regular file into memory, never through a symbolic link (FileUnreadable or
// TooLarge on failure).
[[nodiscard]] Result<std::vector<std::uint8_t>> read_whole_file(const std::filesystem::path& path);

// Parses only the fixed header of an uncompressed header prefix (at least 8 bytes plus the
// RECT and the two UI16 fields), for tests and tools.
[[nodiscard]] Result<Header> read_header(std::span<const std::uint8_t> uncompressed);

} // namespace platform::swf
