// Small pictures made in memory for tests: PNG files encoded without a picture library.
#pragma once

#include "platform/base/Types.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace test_support {

// A PNG (8-bit RGBA) of width x height whose pixel (x, y) is argb(x, y), un-premultiplied.
std::vector<BYTE> make_png(
    int width, int height, const std::function<std::uint32_t(int, int)>& argb);
// A PNG of one colour.
std::vector<BYTE> solid_png(int width, int height, std::uint32_t argb);
// A strip of `colours.size()` equal frames side by side, frame i filled with colours[i].
std::vector<BYTE> make_strip(
    int frame_width, int height, const std::vector<std::uint32_t>& colours);

} // namespace test_support
