// Reads back a written movie far enough to check it: header, frames, actions, buttons, labels.
#pragma once

#include "BitWriter.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lessongen {

struct SwfSummary {
    char signature[3] {};
    uint8_t version { 0 };
    uint32_t file_length { 0 };
    Rect stage;
    uint16_t frame_rate_8_8 { 0 };
    uint16_t header_frames { 0 };
    uint32_t show_frames { 0 };
    uint16_t first_tag { 0xFFFF };
    std::set<uint32_t> frames_with_stop;
    std::set<uint32_t> frames_with_play;
    std::set<uint32_t> frames_with_button;
    std::map<std::string, uint32_t> labels;
    std::map<uint16_t, uint32_t> tag_counts;
};

// Parses a FWS or CWS file; on failure returns nothing and sets `error`.
[[nodiscard]] std::optional<SwfSummary> summarize_swf(const Bytes& file, std::string& error);

// Checks the lesson contract: frame count, Stop placement, the start button, point end frames.
// Returns an empty string when all holds.
std::string check_lesson_movie(
    const SwfSummary& summary, const std::vector<int>& point_end_frames, int expected_frames);

} // namespace lessongen
